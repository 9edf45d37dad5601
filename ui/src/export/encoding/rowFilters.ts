// PNG row filters (the PNG format's filter method 0, also what a PDF's /Predictor 15 reads): each
// row is stored as the difference from its left neighbour ("Sub") or from the row above ("Up"),
// whichever leaves the smaller sum of magnitudes, the usual way of guessing which compresses best.

export const FILTER_SUB = 1;
export const FILTER_UP = 2;

/** How the samples of a row are taken from RGBA pixels. */
export type SampleLayout = "rgba" | "rgb" | "alpha";

export const SAMPLES_PER_PIXEL: Record<SampleLayout, number> = { rgba: 4, rgb: 3, alpha: 1 };

/** Copies the samples of `pixels` (RGBA, `width` wide) in `layout` into `row`. */
function takeSamples(rgba: Uint8Array, from: number, width: number, layout: SampleLayout, row: Uint8Array) {
  if (layout === "rgba") {
    row.set(rgba.subarray(from, from + width * 4));
  } else if (layout === "rgb") {
    for (let p = 0, i = from, o = 0; p < width; p += 1, i += 4, o += 3) {
      row[o] = rgba[i];
      row[o + 1] = rgba[i + 1];
      row[o + 2] = rgba[i + 2];
    }
  } else {
    for (let p = 0, i = from + 3; p < width; p += 1, i += 4) row[p] = rgba[i];
  }
}

const magnitude = (difference: number) => {
  const byte = difference & 0xff;
  return byte < 128 ? byte : 256 - byte;
};

/**
 * The filtered rows of `rows` rows of RGBA `pixels`, `width` pixels wide, in `layout`: each row is
 * its filter type byte and its filtered samples. `above` is the RGBA row just above the first one
 * (null for an image's first row, which counts as a row of zeros).
 */
export function filterRows(pixels: Uint8Array, width: number, rows: number, layout: SampleLayout, above: Uint8Array | null): Uint8Array {
  const bpp = SAMPLES_PER_PIXEL[layout];
  const stride = width * bpp;
  const out = new Uint8Array(rows * (stride + 1));
  let previous = new Uint8Array(stride);
  let current = new Uint8Array(stride);
  if (above) takeSamples(above, 0, width, layout, previous);
  for (let y = 0; y < rows; y += 1) {
    takeSamples(pixels, y * width * 4, width, layout, current);
    let subCost = 0;
    let upCost = 0;
    for (let i = 0; i < stride; i += 1) {
      subCost += magnitude(current[i] - (i >= bpp ? current[i - bpp] : 0));
      upCost += magnitude(current[i] - previous[i]);
    }
    const at = y * (stride + 1);
    if (upCost < subCost) {
      out[at] = FILTER_UP;
      for (let i = 0; i < stride; i += 1) out[at + 1 + i] = current[i] - previous[i];
    } else {
      out[at] = FILTER_SUB;
      for (let i = 0; i < stride; i += 1) out[at + 1 + i] = current[i] - (i >= bpp ? current[i - bpp] : 0);
    }
    [previous, current] = [current, previous];
  }
  return out;
}
