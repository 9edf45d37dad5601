import { describe, expect, it } from "vitest";
import { dragPosition, snapCoordinate } from "./snapping";
import { findAlignmentGuide } from "./alignmentGuides";
import { gridLines } from "../layers/gridLines";

describe("snapping", () => {
  it.each([
    [{ x: 52, y: 20 }, { x: 35, y: 35 }],
    [{ x: 52, y: 17 }, { x: 35, y: 0 }],
    [{ x: 17.5, y: -17.5 }, { x: 35, y: 0 }],
    [{ x: -52.5, y: -70 }, { x: -35, y: -70 }],
  ])("%o lands at %o", (point, expected) => {
    const snapped = dragPosition(point, true, true);
    expect(snapped).toEqual(expected);
    expect(Object.is(snapped.y, -0)).toBe(false);
  });

  it("moves freely unless snapping is on and the grid is shown", () => {
    expect(dragPosition({ x: 52, y: 20 }, true, false)).toEqual({ x: 52, y: 20 });
    expect(dragPosition({ x: 52, y: 20 }, false, true)).toEqual({ x: 52, y: 20 });
  });

  it("treats a step of 0 as the grid step", () => {
    expect(snapCoordinate(52, 0)).toBe(35);
  });
});

describe("alignment guides", () => {
  const cards = [
    { id: 1, posX: 0, posY: 0 },
    { id: 2, posX: 303, posY: 500 },
    { id: 3, posX: 297, posY: 900 },
    { id: 4, posX: 900, posY: 204 },
  ];

  it("takes the first card within 4 units on each axis", () => {
    // dragged centre (400, 240): card 2's centre x 403 comes first; card 4's centre y 244
    expect(findAlignmentGuide(9, { x: 300, y: 200 }, cards)).toEqual({ x: 403, y: 244 });
  });

  it("ignores the dragged card and cards beyond 4 units", () => {
    expect(findAlignmentGuide(1, { x: 0, y: 0 }, cards)).toEqual({});
    expect(findAlignmentGuide(9, { x: 307, y: 208 }, cards)).toEqual({ x: 403, y: 244 });
    expect(findAlignmentGuide(9, { x: 307.5, y: 208.5 }, cards)).toEqual({});
  });
});

describe("grid lines", () => {
  it("covers the visible area plus 400 units, starting on a multiple of 35", () => {
    const lines = gridLines({ left: 0, top: 10, width: 100, height: 50 });
    expect(lines.x0).toBe(-420);
    expect(lines.vertical[0]).toBe(-420);
    expect(lines.vertical.at(-1)).toBe(490);
    expect(lines.vertical).toHaveLength(27);
    expect(lines.y0).toBe(-420);
    expect(lines.horizontal.at(-1)).toBe(455);
  });
});
