import type { Node } from "../../types";
import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import { SpatialIndex, type Box } from "../view/spatialIndex";
import type { Point, VisibleArea } from "../view/viewMath";

/** How far around a card the pointer still counts as over it (its invisible hover zone). */
export const HOVER_MARGIN = 20;

export function cardBox(card: { posX: number; posY: number }): Box {
  return { left: card.posX, top: card.posY, right: card.posX + CARD_WIDTH, bottom: card.posY + CARD_HEIGHT };
}

export function areaBox(area: VisibleArea): Box {
  return { left: area.left, top: area.top, right: area.left + area.width, bottom: area.top + area.height };
}

export function cardIndexOf(cards: readonly { posX: number; posY: number }[]): SpatialIndex {
  return SpatialIndex.of(cards, cardBox);
}

/** Positions in `cards` (ascending) of the cards meeting the area; all of them when no area is given. */
export function cardsInArea(cards: readonly Node[], index: SpatialIndex, area: VisibleArea | undefined): number[] {
  if (!area) return cards.map((_, position) => position);
  if (index.size !== cards.length) {
    const box = areaBox(area);
    return cards.flatMap((card, position) => {
      const c = cardBox(card);
      return c.left <= box.right && c.right >= box.left && c.top <= box.bottom && c.bottom >= box.top ? [position] : [];
    });
  }
  return index.query(areaBox(area));
}

/** The topmost card (the last in the list) whose hover zone holds the point, or null. */
export function cardUnderPointer<T extends { posX: number; posY: number }>(
  cards: readonly T[],
  index: SpatialIndex,
  point: Point,
): T | null {
  if (index.size !== cards.length) return null;
  const near = index.query({
    left: point.x - HOVER_MARGIN,
    top: point.y - HOVER_MARGIN,
    right: point.x + HOVER_MARGIN,
    bottom: point.y + HOVER_MARGIN,
  });
  return near.length > 0 ? cards[near[near.length - 1]] : null;
}
