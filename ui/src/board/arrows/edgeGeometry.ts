import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import type { Point } from "../view/viewMath";

export interface CardFrame {
  posX: number;
  posY: number;
  /** degrees; cards are created with 0 */
  rotation?: number;
}

export function cardCentre(card: CardFrame): Point {
  return { x: card.posX + CARD_WIDTH / 2, y: card.posY + CARD_HEIGHT / 2 };
}

/** Where the ray from the card's centre through `toward` leaves the card's rectangle. */
export function edgePoint(card: CardFrame, toward: Point): Point {
  const c = cardCentre(card);
  const r = ((card.rotation ?? 0) * Math.PI) / 180;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const dx = toward.x - c.x;
  const dy = toward.y - c.y;
  const u = dx * cos + dy * sin;
  const v = -dx * sin + dy * cos;
  const w = Math.atan2(v, u);
  const a = CARD_WIDTH / 2;
  const b = CARD_HEIGHT / 2;
  let x: number;
  let y: number;
  if (a * Math.abs(Math.sin(w)) <= b * Math.abs(Math.cos(w))) {
    x = a * Math.sign(Math.cos(w));
    y = x * Math.tan(w);
  } else {
    y = b * Math.sign(Math.sin(w));
    x = y / Math.tan(w);
  }
  return { x: c.x + x * cos - y * sin, y: c.y + x * sin + y * cos };
}

export interface EdgeOffsets {
  startDx: number;
  startDy: number;
  endDx: number;
  endDy: number;
}

/** Offsets from each card's centre of the points where a line towards `point` meets it. */
export function edgeOffsets(
  source: CardFrame | undefined,
  target: CardFrame | undefined,
  point: Point,
): EdgeOffsets {
  if (!source || !target) return { startDx: 0, startDy: 0, endDx: 0, endDy: 0 };
  const s = edgePoint(source, point);
  const t = edgePoint(target, point);
  const sc = cardCentre(source);
  const tc = cardCentre(target);
  return { startDx: s.x - sc.x, startDy: s.y - sc.y, endDx: t.x - tc.x, endDy: t.y - tc.y };
}

export function midpointOfCentres(source: CardFrame, target: CardFrame): Point {
  const a = cardCentre(source);
  const b = cardCentre(target);
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
}

/** The arrow's control point: the midpoint of the two centres moved by the stored offset. */
export function controlPoint(
  source: CardFrame,
  target: CardFrame,
  offset: { controlX: number; controlY: number },
): Point {
  const m = midpointOfCentres(source, target);
  return { x: m.x + offset.controlX, y: m.y + offset.controlY };
}

/** The first card other than the source whose rectangle (edges included) holds the point. */
export function cardAtPoint<T extends CardFrame & { id: number }>(
  cards: readonly T[],
  point: Point,
  excludeId: number,
): T | undefined {
  return cards.find(
    (card) =>
      card.id !== excludeId &&
      card.posX <= point.x &&
      point.x <= card.posX + CARD_WIDTH &&
      card.posY <= point.y &&
      point.y <= card.posY + CARD_HEIGHT,
  );
}
