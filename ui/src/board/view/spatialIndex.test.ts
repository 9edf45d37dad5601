import { describe, expect, it } from "vitest";
import { SpatialIndex, type Box } from "./spatialIndex";

const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

describe("SpatialIndex", () => {
  const boxes = [
    box(0, 0, 200, 80), // 0
    box(5000, 5000, 5200, 5080), // 1
    box(-3000, -100, -2800, -20), // 2 on the negative side
    box(100, 40, 300, 120), // 3 overlaps 0
    box(-50000, 0, 50000, 10), // 4 spans far more cells than an item is filed under
    box(1023, 1023, 1025, 1025), // 5 on a cell corner
  ];
  const index = SpatialIndex.of(boxes, (b) => b);

  it.each([
    ["an area around the origin", box(-10, -10, 250, 100), [0, 3, 4]],
    ["a far area", box(4900, 4900, 6000, 6000), [1]],
    ["the negative side", box(-3100, -200, -2900, -50), [2]],
    ["an area touching an edge only", box(200, 80, 210, 90), [0, 3]],
    ["an empty area", box(20000, 20000, 21000, 21000), []],
    ["the far end of the wide item", box(40000, 5, 40001, 6), [4]],
    ["a box on a cell corner", box(1024, 1024, 1024, 1024), [5]],
  ])("%s gives the positions it meets, ascending", (_, area, expected) => {
    expect(index.query(area)).toEqual(expected);
  });

  it("gives the same answer as testing every box, for an area larger than the grid walk allows", () => {
    const huge = box(-1e7, -1e7, 1e7, 1e7);
    expect(index.query(huge)).toEqual([0, 1, 2, 3, 4, 5]);
  });

  it("answers a point query with every box holding the point", () => {
    expect(index.at(150, 60)).toEqual([0, 3]);
    expect(index.at(150, 200)).toEqual([]);
  });

  it("answers many queries in a row without losing items (each query starts afresh)", () => {
    for (let i = 0; i < 1000; i += 1) expect(index.query(box(0, 0, 10, 10))).toEqual([0, 4]);
  });

  it("keeps a box with a coordinate that is not a number out of no answer it meets", () => {
    const odd = SpatialIndex.of([box(Number.NaN, 0, 10, 10), box(0, 0, 10, 10)], (b) => b);
    expect(odd.query(box(0, 0, 5, 5))).toEqual([1]);
  });

  it("matches a plain scan on a board of 5,000 cards", () => {
    const cards = Array.from({ length: 5000 }, (_, i) => box((i % 50) * 260, Math.floor(i / 50) * 140, 0, 0)).map(
      (b) => box(b.left, b.top, b.left + 200, b.top + 80),
    );
    const cardsIndex = SpatialIndex.of(cards, (b) => b);
    const area = box(3000, 2000, 4700, 3100);
    const scan = cards.flatMap((b, i) =>
      b.left <= area.right && b.right >= area.left && b.top <= area.bottom && b.bottom >= area.top ? [i] : [],
    );
    expect(scan.length).toBeGreaterThan(0);
    expect(cardsIndex.query(area)).toEqual(scan);
  });
});
