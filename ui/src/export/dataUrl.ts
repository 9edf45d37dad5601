/** The Base64 part of a data URL (after its first ","). */
export function dataUrlBase64(dataUrl: string): string {
  return dataUrl.slice(dataUrl.indexOf(",") + 1);
}

/**
 * Whether a canvas's PNG data URL holds an image. A canvas the web view cannot allocate (a board
 * too large at the export's scale) gives "data:," instead, which must not be saved as an image.
 */
export function holdsPng(dataUrl: string): boolean {
  return dataUrl.startsWith("data:image/png") && dataUrlBase64(dataUrl).length > 0;
}
