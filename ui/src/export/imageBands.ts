// An export image cut into bands of whole rows, top to bottom, each at most `maxPixels` pixels
// (always at least one row), so that no canvas and no copy of pixels ever holds the whole image.

export interface ImageBand {
  /** the band's first row in the image */
  top: number;
  rows: number;
}

/** Pixels in a band: 8 MiB of RGBA, read back and handed to a worker at a time. */
export const BAND_PIXELS = 1 << 21;

export function imageBands(width: number, height: number, maxPixels: number = BAND_PIXELS): ImageBand[] {
  if (!(width >= 1 && height >= 1)) return [];
  const rows = Math.max(1, Math.floor(maxPixels / width));
  const bands: ImageBand[] = [];
  for (let top = 0; top < height; top += rows) bands.push({ top, rows: Math.min(rows, height - top) });
  return bands;
}
