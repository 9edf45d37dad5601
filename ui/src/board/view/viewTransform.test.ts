import { describe, expect, it } from "vitest";
import { boardToScreen, type BoardView } from "./viewMath";
import { applyTransform, cssTransform, transformBetween } from "./viewTransform";

const view = (zoom: number, x: number, y: number): BoardView => ({ zoom, pan: { x, y }, gridVisible: true });

describe("transformBetween", () => {
  it.each([
    ["a pan", view(0.7, 10, 20), view(0.7, -90, 45)],
    ["a zoom about a point", view(0.7, 10, 20), view(1.4, -300, -200)],
    ["a zoom out and pan", view(2, 0, 0), view(0.5, 640, 480)],
  ])("carries every board point of the painted view to the live view's place: %s", (_name, painted, live) => {
    const transform = transformBetween(painted, live);
    for (const board of [{ x: 0, y: 0 }, { x: 200, y: 80 }, { x: -1234.5, y: 987 }]) {
      const moved = applyTransform(transform, boardToScreen(painted, board));
      const expected = boardToScreen(live, board);
      expect(moved.x).toBeCloseTo(expected.x, 9);
      expect(moved.y).toBeCloseTo(expected.y, 9);
    }
  });

  it("is no CSS transform at all between equal views", () => {
    expect(cssTransform(transformBetween(view(0.7, 5, 6), view(0.7, 5, 6)))).toBe("");
    expect(cssTransform({ scale: 2, x: 3, y: -4 })).toBe("translate(3px, -4px) scale(2)");
  });
});
