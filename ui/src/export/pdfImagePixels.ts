/** A PNG's pixels split the way a PDF holds them: the colour samples and, where any pixel is not opaque, the alpha samples. */
export interface SplitPixels {
  rgb: Uint8Array;
  alpha: Uint8Array | null;
}

type Samples = Uint8Array | Uint8ClampedArray;

/** Copies the colour samples of pixels `from` to `to`; answers whether all of them are opaque. */
function copyColour(rgba: Samples, rgb: Uint8Array, from: number, to: number): boolean {
  let opaque = true;
  for (let p = from, i = from * 4, o = from * 3; p < to; p += 1, i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
    if (rgba[i + 3] !== 255) opaque = false;
  }
  return opaque;
}

function copyAlpha(rgba: Samples, alpha: Uint8Array, from: number, to: number) {
  for (let p = from; p < to; p += 1) alpha[p] = rgba[p * 4 + 3];
}

/** Splits RGBA samples (as a canvas reads them back) into RGB samples and, unless all are opaque, alpha samples. */
export function splitRgba(rgba: Samples): SplitPixels {
  const pixels = rgba.length / 4;
  const rgb = new Uint8Array(pixels * 3);
  if (copyColour(rgba, rgb, 0, pixels)) return { rgb, alpha: null };
  const alpha = new Uint8Array(pixels);
  copyAlpha(rgba, alpha, 0, pixels);
  return { rgb, alpha };
}

/** Pixels split at a time by `splitRgbaInPieces`: a few tens of milliseconds of work. */
const PIXEL_PIECE = 1 << 22;

/**
 * `splitRgba` in pieces of 4 Mi pixels, awaiting `between` with the pixels done and all of them
 * after each piece. The alpha samples, copied afterwards when a pixel is not opaque, take a tenth
 * of the time and count as done.
 */
export async function splitRgbaInPieces(rgba: Samples, between: (done: number, total: number) => Promise<void>): Promise<SplitPixels> {
  const pixels = rgba.length / 4;
  const rgb = new Uint8Array(pixels * 3);
  let opaque = true;
  for (let from = 0; from < pixels; from += PIXEL_PIECE) {
    const to = Math.min(pixels, from + PIXEL_PIECE);
    if (!copyColour(rgba, rgb, from, to)) opaque = false;
    await between(to, pixels);
  }
  if (opaque) return { rgb, alpha: null };
  const alpha = new Uint8Array(pixels);
  for (let from = 0; from < pixels; from += PIXEL_PIECE) {
    const to = Math.min(pixels, from + PIXEL_PIECE);
    copyAlpha(rgba, alpha, from, to);
    await between(pixels, pixels);
  }
  return { rgb, alpha };
}
