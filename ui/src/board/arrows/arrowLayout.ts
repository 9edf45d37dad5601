import type { Id, Node, Relationship } from "../../types";
import { arrowCurve, type ArrowCurve } from "./arrowGeometry";
import { SpatialIndex, type Box } from "../view/spatialIndex";
import type { Point } from "../view/viewMath";

/** Half the width of the band along an arrow that takes the pointer. */
export const ARROW_HIT_HALF_BAND = 10;
/** Straight pieces each quadratic half of a curve is measured with when finding the arrow under the pointer. */
const PIECES = 12;

export interface PlacedArrow {
  relationship: Relationship;
  curve: ArrowCurve;
}

/** The arrows that can be drawn (both cards on the board) in list order, and an index of their boxes. */
export interface ArrowLayout {
  arrows: PlacedArrow[];
  index: SpatialIndex;
}

/** Keeps each arrow's curve while the arrow and both its cards stay the same objects. */
export class ArrowCurveCache {
  private readonly known = new WeakMap<Relationship, { source: Node; target: Node; curve: ArrowCurve }>();

  curveOf(relationship: Relationship, source: Node, target: Node): ArrowCurve {
    const known = this.known.get(relationship);
    if (known && known.source === source && known.target === target) return known.curve;
    const curve = arrowCurve(source, target, relationship);
    this.known.set(relationship, { source, target, curve });
    return curve;
  }
}

/** The box of the points a curve passes near: its ends and control points. */
export function curveBox(curve: ArrowCurve): Box {
  const { start, c1, mid, c2, end } = curve;
  return {
    left: Math.min(start.x, c1.x, mid.x, c2.x, end.x),
    top: Math.min(start.y, c1.y, mid.y, c2.y, end.y),
    right: Math.max(start.x, c1.x, mid.x, c2.x, end.x),
    bottom: Math.max(start.y, c1.y, mid.y, c2.y, end.y),
  };
}

export function layOutArrows(
  relationships: readonly Relationship[],
  nodesById: ReadonlyMap<Id, Node>,
  cache: ArrowCurveCache,
): ArrowLayout {
  const arrows: PlacedArrow[] = [];
  for (const relationship of relationships) {
    const source = nodesById.get(relationship.sourceId);
    const target = nodesById.get(relationship.targetId);
    if (source && target) arrows.push({ relationship, curve: cache.curveOf(relationship, source, target) });
  }
  return { arrows, index: SpatialIndex.of(arrows, (arrow) => curveBox(arrow.curve)) };
}

function quadraticAt(a: Point, c: Point, b: Point, t: number): Point {
  const u = 1 - t;
  return { x: u * u * a.x + 2 * u * t * c.x + t * t * b.x, y: u * u * a.y + 2 * u * t * c.y + t * t * b.y };
}

function distanceToSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = dx * dx + dy * dy;
  const t = length > 0 ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length)) : 0;
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** The distance from a point to the curve, measured along short straight pieces of it. */
export function distanceToCurve(curve: ArrowCurve, p: Point): number {
  let least = Infinity;
  for (const [a, c, b] of [
    [curve.start, curve.c1, curve.mid],
    [curve.mid, curve.c2, curve.end],
  ] as const) {
    let previous = a;
    for (let i = 1; i <= PIECES; i += 1) {
      const next = quadraticAt(a, c, b, i / PIECES);
      least = Math.min(least, distanceToSegment(p, previous, next));
      previous = next;
    }
  }
  return least;
}

/** The topmost arrow (the last in the list) whose band takes the point, or null. */
export function arrowUnderPointer(layout: ArrowLayout, point: Point): PlacedArrow | null {
  const band = ARROW_HIT_HALF_BAND;
  const near = layout.index.query({
    left: point.x - band,
    top: point.y - band,
    right: point.x + band,
    bottom: point.y + band,
  });
  for (let i = near.length - 1; i >= 0; i -= 1) {
    const arrow = layout.arrows[near[i]];
    if (distanceToCurve(arrow.curve, point) <= band) return arrow;
  }
  return null;
}
