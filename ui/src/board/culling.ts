import { CARD_HEIGHT, CARD_WIDTH } from "./constants";
import type { Point, VisibleArea } from "./viewMath";

/**
 * Only what lies near the visible area is put into the scene: a large board then costs about
 * what its visible part costs. A margin of a quarter screen on every side keeps cards in place
 * while a pan moves on; the area is renewed as the view travels.
 */
const MARGIN_SHARE = 0.25;

export function drawnArea(area: VisibleArea): VisibleArea {
  const margin = MARGIN_SHARE * Math.max(area.width, area.height);
  return {
    left: area.left - margin,
    top: area.top - margin,
    width: area.width + 2 * margin,
    height: area.height + 2 * margin,
  };
}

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

/** A drawn area is replaced once the view has moved more than half its margin away. */
export function needsNewDrawnArea(drawn: VisibleArea, area: VisibleArea): boolean {
  const margin = (drawn.width - area.width) / 2;
  return (
    Math.abs(area.left - (drawn.left + margin)) > margin / 2 ||
    Math.abs(area.top - (drawn.top + (drawn.height - area.height) / 2)) > margin / 2 ||
    Math.abs(drawn.width - (area.width + 2 * MARGIN_SHARE * Math.max(area.width, area.height))) > 1e-6 * drawn.width
  );
}
