import { useCallback, useRef, useState } from "react";
import type { Id, Node } from "../../types";
import type { LatestProps } from "../boardProps";
import type { AnchorName } from "../cards/CardAnchors";
import { DRAG_START_DISTANCE } from "../view/constants";
import { cardAtPoint, edgePoint } from "./edgeGeometry";
import { newRelationshipArgs } from "./relationshipRequest";
import type { Point } from "../view/viewMath";

/** The arrow being drawn from a card's anchor, in board units. */
export interface DrawnArrow {
  start: Point;
  end: Point;
  sourceId: Id;
  anchor: AnchorName;
}

/**
 * Drawing a new arrow from a card's anchor: the pointer is followed on the window from the press; a
 * release over another card asks the root for the arrow, one-way or two-way as `twoWay` says.
 */
export function useArrowDrawing(latest: LatestProps, boardPointOf: (event: MouseEvent) => Point | null, twoWay: boolean) {
  const [drawing, setDrawingState] = useState<DrawnArrow | null>(null);
  const drawingRef = useRef<DrawnArrow | null>(null);
  const setDrawing = (next: DrawnArrow | null) => {
    drawingRef.current = next;
    setDrawingState(next);
  };
  // The card under the pointer while drawing, which the arrow would join.
  const [dropTargetId, setDropTargetId] = useState<Id | null>(null);
  const twoWayRef = useRef(twoWay);
  twoWayRef.current = twoWay;

  const requestRelationship = useCallback(
    (sourceId: Id, targetId: Id) => {
      const { project, nodes, relationships, onRelationshipCreate } = latest.current;
      const args = newRelationshipArgs(project?.id, sourceId, targetId, twoWayRef.current, nodes, relationships);
      if (!args || !onRelationshipCreate) return;
      Promise.resolve(onRelationshipCreate(args)).catch((failure) =>
        console.error("[app] failed to create relationship:", failure),
      );
    },
    [latest],
  );

  const startArrow = useCallback(
    (node: Node, anchor: AnchorName, press: MouseEvent) => {
      let started = false;
      const move = (event: MouseEvent) => {
        if (!started) {
          if (Math.hypot(event.clientX - press.clientX, event.clientY - press.clientY) < DRAG_START_DISTANCE) return;
          started = true;
          const p = boardPointOf(event);
          if (!p) return;
          setDrawing({ start: edgePoint(node, p), end: p, sourceId: node.id, anchor });
          return;
        }
        const current = drawingRef.current;
        const p = boardPointOf(event);
        if (!current || !p) return;
        setDrawing({ ...current, end: p });
        setDropTargetId(cardAtPoint(latest.current.nodes, p, current.sourceId)?.id ?? null);
      };
      const release = (event: MouseEvent) => {
        window.removeEventListener("mousemove", move, true);
        window.removeEventListener("mouseup", release, true);
        if (!started) return;
        const current = drawingRef.current;
        const p = boardPointOf(event);
        const target = current && p ? cardAtPoint(latest.current.nodes, p, current.sourceId) : undefined;
        if (current && target) requestRelationship(current.sourceId, target.id);
        setDrawing(null);
        setDropTargetId(null);
      };
      window.addEventListener("mousemove", move, true);
      window.addEventListener("mouseup", release, true);
    },
    [boardPointOf, latest, requestRelationship],
  );

  return { drawing, dropTargetId, startArrow };
}
