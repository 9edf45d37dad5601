import type Konva from "konva";
import type { Id } from "../../types";

/** A card or an arrow of the board. */
export interface BoardItem {
  kind: "card" | "arrow";
  id: Id;
}

/**
 * The item a shape of the scene stands for, from its own or its group's id: "card-<id>" a card,
 * "arrow-<id>" an arrow, and "handle-<id>" the curve handle drawn at the middle of the selected arrow,
 * which stands for that arrow.
 */
export function boardItemOfShapeId(shapeId: string): BoardItem | null {
  const parts = /^(card|arrow|handle)-(\d+)$/.exec(shapeId);
  if (!parts) return null;
  return { kind: parts[1] === "card" ? "card" : "arrow", id: Number(parts[2]) };
}

/** The card or arrow that the scene shows under a page event, if any. */
export function boardItemAt(stage: Konva.Stage, event: MouseEvent): BoardItem | null {
  stage.setPointersPositions(event);
  const pointer = stage.getPointerPosition();
  const hit = pointer ? stage.getIntersection(pointer) : null;
  const target = hit?.findAncestor(".card, .arrow, .control-handle", true);
  return target ? boardItemOfShapeId(target.id()) : null;
}
