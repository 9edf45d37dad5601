import type { Id, Node } from "../../types";

/** The open context menu of the board: a card's (with its record) or an arrow's, at (x, y) in the container. */
export type BoardMenuState =
  | { kind: "node"; node: Node; x: number; y: number }
  | { kind: "relationship"; relationshipId: Id; x: number; y: number };

/** A menu opens this far right of and below the pointer. */
export const MENU_OFFSET = 4;

/**
 * Where a menu of the given size goes so that all of it stays inside the board's container: at
 * (x, y) when it fits, else moved left or up just enough, never past the top-left corner.
 */
export function menuPlacement(
  x: number,
  y: number,
  menu: { width: number; height: number },
  container: { width: number; height: number },
): { left: number; top: number } {
  return {
    left: Math.max(0, Math.min(x, container.width - menu.width)),
    top: Math.max(0, Math.min(y, container.height - menu.height)),
  };
}
