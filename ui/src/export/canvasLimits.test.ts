import { describe, expect, it } from "vitest";
import { exportBox, exportPlacement } from "./canvasBounds";
import { fittedPlacement, MAX_CANVAS_AREA, MAX_CANVAS_SIDE } from "./canvasLimits";

const limits = { side: 10000, area: 40_000_000 };
const wide = { left: 0, top: 0, right: 100_000, bottom: 80 };

describe("fittedPlacement", () => {
  it("keeps the exact placement of a board that fits, up to the limits themselves", () => {
    expect(fittedPlacement(exportBox([]), 60, 2, limits)).toEqual(exportPlacement(exportBox([]), 60, 2));
    // 4940 x 2 + 120 = 10000 pixels wide: on the limit, not beyond it
    const onLimit = { left: 0, top: 0, right: 4940, bottom: 80 };
    expect(fittedPlacement(onLimit, 60, 2, limits)).toEqual(exportPlacement(onLimit, 60, 2));
  });

  it.each([
    // (10000 - 120) / 100000 = 0.0988 of scale 2 is 4.94 %: rounded down to 4 %, scale 0.08
    ["too wide", wide, 2, { scale: 0.08, width: 8120, height: 126, reducedToPercent: 4 }],
    ["too tall", { left: 0, top: -50_000, right: 200, bottom: 80 }, 1, { scale: 0.19, width: 158, height: 9635, reducedToPercent: 19 }],
    // 20120 pixels a side at scale 1: the area allows 6324 a side, scale 0.3102
    ["too many pixels", { left: 0, top: 0, right: 20000, bottom: 20000 }, 1, { scale: 0.31, width: 6320, height: 6320, reducedToPercent: 31 }],
    // 9880 / 10_000_000 of scale 1 is 0.0988 %: one significant digit below one percent
    ["beyond a hundredfold", { left: 0, top: 0, right: 10_000_000, bottom: 80 }, 1, { scale: 0.0009, width: 9120, height: 120, reducedToPercent: 0.09 }],
  ])("reduces a board %s to a whole percentage that fits", (_name, box, scale, expected) => {
    const placement = fittedPlacement(box, 60, scale, limits);
    expect(placement).toMatchObject({ ...expected, scale: expect.closeTo(expected.scale, 10) });
    expect(placement.width).toBeLessThanOrEqual(limits.side);
    expect(placement.height).toBeLessThanOrEqual(limits.side);
    expect(placement.width * placement.height).toBeLessThanOrEqual(limits.area);
    expect(Number.isInteger(placement.width) && Number.isInteger(placement.height)).toBe(true);
  });

  it("keeps the board's left and top edges at the padding when reduced", () => {
    const placement = fittedPlacement({ left: -1000, top: -200, right: 99_000, bottom: 80 }, 60, 2, limits);
    expect(placement).toMatchObject({ stageX: 60 + 1000 * placement.scale, stageY: 60 + 200 * placement.scale });
  });

  it("uses the web view's measured limits by default", () => {
    // 40520 x 8280 pixels at scale 2, more than the web view's area
    const placement = fittedPlacement({ left: 0, top: 0, right: 20200, bottom: 4080 }, 60, 2);
    expect(placement).toMatchObject({ width: 36076, height: 7382, reducedToPercent: 89 });
    expect(placement.width * placement.height).toBeLessThanOrEqual(MAX_CANVAS_AREA);
    expect(MAX_CANVAS_SIDE).toBeGreaterThan(placement.width);
  });
});
