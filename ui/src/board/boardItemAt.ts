import type Konva from "konva";
import type { Id } from "../types";

/** A card or an arrow of the board. */
export interface BoardItem {
  kind: "card" | "arrow";
  id: Id;
}

/** The card or arrow that the scene shows under a page event, if any. */
export function boardItemAt(stage: Konva.Stage, event: MouseEvent): BoardItem | null {
  stage.setPointersPositions(event);
  const pointer = stage.getPointerPosition();
  const hit = pointer ? stage.getIntersection(pointer) : null;
  const target = hit?.findAncestor(".card, .arrow", true);
  const id = Number(target?.id().replace(/^(card|arrow)-/, ""));
  if (!target || !Number.isFinite(id)) return null;
  return { kind: target.name() === "card" ? "card" : "arrow", id };
}
