import { CARD_HEIGHT, CARD_WIDTH } from "../shared/cardSize";

/** A box in board units. */
export interface BoardBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Where the stage goes for an export, and the size of the image it renders. */
export interface ExportPlacement {
  scale: number;
  stageX: number;
  stageY: number;
  width: number;
  height: number;
}

/**
 * The part of the board an export shows: every card, and always the origin with the card-sized
 * area right of and below it. Arrows and labels reaching beyond the cards are not counted.
 */
export function exportBox(cards: readonly { posX: number; posY: number }[]): BoardBox {
  let left = 0;
  let top = 0;
  let right = CARD_WIDTH;
  let bottom = CARD_HEIGHT;
  for (const card of cards) {
    left = Math.min(left, card.posX);
    top = Math.min(top, card.posY);
    right = Math.max(right, card.posX + CARD_WIDTH);
    bottom = Math.max(bottom, card.posY + CARD_HEIGHT);
  }
  return { left, top, right, bottom };
}

export function exportPlacement(box: BoardBox, padding: number, scale: number): ExportPlacement {
  return {
    scale,
    stageX: padding - box.left * scale,
    stageY: padding - box.top * scale,
    width: (box.right - box.left) * scale + 2 * padding,
    height: (box.bottom - box.top) * scale + 2 * padding,
  };
}

/** The board area an image of `placement` covers, in board units. */
export function placementArea(placement: ExportPlacement) {
  const { scale } = placement;
  return {
    left: -placement.stageX / scale,
    top: -placement.stageY / scale,
    width: placement.width / scale,
    height: placement.height / scale,
  };
}
