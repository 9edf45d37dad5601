import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import type { Point, VisibleArea } from "./viewMath";

/**
 * Only what meets the visible area, with a margin, is put into the scene: a large board then costs
 * about what its visible part costs. During a pan or zoom the last drawing is moved and scaled on
 * the screen, and drawn again once the view rests, or earlier when too much of the container would
 * lie bare. The margin is in board units: what a card or an arrow draws outside its own box
 * (shadows, arrowheads, a label hanging from its control point, a tooltip).
 */
const DRAWN_MARGIN = 200;

/**
 * The margin for an export's band: no tooltip hangs below a card there, and each change of the
 * scene should put few cards into it.
 */
export const EXPORT_DRAWN_MARGIN = 100;

export function drawnArea(area: VisibleArea, margin = DRAWN_MARGIN): VisibleArea {
  return {
    left: area.left - margin,
    top: area.top - margin,
    width: area.width + 2 * margin,
    height: area.height + 2 * margin,
  };
}

/** A moved drawing may leave at most this share of the container's larger side bare at an edge... */
const BARE_EDGE_SHARE = 0.15;
/** ...and may be enlarged at most this much, while it still looks sharp. */
const MAX_ENLARGEMENT = 1.25;

function overlaps(area: VisibleArea, left: number, top: number, right: number, bottom: number) {
  return left <= area.left + area.width && right >= area.left && top <= area.top + area.height && bottom >= area.top;
}

export function cardInArea(area: VisibleArea, card: { posX: number; posY: number }): boolean {
  return overlaps(area, card.posX, card.posY, card.posX + CARD_WIDTH, card.posY + CARD_HEIGHT);
}

/** The box of the points a curve passes near (its ends and control points) meets the area. */
export function pointsInArea(area: VisibleArea, points: readonly Point[]): boolean {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return overlaps(area, Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys));
}

/** Whether a drawing of the area `drawn`, moved to show the area `seen`, no longer serves. */
export function needsRedraw(drawn: VisibleArea, seen: VisibleArea): boolean {
  if (drawn.width / seen.width > MAX_ENLARGEMENT) return true;
  const bare = BARE_EDGE_SHARE * Math.max(seen.width, seen.height);
  return (
    seen.left < drawn.left - bare ||
    seen.top < drawn.top - bare ||
    seen.left + seen.width > drawn.left + drawn.width + bare ||
    seen.top + seen.height > drawn.top + drawn.height + bare
  );
}
