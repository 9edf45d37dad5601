/**
 * Below this zoom a card's name (16 units) is under 5 pixels tall and cannot be read: the board then
 * draws plain cards (header and body rectangles) and plain arrows (curves without heads or labels).
 */
export const PLAIN_BELOW_ZOOM = 0.3;

/** "full": every card and arrow as designed; "plain": filled rectangles and bare curves. */
export type BoardDetail = "full" | "plain";

/**
 * The detail the scene is drawn with at the zoom it is drawn for. `forceFull` (an export, which
 * must show everything whatever the zoom on screen) always gives full detail.
 */
export function boardDetail(zoom: number, forceFull = false): BoardDetail {
  if (forceFull) return "full";
  return zoom < PLAIN_BELOW_ZOOM ? "plain" : "full";
}
