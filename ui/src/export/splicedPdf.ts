// A PDF document's text cut at the placeholders of streams kept elsewhere: the pieces of the file in
// order, with each stream's /Length, the cross-reference table's offsets and the offset of that
// table made right for the real streams.
import type { StagedStream } from "./stagedImage";

/** A piece of a file: text of one character per byte, or a kept stream's bytes (or their Base64 text). */
export type DocumentPiece = { text: string } | { stream: StagedStream & { encoding?: "base64" } };

interface Edit {
  /** where the replaced text starts, in the writer's text */
  at: number;
  /** how long it is */
  length: number;
  replacement: DocumentPiece;
}

const pieceLength = (piece: DocumentPiece) => ("text" in piece ? piece.text.length : piece.stream.bytes);

const XREF_ENTRY = /^(\d{10}) (\d{5}) ([nf]) $/;

/** `text` with `streams` (placeholder → stream) in place of their placeholders, as the pieces of the file. */
export function splicedPdf(text: string, streams: ReadonlyMap<string, StagedStream>): DocumentPiece[] {
  const edits: Edit[] = [];
  for (const [placeholder, stream] of streams) {
    const at = text.indexOf(placeholder);
    if (at < 0 || text.indexOf(placeholder, at + 1) >= 0) throw new Error("a placeholder of the PDF was not found once");
    const lengthKey = text.lastIndexOf("/Length ", at);
    const digits = /^\d+/.exec(text.slice(lengthKey + 8, lengthKey + 20));
    if (lengthKey < 0 || !digits || Number(digits[0]) !== placeholder.length) {
      throw new Error("the length of a placeholder's stream was not found");
    }
    edits.push({ at: lengthKey + 8, length: digits[0].length, replacement: { text: String(stream.bytes) } });
    edits.push({ at, length: placeholder.length, replacement: { stream } });
  }
  edits.sort((a, b) => a.at - b.at);
  // Where something stood in the writer's text, where it stands in the file.
  const moved = (offset: number) => {
    let shift = 0;
    for (const edit of edits) if (edit.at < offset) shift += pieceLength(edit.replacement) - edit.length;
    return offset + shift;
  };
  const xref = text.lastIndexOf("\nxref\n");
  const startxref = text.lastIndexOf("\nstartxref\n");
  if (xref < 0 || startxref < xref || (edits.length > 0 && edits[edits.length - 1].at > xref)) {
    throw new Error("the PDF's cross-reference table was not found after its streams");
  }
  const lines = text.slice(xref + 1, startxref).split("\n");
  const [first, count] = lines[1].split(" ").map(Number);
  if (first !== 0 || !(count > 0)) throw new Error("the PDF's cross-reference table is not one section");
  const table = lines.slice(0, 2);
  for (const line of lines.slice(2, 2 + count)) {
    const entry = XREF_ENTRY.exec(line);
    if (!entry) throw new Error("a cross-reference entry of the PDF could not be read");
    table.push(entry[3] === "n" && Number(entry[1]) > 0 ? `${String(moved(Number(entry[1]))).padStart(10, "0")} ${entry[2]} n ` : line);
  }
  table.push(...lines.slice(2 + count));
  const trailer = text.slice(startxref + 1).replace(/^startxref\n(\d+)/, (_, offset: string) => `startxref\n${moved(Number(offset))}`);
  const pieces: DocumentPiece[] = [];
  let at = 0;
  for (const edit of edits) {
    pieces.push({ text: text.slice(at, edit.at) }, edit.replacement);
    at = edit.at + edit.length;
  }
  pieces.push({ text: `${text.slice(at, xref + 1)}${table.join("\n")}\n${trailer}` });
  return pieces.filter((piece) => !("text" in piece) || piece.text.length > 0);
}
