import { useCallback, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { Id, Node, Relationship } from "../../types";
import { ArrowCurveCache, arrowUnderPointer, layOutArrows } from "../arrows/arrowLayout";
import { cardIndexOf, cardUnderPointer } from "../cards/cardLayout";
import { boardDetail } from "../view/levelOfDetail";
import type { Point } from "../view/viewMath";

interface LevelOfDetailSources {
  nodes: Node[];
  relationships: Relationship[];
  nodesById: ReadonlyMap<Id, Node>;
  /** the scale the scene is drawn at: the screen's zoom, or an export's effective scale */
  scale: number;
  /** an export is drawing: the pointer's card or arrow is not drawn apart */
  exporting: boolean;
}

interface PointerTargets {
  cardId: Id | null;
  arrowId: Id | null;
}

const NO_TARGETS: PointerTargets = { cardId: null, arrowId: null };

/**
 * The board's level of detail, the spatial indexes of its cards and arrows, and, in plain detail,
 * the card or arrow under the pointer, which is put into the scene on its own so that hover, clicks,
 * drags and context menus reach it as at any other zoom.
 */
export function useLevelOfDetail({ nodes, relationships, nodesById, scale, exporting }: LevelOfDetailSources) {
  const cardIndex = useMemo(() => cardIndexOf(nodes), [nodes]);
  const curves = useRef(new ArrowCurveCache());
  const arrowLayout = useMemo(
    () => layOutArrows(relationships, nodesById, curves.current),
    [relationships, nodesById],
  );
  const detail = boardDetail(scale);
  const [targets, setTargets] = useState<PointerTargets>(NO_TARGETS);
  // the targets last asked for, which the state may not show yet
  const wanted = useRef(targets);
  const latest = useRef({ nodes, cardIndex, arrowLayout, detail, targets });
  latest.current = { nodes, cardIndex, arrowLayout, detail, targets };

  /**
   * Notes the pointer's board point (null: the pointer left). With `now`, the change is in the
   * scene when this returns (before a press reaches it). Returns whether the targets changed.
   */
  const notePointer = useCallback((point: Point | null, now = false): boolean => {
    const current = latest.current;
    let next = NO_TARGETS;
    if (point && current.detail === "plain") {
      const card = cardUnderPointer(current.nodes, current.cardIndex, point);
      const arrow = card ? null : arrowUnderPointer(current.arrowLayout, point);
      next = { cardId: card?.id ?? null, arrowId: arrow?.relationship.id ?? null };
    }
    const same = (a: PointerTargets, b: PointerTargets) => a.cardId === b.cardId && a.arrowId === b.arrowId;
    if (!same(next, wanted.current)) {
      wanted.current = next;
      if (!now) setTargets(next);
    }
    if (!now || same(wanted.current, current.targets)) return false;
    flushSync(() => setTargets(wanted.current));
    return true;
  }, []);

  return {
    detail,
    cardIndex,
    arrowLayout,
    pointerCardId: detail === "plain" && !exporting ? targets.cardId : null,
    pointerArrowId: detail === "plain" && !exporting ? targets.arrowId : null,
    notePointer,
  };
}
