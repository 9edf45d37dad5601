import { describe, expect, it } from "vitest";
import { cardAtPoint, edgeOffsets, edgePoint } from "./edgeGeometry";
import {
  arrowCurve,
  arrowWidth,
  arrowheadSize,
  curveThrough,
  endDirection,
  headTriangle,
} from "./arrowGeometry";

const card = (posX: number, posY: number, id = 0) => ({ id, posX, posY, rotation: 0 });

function expectPoint(actual: { x: number; y: number }, x: number, y: number) {
  expect(actual.x).toBeCloseTo(x, 9);
  expect(actual.y).toBeCloseTo(y, 9);
}

describe("edgePoint", () => {
  it.each([
    ["towards a card to the right", { x: 500, y: 40 }, 200, 40],
    ["towards a card to the left", { x: -400, y: 40 }, 0, 40],
    ["towards a card below", { x: 100, y: 340 }, 100, 80],
    ["towards a card above", { x: 100, y: -300 }, 100, 0],
    ["towards the corner exactly", { x: 300, y: 120 }, 200, 80],
    ["steeper than the corner", { x: 300, y: 140 }, 180, 80],
    ["at the centre itself", { x: 100, y: 40 }, 200, 40],
  ])("%s", (_name, toward, x, y) => {
    expectPoint(edgePoint(card(0, 0), toward), x, y);
  });

  it("turns with a rotated card", () => {
    expectPoint(edgePoint({ posX: 0, posY: 0, rotation: 90 }, { x: 100, y: 500 }), 100, 140);
  });

  it("gives the offsets from each centre", () => {
    const offsets = edgeOffsets(card(0, 0), card(400, 0), { x: 300, y: 40 });
    expectPoint({ x: offsets.startDx, y: offsets.startDy }, 100, 0);
    expectPoint({ x: offsets.endDx, y: offsets.endDy }, -100, 0);
    expect(edgeOffsets(undefined, card(0, 0), { x: 0, y: 0 })).toEqual({
      startDx: 0,
      startDy: 0,
      endDx: 0,
      endDy: 0,
    });
  });
});

describe("arrow curve", () => {
  it("runs straight between cards side by side, label corner at the midpoint", () => {
    const curve = arrowCurve(card(0, 0), card(400, 0), { controlX: 0, controlY: 0 });
    expectPoint(curve.start, 200, 40);
    expectPoint(curve.mid, 300, 40);
    expectPoint(curve.end, 400, 40);
    expectPoint(curve.c1, 250, 40);
    expectPoint(curve.c2, 350, 40);
  });

  it("leaves the upper card through its bottom and enters the lower through its top", () => {
    const curve = arrowCurve(card(0, 0), card(0, 300), { controlX: 0, controlY: 0 });
    expectPoint(curve.start, 100, 80);
    expectPoint(curve.end, 100, 300);
    expectPoint(endDirection(curve), 0, 1);
  });

  it("survives three coincident points", () => {
    const p = { x: 5, y: 5 };
    const curve = curveThrough(p, p, p);
    for (const value of [curve.c1.x, curve.c1.y, curve.c2.x, curve.c2.y]) {
      expect(Number.isFinite(value)).toBe(true);
    }
    expect(headTriangle(p, endDirection(curve), 6).every(Number.isFinite)).toBe(true);
  });

  it.each([
    [1, false, 1, 6],
    [1, true, 2, 6],
    [5, false, 5, 15],
    [5, true, 6, 18],
    [0, false, 1, 6],
  ])("thickness %d (emphasised %s): width %d, heads %d", (thickness, emphasised, width, head) => {
    const w = arrowWidth(thickness, emphasised);
    expect(w).toBe(width);
    expect(arrowheadSize(w)).toBe(head);
  });

  it("puts the head's tip at the end with a base as wide as it is long", () => {
    expect(headTriangle({ x: 10, y: 0 }, { x: 1, y: 0 }, 6)).toEqual([10, 0, 4, 3, 4, -3]);
  });
});

describe("cardAtPoint", () => {
  const cards = [card(0, 0, 1), card(100, 40, 2), card(500, 500, 3)];
  it.each([
    ["overlap of source and another card", { x: 150, y: 60 }, 1, 2],
    ["source alone", { x: 10, y: 10 }, 1, undefined],
    ["empty board", { x: 400, y: 400 }, 1, undefined],
    ["an edge counts", { x: 700, y: 580 }, 1, 3],
  ])("%s", (_name, point, source, expected) => {
    expect(cardAtPoint(cards, point, source)?.id).toBe(expected);
  });
});
