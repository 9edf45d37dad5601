// A file made of text and of streams kept in export files, put together by the host in a new export
// file: the text goes in pieces small enough for the bridge, the streams from file to file.
import type { DocumentPiece } from "./splicedPdf";
import type { StagedFiles } from "./stagedFiles";

/** Characters of text sent at a time (a multiple of 3, so that each piece's Base64 stands alone). */
const TEXT_PIECE = 3 << 20;

/** One character per byte (a PDF writer's text) as Base64. */
const binaryTextBase64 = (text: string) => btoa(text);

/**
 * Writes `pieces` in order into a new export file and answers its id; `between` is awaited after
 * each piece, so that the window is given back.
 */
export async function stagedDocument(pieces: readonly DocumentPiece[], files: StagedFiles, between: () => Promise<void>): Promise<number> {
  const file = await files.open();
  try {
    for (const piece of pieces) {
      if ("stream" in piece) {
        await files.appendFile(file, piece.stream.file, piece.stream.encoding);
      } else {
        for (let at = 0; at < piece.text.length; at += TEXT_PIECE) {
          await files.append(file, binaryTextBase64(piece.text.slice(at, at + TEXT_PIECE)));
          await between();
        }
      }
      await between();
    }
    return file;
  } catch (failure) {
    await files.discard(file).catch(() => {});
    throw failure;
  }
}
