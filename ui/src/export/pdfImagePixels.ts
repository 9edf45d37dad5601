/** A PNG's pixels split the way a PDF holds them: the colour samples and, where any pixel is not opaque, the alpha samples. */
export interface SplitPixels {
  rgb: Uint8Array;
  alpha: Uint8Array | null;
}

/** Splits RGBA samples (as a canvas reads them back) into RGB samples and, unless all are opaque, alpha samples. */
export function splitRgba(rgba: Uint8Array | Uint8ClampedArray): SplitPixels {
  const pixels = rgba.length / 4;
  const rgb = new Uint8Array(pixels * 3);
  let opaque = true;
  for (let p = 0, i = 0, o = 0; p < pixels; p += 1, i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
    if (rgba[i + 3] !== 255) opaque = false;
  }
  if (opaque) return { rgb, alpha: null };
  const alpha = new Uint8Array(pixels);
  for (let p = 0; p < pixels; p += 1) alpha[p] = rgba[p * 4 + 3];
  return { rgb, alpha };
}
