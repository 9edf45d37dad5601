// The bands of an image encoded apart, by workers answering in any order, and written into one
// stream: read back by the platform's own zlib reader, the stream holds the image's pixels.
import { describe, expect, it } from "vitest";
import { EncoderPool } from "./encoding/encoderPool";
import { encodeBandPieces } from "./encoding/encodedPieces";
import { inThreadEncoders } from "../testing/inThreadEncoders";
import { pngPixels, zlibRows } from "../testing/pngDecoding";
import { stagedFilesInMemory } from "../testing/stagedFilesInMemory";
import { concatBytes } from "./encoding/pngChunks";
import { imageBands } from "./imageBands";
import { stagedImageWriter } from "./stagedImage";

/** Pixels that differ from their neighbours (every row filter does some work), alpha as asked. */
function pixelsOf(width: number, height: number, alpha: (x: number, y: number) => number) {
  const data = new Uint8ClampedArray(width * height * 4);
  let seed = 11;
  for (let p = 0; p < width * height; p += 1) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    const x = p % width;
    const y = Math.floor(p / width);
    data.set([(x * 7 + y) & 0xff, seed >> 23, x % 3 ? 240 : 16, alpha(x, y)], p * 4);
  }
  return data;
}

async function staged(encoding: "png" | "pdf", width: number, height: number, data: Uint8ClampedArray, bandPixels: number, pool: EncoderPool) {
  const memory = stagedFilesInMemory();
  const writer = stagedImageWriter(encoding, width, height, memory.files, pool);
  for (const band of imageBands(width, height, bandPixels)) {
    const pixels = data.slice(band.top * width * 4, (band.top + band.rows) * width * 4);
    await writer.receive({ top: band.top, pixels: { data: pixels, width, height: band.rows } as ImageData, width, height });
  }
  const image = await writer.finish();
  const bytes = (file: number) => {
    return concatBytes(memory.open.get(file)!);
  };
  return { image, bytes, memory, writer };
}

/** Workers whose later jobs answer sooner, as workers of unequal load can. */
function reversingPool(size: number) {
  return new EncoderPool(size, () => {
    const worker = {
      onmessage: null as ((event: MessageEvent) => void) | null,
      onerror: null,
      postMessage(message: unknown) {
        const { id, job } = message as { id: number; job: Parameters<typeof encodeBandPieces>[0] };
        setTimeout(async () => worker.onmessage?.({ data: { id, band: await encodeBandPieces(job) } } as MessageEvent), 40 - 3 * (id % 12));
      },
      terminate() {},
    };
    return worker;
  });
}

/** Where two byte arrays first differ (-1 when they are the same), cheaper than a deep comparison. */
function firstDifference(a: ArrayLike<number>, b: ArrayLike<number>) {
  if (a.length !== b.length) return Math.min(a.length, b.length);
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return i;
  return -1;
}

const rgbOf = (rgba: Uint8ClampedArray) => new Uint8Array(rgba.filter((_, i) => i % 4 !== 3));
const alphaOf = (rgba: Uint8ClampedArray) => new Uint8Array(rgba.filter((_, i) => i % 4 === 3));

describe("an image written band by band", () => {
  it.each([
    ["first, middle and last bands", 37, 23, 37 * 5],
    ["one band taller than the image", 20, 9, 1 << 20],
    ["a band of one row", 64, 3, 10],
    ["a one-pixel image", 1, 1, 100],
    ["a one-pixel-wide image", 1, 17, 4],
    ["a band compressed a few rows at a time", 300, 1000, 300 * 1000],
  ])("is a PNG of the pixels: %s", async (_name, width, height, bandPixels) => {
    const data = pixelsOf(width, height, (x, y) => (x + y) % 5 === 0 ? 0 : 255);
    const { image, bytes } = await staged("png", width, height, data, bandPixels, inThreadEncoders(3));
    if (image.encoding !== "png") throw new Error("not a PNG");
    const png = bytes(image.png.file);
    expect(png.length).toBe(image.png.bytes);
    const read = await pngPixels(png);
    expect([read.width, read.height]).toEqual([width, height]);
    expect(read.types[0]).toBe("IHDR");
    expect(read.types.at(-1)).toBe("IEND");
    expect(firstDifference(read.pixels, data)).toBe(-1);
  });

  it("holds the pixels whatever order the workers answer in", async () => {
    const data = pixelsOf(50, 40, () => 255);
    const { image, bytes } = await staged("png", 50, 40, data, 50 * 3, reversingPool(4));
    if (image.encoding !== "png") throw new Error("not a PNG");
    expect((await pngPixels(bytes(image.png.file))).pixels).toEqual(new Uint8Array(data));
  });

  it("is a PDF's colour and alpha samples, the alpha left out when every pixel is opaque", async () => {
    const translucent = pixelsOf(33, 21, (x, y) => (x * y) % 7 === 0 ? 128 : 255);
    const withAlpha = await staged("pdf", 33, 21, translucent, 33 * 4, inThreadEncoders(2));
    if (withAlpha.image.encoding !== "pdf" || !withAlpha.image.alpha) throw new Error("no alpha samples");
    expect(await zlibRows(withAlpha.bytes(withAlpha.image.colour.file), 33, 3)).toEqual(rgbOf(translucent));
    expect(await zlibRows(withAlpha.bytes(withAlpha.image.alpha.file), 33, 1)).toEqual(alphaOf(translucent));

    const opaque = pixelsOf(33, 21, () => 255);
    const without = await staged("pdf", 33, 21, opaque, 33 * 4, inThreadEncoders(2));
    if (without.image.encoding !== "pdf") throw new Error("not PDF samples");
    expect(without.image.alpha).toBeNull();
    expect(await zlibRows(without.bytes(without.image.colour.file), 33, 3)).toEqual(rgbOf(opaque));
    // The alpha's file was let go at once; the colour's goes with the writer.
    expect(without.memory.open.size).toBe(1);
    await without.writer.discard();
    expect(without.memory.open.size).toBe(0);
  });

  it("fails, keeping no file, when a worker fails", async () => {
    const memory = stagedFilesInMemory();
    const pool = new EncoderPool(1, () => {
      const worker = {
        onmessage: null as ((event: MessageEvent) => void) | null,
        onerror: null,
        postMessage(message: unknown) {
          const { id } = message as { id: number };
          setTimeout(() => worker.onmessage?.({ data: { id, failure: "out of memory" } } as MessageEvent));
        },
        terminate() {},
      };
      return worker;
    });
    const writer = stagedImageWriter("png", 4, 4, memory.files, pool);
    const band = (top: number) => ({ top, pixels: { data: new Uint8ClampedArray(32), width: 4, height: 2 } as ImageData, width: 4, height: 4 });
    const received = (async () => {
      await writer.receive(band(0));
      await writer.receive(band(2));
      await writer.finish();
    })();
    await expect(received).rejects.toThrow("out of memory");
    await writer.discard();
    expect(memory.open.size).toBe(0);
  });
});
