// The byte pieces of a PNG (8-bit RGBA, not interlaced) whose image data is one zlib stream cut into
// IDAT chunks: the header, a chunk per compressed piece, and the closing chunk with the stream's end.
import { crc32 } from "./checksums";

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const BIT_DEPTH = 8;
const COLOUR_RGBA = 6;

/** The header of a zlib stream: deflate with a 32 KiB window, the fastest compression. */
export const ZLIB_HEADER = Uint8Array.of(0x78, 0x01);

/** A final deflate block with no data (fixed codes, end of block at once): ends a stream of pieces that each ended in a sync flush. */
export const DEFLATE_END = Uint8Array.of(0x03, 0x00);

const ascii = (text: string) => Uint8Array.from(text, (char) => char.charCodeAt(0));

function writeUint32(bytes: Uint8Array, at: number, value: number) {
  new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).setUint32(at, value >>> 0);
}

/** A PNG chunk: its length, type, data and CRC. */
export function pngChunk(type: string, data: Uint8Array): Uint8Array {
  const chunk = new Uint8Array(12 + data.length);
  writeUint32(chunk, 0, data.length);
  chunk.set(ascii(type), 4);
  chunk.set(data, 8);
  writeUint32(chunk, 8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
  return chunk;
}

/** The signature, the header chunk and the zlib stream's header in a chunk of its own. */
export function pngStart(width: number, height: number): Uint8Array {
  const header = new Uint8Array(13);
  writeUint32(header, 0, width);
  writeUint32(header, 4, height);
  header[8] = BIT_DEPTH;
  header[9] = COLOUR_RGBA;
  const parts = [Uint8Array.from(SIGNATURE), pngChunk("IHDR", header), pngChunk("IDAT", ZLIB_HEADER)];
  return concatBytes(parts);
}

/** The end of a zlib stream: the final empty block and the Adler-32 of everything it held. */
export function zlibEnd(adler: number): Uint8Array {
  const end = new Uint8Array(6);
  end.set(DEFLATE_END);
  writeUint32(end, 2, adler);
  return end;
}

/** The chunk that ends the image data, and the end chunk. */
export function pngEnd(adler: number): Uint8Array {
  return concatBytes([pngChunk("IDAT", zlibEnd(adler)), pngChunk("IEND", new Uint8Array(0))]);
}

export function concatBytes(parts: readonly Uint8Array[]): Uint8Array {
  const joined = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}
