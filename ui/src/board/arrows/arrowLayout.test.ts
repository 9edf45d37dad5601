import { describe, expect, it } from "vitest";
import type { Node, Relationship } from "../../types";
import { ArrowCurveCache, arrowUnderPointer, curveBox, distanceToCurve, layOutArrows } from "./arrowLayout";
import { arrowCurve } from "./arrowGeometry";

const card = (id: number, posX: number, posY: number) => ({ id, posX, posY }) as Node;
const arrow = (id: number, sourceId: number, targetId: number, controlY = 0) =>
  ({ id, sourceId, targetId, controlX: 0, controlY, type: "", bidirectional: false }) as Relationship;

describe("arrow layout", () => {
  // A at (0,0), B 400 to its right at the same height, C below A.
  const nodes = [card(1, 0, 0), card(2, 400, 0), card(3, 0, 400)];
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const relationships = [arrow(10, 1, 2), arrow(11, 1, 3), arrow(12, 1, 99), arrow(13, 1, 2, 200)];
  const layout = layOutArrows(relationships, byId, new ArrowCurveCache());

  it("leaves out an arrow whose card is not on the board and keeps the list order", () => {
    expect(layout.arrows.map((placed) => placed.relationship.id)).toEqual([10, 11, 13]);
  });

  it("keeps a curve while the arrow and both its cards stay the same objects", () => {
    const cache = new ArrowCurveCache();
    const first = cache.curveOf(relationships[0], nodes[0], nodes[1]);
    expect(cache.curveOf(relationships[0], nodes[0], nodes[1])).toBe(first);
    const moved = card(2, 400, 100);
    expect(cache.curveOf(relationships[0], nodes[0], moved)).not.toBe(first);
  });

  it("measures the distance to a straight arrow and to a bent one", () => {
    const straight = arrowCurve(nodes[0], nodes[1], { controlX: 0, controlY: 0 });
    // from the middle of A's right side (200, 40) to the middle of B's left side (400, 40)
    expect(distanceToCurve(straight, { x: 300, y: 45 })).toBeCloseTo(5, 5);
    const bent = arrowCurve(nodes[0], nodes[1], { controlX: 0, controlY: 200 });
    expect(distanceToCurve(bent, { x: 300, y: 240 })).toBeLessThan(1);
    expect(curveBox(bent).bottom).toBeGreaterThanOrEqual(240);
  });

  it.each([
    ["on the straight arrow", { x: 300, y: 40 }, 10],
    ["within the band's 10 units", { x: 300, y: 50 }, 10],
    ["beyond the band", { x: 300, y: 51 }, null],
    ["on the bent arrow through its control point", { x: 300, y: 240 }, 13],
    ["on the arrow going down", { x: 100, y: 250 }, 11],
  ])("the arrow under the pointer %s", (_, point, id) => {
    expect(arrowUnderPointer(layout, point)?.relationship.id ?? null).toBe(id);
  });
});
