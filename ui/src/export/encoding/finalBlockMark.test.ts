// Pieces of raw deflate data, each compressed whole (by the platform's compression stream, or at
// chosen levels by a script library), joined into one zlib stream once their final marks are
// cleared: the platform's zlib reader gives back what went in.
import { deflateSync } from "fflate";
import { describe, expect, it } from "vitest";
import { inflated } from "../../testing/pngDecoding";
import { adler32 } from "./checksums";
import { concatBytes } from "./pngChunks";
import { withoutFinalMark } from "./finalBlockMark";

/** Bytes a board image's filtered rows are like: long runs of zeros, some noise, some repeats. */
function boardLike(length: number, seed: number) {
  const bytes = new Uint8Array(length);
  for (let i = 0; i < length; i += 1) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    bytes[i] = i % 997 < 40 ? seed >> 23 : i % 331 < 5 ? (i * 7) & 0xff : 0;
  }
  return bytes;
}

function noise(length: number, seed: number) {
  const bytes = new Uint8Array(length);
  for (let i = 0; i < length; i += 1) bytes[i] = (seed = (seed * 1103515245 + 12345) & 0x7fffffff) >> 23;
  return bytes;
}

type Level = 0 | 1 | 6 | 9;

/** Raw deflate data of `bytes`: at `level` by the library, or by the platform. */
async function compressed(bytes: Uint8Array, level: Level | "platform"): Promise<Uint8Array> {
  if (level !== "platform") return deflateSync(bytes, { level });
  const stream = new CompressionStream("deflate-raw");
  const result = new Response(stream.readable).arrayBuffer();
  const writer = stream.writable.getWriter();
  await writer.write(bytes as Uint8Array<ArrayBuffer>);
  await writer.close();
  return new Uint8Array(await result);
}

/** A zlib stream of `pieces`, each compressed apart. */
async function joined(pieces: Uint8Array[], level: Level | "platform") {
  const adler = pieces.reduce((sum, piece) => adler32(piece, sum), 1);
  const trailer = new Uint8Array([0x03, 0x00, adler >>> 24, (adler >>> 16) & 0xff, (adler >>> 8) & 0xff, adler & 0xff]);
  const body = await Promise.all(pieces.map(async (piece) => withoutFinalMark(await compressed(piece, level))));
  return concatBytes([new Uint8Array([0x78, 0x01]), ...body, trailer]);
}

/** Compared with a loop: an element-wise comparison of megabytes takes the test runner seconds. */
const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((byte, i) => byte === b[i]);

describe("withoutFinalMark", () => {
  it.each([
    // Short pieces of every length from 1 to 40 bytes end at every bit of a byte (fixed codes).
    ["short pieces (fixed codes)", Array.from({ length: 40 }, (_, n) => boardLike(n + 1, n)), "platform"],
    ["board-like rows (dynamic codes, several blocks)", [boardLike(1 << 20, 1), boardLike(300_000, 2), boardLike(77_777, 3)], "platform"],
    ["zeros only", [new Uint8Array(1 << 20), new Uint8Array(1)], "platform"],
    ["short pieces at the fastest level", Array.from({ length: 24 }, (_, n) => boardLike(n * 3 + 1, n)), 1],
    ["board-like rows at the fastest level", [boardLike(1 << 20, 4), boardLike(5_000, 5)], 1],
    ["stored blocks", [noise(70_000, 6), noise(3, 7)], 0],
    ["noise and rows at the best level", [noise(100_000, 8), boardLike(100_000, 9)], 9],
  ] as [string, Uint8Array[], Level | "platform"][])("%s", async (_what, pieces, level) => {
    expect(sameBytes(await inflated(await joined(pieces, level)), concatBytes(pieces))).toBe(true);
  });

  it.each([
    ["data cut short", (raw: Uint8Array) => raw.subarray(0, raw.length - 2), "ended early"],
    ["bytes after the final block", (raw: Uint8Array) => concatBytes([raw, new Uint8Array([0])]), "goes on after its final block"],
    ["a block of the reserved type", () => new Uint8Array([0x07]), "unknown block type"],
  ])("refuses %s", (_what, spoil, message) => {
    const raw = deflateSync(boardLike(50_000, 10), { level: 6 });
    expect(() => withoutFinalMark(spoil(raw))).toThrow(message);
  });
});
