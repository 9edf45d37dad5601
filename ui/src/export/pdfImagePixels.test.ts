import { describe, expect, it } from "vitest";
import { splitRgba, splitRgbaInPieces } from "./pdfImagePixels";

describe("splitRgba", () => {
  it("keeps the colour samples and leaves out the alpha of an opaque image", () => {
    const { rgb, alpha } = splitRgba(new Uint8ClampedArray([1, 2, 3, 255, 4, 5, 6, 255]));
    expect([...rgb]).toEqual([1, 2, 3, 4, 5, 6]);
    expect(alpha).toBeNull();
  });

  it("keeps every alpha sample when one pixel is not opaque", () => {
    const { rgb, alpha } = splitRgba(new Uint8ClampedArray([1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128]));
    expect([...rgb]).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9]);
    expect([...alpha!]).toEqual([255, 0, 128]);
  });

  it.each([
    ["opaque pixels", 255, [[1 << 22], [5_000_000]]],
    ["pixels of which one is not opaque", 254, [[1 << 22], [5_000_000], [5_000_000], [5_000_000]]],
  ] as const)("splits %s pixels in pieces of 4 Mi to the samples of one piece", async (_name, lastAlpha, told) => {
    const rgba = new Uint8Array(5_000_000 * 4).map((_, i) => (i % 4 === 3 ? 255 : (i * 31) % 251));
    rgba[rgba.length - 1] = lastAlpha;
    const progress: number[][] = [];
    const pieces = await splitRgbaInPieces(rgba, async (done, total) => {
      expect(total).toBe(5_000_000);
      progress.push([done]);
    });
    expect(progress).toEqual(told);
    const whole = splitRgba(rgba);
    const same = (a: Uint8Array | null, b: Uint8Array | null) =>
      a && b ? a.length === b.length && a.every((value, index) => value === b[index]) : a === b;
    expect(same(pieces.rgb, whole.rgb)).toBe(true);
    expect(same(pieces.alpha, whole.alpha)).toBe(true);
    expect(pieces.alpha === null).toBe(lastAlpha === 255);
  });
});
