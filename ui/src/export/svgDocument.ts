import type { DocumentPiece } from "./splicedPdf";
import type { StagedStream } from "./stagedImage";

/**
 * The pieces of an SVG document of `width` x `height` pixels that shows the PNG kept in `png` at
 * its full size, as a data URL of its Base64 text.
 */
export function svgPieces(png: StagedStream, width: number, height: number): DocumentPiece[] {
  return [
    {
      text:
        `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
        `<image href="data:image/png;base64,`,
    },
    { stream: { ...png, encoding: "base64" } },
    { text: `" width="${width}" height="${height}"/></svg>` },
  ];
}
