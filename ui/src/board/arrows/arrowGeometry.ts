import { controlPoint, edgePoint, type CardFrame } from "./edgeGeometry";
import type { Point } from "../view/viewMath";

const CURVE_TENSION = 0.5;

export function arrowWidth(arrowThickness: number, emphasised: boolean): number {
  const base = Math.max(arrowThickness, 1);
  return emphasised ? base + 1 : base;
}

/** Length and base width of an arrowhead for an arrow of the given width. */
export function arrowheadSize(width: number): number {
  return Math.max(6, 3 * width);
}

/** Two quadratic pieces: S → (Q1) → N → (Q2) → T. */
export interface ArrowCurve {
  start: Point;
  c1: Point;
  mid: Point;
  c2: Point;
  end: Point;
}

/** The smooth curve through S, N and T; its tangent at N is parallel to T − S. */
export function curveThrough(start: Point, mid: Point, end: Point): ArrowCurve {
  const d1 = Math.hypot(mid.x - start.x, mid.y - start.y);
  const d2 = Math.hypot(end.x - mid.x, end.y - mid.y);
  const total = d1 + d2;
  // All three points on one spot: no direction to bend along.
  const f1 = total > 0 ? (CURVE_TENSION * d1) / total : 0;
  const f2 = total > 0 ? (CURVE_TENSION * d2) / total : 0;
  const ex = end.x - start.x;
  const ey = end.y - start.y;
  return {
    start,
    c1: { x: mid.x - f1 * ex, y: mid.y - f1 * ey },
    mid,
    c2: { x: mid.x + f2 * ex, y: mid.y + f2 * ey },
    end,
  };
}

/** The curve of an arrow between two cards, bent through its control point. */
export function arrowCurve(
  source: CardFrame,
  target: CardFrame,
  offset: { controlX: number; controlY: number },
): ArrowCurve {
  const n = controlPoint(source, target, offset);
  return curveThrough(edgePoint(source, n), n, edgePoint(target, n));
}

function unit(x: number, y: number): Point | null {
  const length = Math.hypot(x, y);
  return length > 0 ? { x: x / length, y: y / length } : null;
}

/** The direction of travel at the curve's end, falling back when pieces collapse. */
export function endDirection(curve: ArrowCurve): Point {
  const { end, c2, mid, start } = curve;
  return (
    unit(end.x - c2.x, end.y - c2.y) ??
    unit(end.x - mid.x, end.y - mid.y) ??
    unit(end.x - start.x, end.y - start.y) ?? { x: 1, y: 0 }
  );
}

/** The direction pointing away from the curve at its start. */
export function startDirection(curve: ArrowCurve): Point {
  const { end, c1, mid, start } = curve;
  return (
    unit(start.x - c1.x, start.y - c1.y) ??
    unit(start.x - mid.x, start.y - mid.y) ??
    unit(start.x - end.x, start.y - end.y) ?? { x: -1, y: 0 }
  );
}

/** A triangle with its tip at `tip`, pointing along `direction`: flat list x0,y0,x1,y1,x2,y2. */
export function headTriangle(tip: Point, direction: Point, size: number): number[] {
  const bx = tip.x - direction.x * size;
  const by = tip.y - direction.y * size;
  const px = -direction.y * (size / 2);
  const py = direction.x * (size / 2);
  return [tip.x, tip.y, bx + px, by + py, bx - px, by - py];
}

export function arrowColour(emphasised: boolean): string {
  return emphasised ? "#3b82f6" : "#94a3b8";
}
