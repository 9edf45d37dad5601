import type { Id, Node } from "../types";

/** The open context menu of the board: a card's (with its record) or an arrow's, at (x, y) in the container. */
export type BoardMenuState =
  | { kind: "node"; node: Node; x: number; y: number }
  | { kind: "relationship"; relationshipId: Id; x: number; y: number };

/** A menu opens this far right of and below the pointer. */
export const MENU_OFFSET = 4;
