// The PNG row filter "Up" (the PNG format's filter method 0, type 2, also what a PDF's /Predictor
// 15 reads): each row is stored as its difference from the row above, which leaves the even
// background and the repeated rows of a board image as runs of zeros that compress well and fast.
// Every row takes the same filter, so no time goes into guessing the best one.

export const FILTER_UP = 2;

/** How the samples of a row are taken from RGBA pixels. */
export type SampleLayout = "rgba" | "rgb" | "alpha";

export const SAMPLES_PER_PIXEL: Record<SampleLayout, number> = { rgba: 4, rgb: 3, alpha: 1 };

/** Copies the samples of the RGBA row at `from` (`width` pixels) in `layout` into `row`. */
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

const HIGH_BITS = 0x80808080;
const LOW_BITS = 0x7f7f7f7f;

/**
 * `current` less `previous`, byte by byte modulo 256, into `difference`: four bytes at a time in
 * 32-bit words (the subtraction of each byte kept from borrowing from the next), the rest one by one.
 */
function subtractRows(current: Uint8Array, previous: Uint8Array, difference: Uint8Array) {
  const words = current.length >> 2;
  const a = new Uint32Array(current.buffer, current.byteOffset, words);
  const b = new Uint32Array(previous.buffer, previous.byteOffset, words);
  const d = new Uint32Array(difference.buffer, difference.byteOffset, words);
  for (let i = 0; i < words; i += 1) {
    const x = a[i];
    const y = b[i];
    d[i] = ((x | HIGH_BITS) - (y & LOW_BITS)) ^ ((x ^ ~y) & HIGH_BITS);
  }
  for (let i = words << 2; i < current.length; i += 1) difference[i] = current[i] - previous[i];
}

/**
 * The filtered rows of `rows` rows of RGBA `pixels`, `width` pixels wide, in `layout`: each row is
 * its filter type byte and its filtered samples. `above` is the RGBA row just above the first one
 * (null for an image's first row, which counts as a row of zeros).
 */
export function filterRows(pixels: Uint8Array, width: number, rows: number, layout: SampleLayout, above: Uint8Array | null): Uint8Array {
  const stride = width * SAMPLES_PER_PIXEL[layout];
  const out = new Uint8Array(rows * (stride + 1));
  // Rows of whole 32-bit words, so that the subtraction can take four bytes at a time.
  const padded = (stride + 3) & ~3;
  let previous = new Uint8Array(padded);
  let current = new Uint8Array(padded);
  const difference = new Uint8Array(padded);
  if (above) takeSamples(above, 0, width, layout, previous);
  for (let y = 0; y < rows; y += 1) {
    takeSamples(pixels, y * width * 4, width, layout, current);
    subtractRows(current, previous, difference);
    const at = y * (stride + 1);
    out[at] = FILTER_UP;
    out.set(difference.subarray(0, stride), at + 1);
    [previous, current] = [current, previous];
  }
  return out;
}
