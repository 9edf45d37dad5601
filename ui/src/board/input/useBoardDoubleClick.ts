import type Konva from "konva";
import { useCallback, type RefObject } from "react";
import type { Id } from "../../types";
import { boardItemAt } from "./boardItemAt";
import type { LatestProps } from "../boardProps";
import type { Point } from "../view/viewMath";

/**
 * Double-clicks on the board: a card opens, an arrow is selected and gets the label picker. They are
 * taken from the page's own event, so that a slow frame between the two clicks never splits them.
 */
export function useBoardDoubleClick(
  stageRef: RefObject<Konva.Stage | null>,
  spaceRef: RefObject<boolean>,
  latest: LatestProps,
  openLabelPicker: (id: Id, page: Point) => void,
) {
  return useCallback(
    (event: MouseEvent) => {
      const stage = stageRef.current;
      if (!stage || spaceRef.current) return;
      const item = boardItemAt(stage, event);
      if (!item) return;
      if (item.kind === "card") {
        const node = latest.current.nodes.find((candidate) => candidate.id === item.id);
        if (node) latest.current.onOpenNode?.(node);
      } else {
        latest.current.onRelationshipSelect?.(item.id);
        openLabelPicker(item.id, { x: event.clientX, y: event.clientY });
      }
    },
    [latest, openLabelPicker, spaceRef, stageRef],
  );
}
