/** An SVG document of `width` x `height` pixels that shows the PNG at `pngDataUrl` at its full size. */
export function svgWrapping(pngDataUrl: string, width: number, height: number): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
    `<image href="${pngDataUrl}" width="${width}" height="${height}"/>` +
    `</svg>`
  );
}
