import { useMemo, useState } from "react";
import type { Id, Node } from "../../types";
import { findAlignmentGuide, type AlignmentGuide } from "./alignmentGuides";
import type { LatestProps } from "../boardProps";
import type { AnchorName } from "../cards/CardAnchors";
import type { Point } from "../view/viewMath";

/**
 * What the cards report to the board: selection, their context menu, drags with the alignment guide
 * they line up on, and presses on their anchors. The callbacks keep their identity for the life of
 * the board, so that the cards are not rendered again for a new set of handlers.
 */
export function useCardGestures(
  latest: LatestProps,
  openNodeMenu: (node: Node, event: MouseEvent) => void,
  startArrow: (node: Node, anchor: AnchorName, press: MouseEvent) => void,
) {
  const [guide, setGuide] = useState<AlignmentGuide | null>(null);
  const callbacks = useMemo(
    () => ({
      onSelect: (ids: Id[], additive: boolean) => latest.current.onSelectNodes?.(ids, additive),
      onContextMenu: (node: Node, event: MouseEvent) => {
        openNodeMenu(node, event);
        latest.current.onNodeContextMenu?.(node, event);
      },
      onDragStart: (node: Node) => latest.current.onDragNodeStart?.(node),
      onDragMove: (node: Node, position: Point) => {
        if (latest.current.alignmentGuides) {
          setGuide(findAlignmentGuide(node.id, position, latest.current.nodes));
        }
        latest.current.onDragNodeMove?.(node, position);
      },
      onDragEnd: (node: Node, position: Point) => {
        setGuide(null);
        latest.current.onDragNodeEnd?.(node, position);
      },
      onAnchorPress: startArrow,
    }),
    [latest, openNodeMenu, startArrow],
  );
  return { guide, callbacks };
}
