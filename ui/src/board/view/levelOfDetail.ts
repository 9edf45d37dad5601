/**
 * Below this zoom a card's name (16 units) is under 5 pixels tall and cannot be read: the board then
 * draws plain cards (header and body rectangles) and plain arrows (curves without heads or labels).
 */
export const PLAIN_BELOW_ZOOM = 0.3;

/** "full": every card and arrow as designed; "plain": filled rectangles and bare curves. */
export type BoardDetail = "full" | "plain";

/**
 * The detail the scene is drawn with at the scale it is drawn at: the screen's zoom, or an export's
 * effective scale (an image reduced so far that no name can be read is drawn as the screen draws
 * the board at that zoom).
 */
export function boardDetail(scale: number): BoardDetail {
  return scale < PLAIN_BELOW_ZOOM ? "plain" : "full";
}

/** In plain detail, up to this many selected cards are drawn in full. */
export const MAX_LIVE_SELECTED = 100;

export interface LiveCards {
  selectedIds: ReadonlySet<number>;
  pointerCardId?: number | null;
  snapTargetId?: number | null;
  arrowSourceId?: number | null;
  searchFocusNodeId?: number | null;
}

/**
 * Splits the drawn cards of plain detail, keeping their order, into those the user works with (under
 * the pointer, the drop target or source of an arrow being drawn, the search focus, and a selection
 * of at most MAX_LIVE_SELECTED cards), which are drawn in full and take the pointer, and the rest.
 */
export function splitLiveCards<T extends { id: number }>(cards: readonly T[], state: LiveCards): { live: T[]; plain: T[] } {
  const liveSelection = state.selectedIds.size <= MAX_LIVE_SELECTED;
  const live: T[] = [];
  const plain: T[] = [];
  for (const card of cards) {
    const working =
      (liveSelection && state.selectedIds.has(card.id)) ||
      card.id === state.pointerCardId ||
      card.id === state.snapTargetId ||
      card.id === state.arrowSourceId ||
      card.id === state.searchFocusNodeId;
    (working ? live : plain).push(card);
  }
  return { live, plain };
}
