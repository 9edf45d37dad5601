import { describe, expect, it } from "vitest";
import { splitRgba } from "./pdfImagePixels";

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
});
