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
