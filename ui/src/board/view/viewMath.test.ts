import { describe, expect, it } from "vitest";
import {
  animatedView,
  centreOnCard,
  fitView,
  wheelZoomFactor,
  windowPointToPagePoint,
  zoomAround,
  type BoardView,
} from "./viewMath";
import { WHEEL_ZOOM_FACTOR } from "./constants";

const view = (zoom: number, x = 0, y = 0): BoardView => ({ zoom, pan: { x, y }, gridVisible: true });

describe("fitView", () => {
  it.each([
    ["one card at the origin, clamped to zoom 3", [{ posX: 0, posY: 0 }], view(3, 200, 230)],
    ["an empty board goes to the default view", [], view(0.7, 0, 0)],
    [
      "two cards far apart",
      [
        { posX: 0, posY: 0 },
        { posX: 1800, posY: 0 },
      ],
      view(0.38, 500 - 1000 * 0.38, 350 - 40 * 0.38),
    ],
  ])("%s", (_name, cards, expected) => {
    const fitted = fitView(cards, 1000, 700, true)!;
    expect(fitted.zoom).toBeCloseTo(expected.zoom, 10);
    expect(fitted.pan.x).toBeCloseTo(expected.pan.x, 10);
    expect(fitted.pan.y).toBeCloseTo(expected.pan.y, 10);
    expect(fitted.gridVisible).toBe(true);
  });

  it("does nothing without a container size", () => {
    expect(fitView([{ posX: 0, posY: 0 }], 0, 700, true)).toBeNull();
    expect(centreOnCard(view(1), { posX: 0, posY: 0 }, 1000, 0)).toBeNull();
  });
});

describe("zoomAround", () => {
  it("keeps the board point under the pointer in place", () => {
    const before = view(1, 50, -20);
    const after = zoomAround(before, 2, { x: 300, y: 200 });
    expect(after.zoom).toBe(2);
    // board point (250, 220) was under the pointer and stays there
    expect(after.pan).toEqual({ x: 300 - 250 * 2, y: 200 - 220 * 2 });
  });

  it("leaves zoom and pan alone at the top of the range", () => {
    const top = view(3, 12, 34);
    expect(zoomAround(top, WHEEL_ZOOM_FACTOR, { x: 400, y: 300 })).toEqual(top);
  });

  it.each([
    [0, null],
    [-0, null],
    [-3, 1.05],
    [-0.5, 1.05],
    [120, 1 / 1.05],
  ])("a wheel delta of %d zooms by %f", (delta, factor) => {
    const zoom = wheelZoomFactor(delta);
    if (factor === null) expect(zoom).toBeNull();
    else expect(zoom).toBeCloseTo(factor, 12);
  });

  it("clamps at the bottom of the range", () => {
    expect(zoomAround(view(0.1), 1 / 1.1, { x: 0, y: 0 }).zoom).toBe(0.1);
  });
});

describe("view animation and centring", () => {
  it("eases out and ends on the target", () => {
    const from = view(1, 0, 0);
    const to = view(2, 100, -100);
    const half = animatedView(from, to, 150, 300);
    expect(half.done).toBe(false);
    expect(half.view.zoom).toBeCloseTo(1 + 0.875, 12);
    expect(animatedView(from, to, 450, 300)).toEqual({ view: to, done: true });
  });

  it("centres a card at the same zoom", () => {
    expect(centreOnCard(view(2, 9, 9), { posX: 100, posY: 50 }, 800, 600)).toEqual(
      view(2, 400 - 200 * 2, 300 - 90 * 2),
    );
  });

  it("turns physical drop pixels into page pixels", () => {
    expect(windowPointToPagePoint({ x: 300, y: 150 }, 1.5)).toEqual({ x: 200, y: 100 });
  });
});
