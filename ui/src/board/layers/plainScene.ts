import { arrowColour, arrowWidth, type ArrowCurve } from "../arrows/arrowGeometry";
import type { CardStyle } from "../cards/cardStyle";

/** What a plain card shows of its style: no text, shadow or anchors. */
export interface PlainCardLook {
  opacity: number;
  bodyFill: string;
  bodyStroke: string;
  bodyStrokeWidth: number;
  headerFill: string;
}

export interface PlainArrowLook {
  opacity: number;
  colour: string;
  width: number;
}

/** Consecutive items that share one look, drawn with one path. */
export interface Run<Look, Item> {
  look: Look;
  items: Item[];
}

export function plainCardLook(style: CardStyle): PlainCardLook {
  return {
    opacity: style.opacity * style.bodyOpacity,
    bodyFill: style.bodyFill,
    bodyStroke: style.bodyStroke,
    bodyStrokeWidth: style.bodyStrokeWidth,
    headerFill: style.headerFill,
  };
}

export function plainArrowLook(thickness: number, emphasised: boolean, dimmed: boolean): PlainArrowLook {
  return { opacity: dimmed ? 0.35 : 1, colour: arrowColour(emphasised), width: arrowWidth(thickness, emphasised) };
}

function sameLook<Look extends object>(a: Look, b: Look): boolean {
  for (const key of Object.keys(a) as (keyof Look)[]) if (a[key] !== b[key]) return false;
  return true;
}

/**
 * Groups items in their order into runs of one look, so that a board whose cards mostly look alike
 * is drawn with a few paths while a later item still covers an earlier one of another look.
 */
export function runsOf<Look extends object, Item>(items: readonly Item[], lookOf: (item: Item) => Look): Run<Look, Item>[] {
  const runs: Run<Look, Item>[] = [];
  let current: Run<Look, Item> | null = null;
  for (const item of items) {
    const look = lookOf(item);
    if (current && sameLook(current.look, look)) current.items.push(item);
    else {
      current = { look, items: [item] };
      runs.push(current);
    }
  }
  return runs;
}

/** Draws runs of plain cards (top-left corners) of the given size onto a 2-D context. */
export function drawPlainCards(
  context: CanvasRenderingContext2D,
  runs: readonly Run<PlainCardLook, { x: number; y: number }>[],
  width: number,
  height: number,
  headerHeight: number,
) {
  for (const { look, items } of runs) {
    context.globalAlpha = look.opacity;
    context.beginPath();
    for (const { x, y } of items) context.rect(x, y, width, height);
    context.fillStyle = look.bodyFill;
    context.fill();
    context.lineWidth = look.bodyStrokeWidth;
    context.strokeStyle = look.bodyStroke;
    context.stroke();
    context.beginPath();
    for (const { x, y } of items) context.rect(x, y, width, headerHeight);
    context.fillStyle = look.headerFill;
    context.fill();
  }
}

/** Draws runs of plain arrows (bare curves without heads or labels) onto a 2-D context. */
export function drawPlainArrows(context: CanvasRenderingContext2D, runs: readonly Run<PlainArrowLook, ArrowCurve>[]) {
  context.lineCap = "round";
  for (const { look, items } of runs) {
    context.globalAlpha = look.opacity;
    context.beginPath();
    for (const curve of items) {
      context.moveTo(curve.start.x, curve.start.y);
      context.quadraticCurveTo(curve.c1.x, curve.c1.y, curve.mid.x, curve.mid.y);
      context.quadraticCurveTo(curve.c2.x, curve.c2.y, curve.end.x, curve.end.y);
    }
    context.lineWidth = look.width;
    context.strokeStyle = look.colour;
    context.stroke();
  }
}

/** A box in board units. */
export interface SceneBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The box around `points`, grown by `margin` on every side; an empty box at the origin for none. */
function boxAround(points: Iterable<{ x: number; y: number }>, margin: number): SceneBox {
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const { x, y } of points) {
    left = Math.min(left, x);
    top = Math.min(top, y);
    right = Math.max(right, x);
    bottom = Math.max(bottom, y);
  }
  if (left > right) return { x: 0, y: 0, width: 0, height: 0 };
  return { x: left - margin, y: top - margin, width: right - left + 2 * margin, height: bottom - top + 2 * margin };
}

/**
 * What runs of plain cards cover, strokes included: a shape that draws them all reports it, so that
 * a drawing of part of the board knows whether the shape reaches into it.
 */
export function plainCardsBox(runs: readonly Run<PlainCardLook, { x: number; y: number }>[], width: number, height: number): SceneBox {
  const stroke = Math.max(0, ...runs.map((run) => run.look.bodyStrokeWidth)) / 2;
  const corners = function* () {
    for (const run of runs)
      for (const { x, y } of run.items) {
        yield { x, y };
        yield { x: x + width, y: y + height };
      }
  };
  return boxAround(corners(), stroke);
}

/** What runs of plain arrows cover: a quadratic curve stays within its control points' box. */
export function plainArrowsBox(runs: readonly Run<PlainArrowLook, ArrowCurve>[]): SceneBox {
  const halfWidth = Math.max(0, ...runs.map((run) => run.look.width)) / 2;
  const points = function* () {
    for (const run of runs) for (const curve of run.items) yield* [curve.start, curve.c1, curve.mid, curve.c2, curve.end];
  };
  return boxAround(points(), halfWidth);
}
