// One band of an export image made ready for its file: its rows filtered and compressed into a
// piece of deflate data that ends on a byte boundary (as a sync flush ends it), so that the pieces
// of all bands, compressed apart and in any order, follow one another in one zlib stream. Runs in a
// worker. The compression is the platform's own (its compression stream, native and several times
// faster than a compressor written in script), at its usual level.
import { adler32 } from "./checksums";
import { withoutFinalMark } from "./finalBlockMark";
import { pngChunk } from "./pngChunks";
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
}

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
 * The band's rows in `layout`, filtered a few rows at a time and compressed into deflate blocks that
 * end on a byte boundary, never with the final block.
 */
async function streamPiece(job: BandJob, layout: SampleLayout): Promise<StreamPiece> {
  const { pixels, width, rows } = job;
  const stride = width * 4;
  const deflate = new CompressionStream("deflate-raw");
  const compressed = new Response(deflate.readable).arrayBuffer();
  const writer = deflate.writable.getWriter();
  const step = Math.max(1, Math.floor(ROWS_BYTES / stride));
  let adler = 1;
  let length = 0;
  try {
    for (let first = 0; first < rows; first += step) {
      const count = Math.min(step, rows - first);
      const above = first === 0 ? job.above : pixels.subarray((first - 1) * stride, first * stride);
      const filtered = filterRows(pixels.subarray(first * stride, (first + count) * stride), width, count, layout, above);
      adler = adler32(filtered, adler);
      length += filtered.length;
      await writer.write(filtered as Uint8Array<ArrayBuffer>);
    }
    await writer.close();
  } catch (failure) {
    compressed.catch(() => {});
    throw failure;
  }
  return { bytes: withoutFinalMark(new Uint8Array(await compressed)), adler, length };
}

function allOpaque(pixels: Uint8Array): boolean {
  for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 255) return false;
  return true;
}

export async function encodeBand(job: BandJob): Promise<EncodedBand> {
  if (job.encoding === "png") {
    const { bytes, adler, length } = await streamPiece(job, "rgba");
    // Each band's piece of the stream is an IDAT chunk of its own.
    return { encoding: "png", png: { bytes: pngChunk("IDAT", bytes), adler, length } };
  }
  const [colour, alpha] = [await streamPiece(job, "rgb"), await streamPiece(job, "alpha")];
  return { encoding: "pdf", colour, alpha, opaque: allOpaque(job.pixels) };
}
