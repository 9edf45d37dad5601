// One band of an export image made ready for its file: its rows filtered and compressed into a
// piece of deflate data that ends on a byte boundary (a sync flush), so that the pieces of all bands,
// compressed apart and in any order, follow one another in one zlib stream. Runs in a worker.
import { Deflate } from "fflate";
import { adler32 } from "./checksums";
import { concatBytes, pngChunk } from "./pngChunks";
import { filterRows, type SampleLayout } from "./rowFilters";

/** What a band is encoded into: one PNG (RGBA), or a PDF's colour samples with its alpha samples. */
export type BandEncoding = "png" | "pdf";

export interface BandJob {
  encoding: BandEncoding;
  /** RGBA pixels of the band, `width` x `rows` */
  pixels: Uint8Array;
  width: number;
  rows: number;
  /** the RGBA row just above the band; null for the image's first band */
  above: Uint8Array | null;
  level: DeflateLevel;
}

export type DeflateLevel = 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9;

/** A compressed run of one stream: the bytes that go to the file, and the Adler-32 and length of what it holds. */
export interface StreamPiece {
  bytes: Uint8Array;
  adler: number;
  length: number;
}

/** A band encoded into pieces of the form `Piece`: one PNG piece, or a PDF's colour and alpha pieces. */
export type BandOf<Piece> =
  | { encoding: "png"; png: Piece }
  | { encoding: "pdf"; colour: Piece; alpha: Piece; opaque: boolean };

export type EncodedBand = BandOf<StreamPiece>;

/** RGBA bytes of rows filtered and compressed at a time: a worker never holds a band's samples twice. */
const ROWS_BYTES = 1 << 20;

/**
 * The band's rows in `layout`, filtered and compressed a few rows at a time into deflate blocks that
 * end in a sync flush, never the final block.
 */
function streamPiece(job: BandJob, layout: SampleLayout): StreamPiece {
  const { pixels, width, rows, level } = job;
  const stride = width * 4;
  const parts: Uint8Array[] = [];
  const deflate = new Deflate({ level }, (chunk) => parts.push(chunk));
  const step = Math.max(1, Math.floor(ROWS_BYTES / stride));
  let adler = 1;
  let length = 0;
  for (let first = 0; first < rows; first += step) {
    const count = Math.min(step, rows - first);
    const above = first === 0 ? job.above : pixels.subarray((first - 1) * stride, first * stride);
    const filtered = filterRows(pixels.subarray(first * stride, (first + count) * stride), width, count, layout, above);
    adler = adler32(filtered, adler);
    length += filtered.length;
    deflate.push(filtered, false);
  }
  deflate.flush(true);
  return { bytes: parts.length === 1 ? parts[0] : concatBytes(parts), adler, length };
}

function allOpaque(pixels: Uint8Array): boolean {
  for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 255) return false;
  return true;
}

export function encodeBand(job: BandJob): EncodedBand {
  if (job.encoding === "png") {
    const { bytes, adler, length } = streamPiece(job, "rgba");
    // Each band's piece of the stream is an IDAT chunk of its own.
    return { encoding: "png", png: { bytes: pngChunk("IDAT", bytes), adler, length } };
  }
  return { encoding: "pdf", colour: streamPiece(job, "rgb"), alpha: streamPiece(job, "alpha"), opaque: allOpaque(job.pixels) };
}
