import { describe, expect, it } from "vitest";
import { preparePdfPixels } from "./pdfImage";

async function inOnePiece(bytes: Uint8Array) {
  const stream = new CompressionStream("deflate");
  const writer = stream.writable.getWriter();
  const written = writer.write(bytes as Uint8Array<ArrayBuffer>).then(() => writer.close());
  const [compressed] = await Promise.all([new Response(stream.readable).arrayBuffer(), written]);
  return new Uint8Array(compressed);
}

describe("preparePdfPixels", () => {
  it("splits and compresses the samples in pieces to the bytes of one piece, telling how far it is after each", async () => {
    // 1,500 x 1,000 pixels, not all opaque: 4.5 MB of colour (two pieces) and 1.5 MB of alpha (one).
    const width = 1500;
    const height = 1000;
    const data = new Uint8ClampedArray(width * height * 4);
    let seed = 7;
    for (let i = 0; i < data.length; i += 1) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      data[i] = i % 4 === 3 ? (i % 97 === 0 ? 128 : 255) : (seed >> 16) & 0x3f;
    }
    const told: [number, number][] = [];
    const prepared = await preparePdfPixels({ width, height, data } as unknown as ImageData, async (done, total) => {
      told.push([done, total]);
    });
    // Split in one piece (the alpha samples give the window back once more), then compressed in
    // three: the progress's second half goes by the samples compressed.
    const count = width * height;
    const samples = count * 4;
    expect(told).toEqual([
      [count, 2 * count],
      [count, 2 * count],
      [count + Math.floor((count * (1 << 22)) / samples), 2 * count],
      [count + Math.floor((count * count * 3) / samples), 2 * count],
      [2 * count, 2 * count],
    ]);
    const rgb = new Uint8Array(width * height * 3);
    const alpha = new Uint8Array(width * height);
    for (let p = 0; p < width * height; p += 1) {
      rgb.set(data.subarray(p * 4, p * 4 + 3), p * 3);
      alpha[p] = data[p * 4 + 3];
    }
    const same = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((value, index) => value === b[index]);
    expect(same(prepared.colour, await inOnePiece(rgb))).toBe(true);
    expect(same(prepared.alpha!, await inOnePiece(alpha))).toBe(true);
  });
});
