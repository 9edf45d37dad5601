import { CARD_HEIGHT, CARD_WIDTH } from "../../shared/cardSize";
import { ALIGNMENT_THRESHOLD } from "../view/constants";
import type { Point } from "../view/viewMath";

export interface AlignmentGuide {
  x?: number;
  y?: number;
}

interface GuideCard {
  id: number;
  posX: number;
  posY: number;
}

/**
 * Guide lines for a card being dragged to top-left `position`: the centre of the first other
 * card (in array order) within the threshold on each axis.
 */
export function findAlignmentGuide(
  draggedId: number,
  position: Point,
  cards: readonly GuideCard[],
): AlignmentGuide {
  const cx = position.x + CARD_WIDTH / 2;
  const cy = position.y + CARD_HEIGHT / 2;
  const guide: AlignmentGuide = {};
  for (const card of cards) {
    if (card.id === draggedId) continue;
    const ox = card.posX + CARD_WIDTH / 2;
    const oy = card.posY + CARD_HEIGHT / 2;
    if (guide.x === undefined && Math.abs(ox - cx) <= ALIGNMENT_THRESHOLD) guide.x = ox;
    if (guide.y === undefined && Math.abs(oy - cy) <= ALIGNMENT_THRESHOLD) guide.y = oy;
    if (guide.x !== undefined && guide.y !== undefined) break;
  }
  return guide;
}
