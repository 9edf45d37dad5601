import { describe, expect, it } from "vitest";
import { imageBands } from "./imageBands";

describe("imageBands", () => {
  it.each([
    ["bands of whole rows, the last one shorter", 100, 25, 1000, [[0, 10], [10, 10], [20, 5]]],
    ["a band taller than the image is the whole image", 100, 7, 1_000_000, [[0, 7]]],
    ["rows wider than a band still make one row each", 5000, 3, 1000, [[0, 1], [1, 1], [2, 1]]],
    ["a one-pixel image", 1, 1, 1000, [[0, 1]]],
    ["a one-pixel-wide image", 1, 5, 2, [[0, 2], [2, 2], [4, 1]]],
    ["an exact fit leaves no empty band", 10, 20, 100, [[0, 10], [10, 10]]],
    ["no pixels, no bands", 0, 10, 100, []],
  ])("%s", (_name, width, height, maxPixels, expected) => {
    const bands = imageBands(width, height, maxPixels);
    expect(bands.map((band) => [band.top, band.rows])).toEqual(expected);
    // The bands cover every row once, in order.
    expect(bands.reduce((rows, band) => rows + band.rows, 0)).toBe(Math.max(0, width >= 1 ? height : 0));
  });
});
