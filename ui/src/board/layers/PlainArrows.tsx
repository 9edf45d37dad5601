import { memo, useMemo } from "react";
import { Shape } from "react-konva";
import type { Id } from "../../types";
import type { PlacedArrow } from "../arrows/arrowLayout";
import { drawPlainArrows, plainArrowLook, plainArrowsBox, runsOf } from "./plainScene";

interface PlainArrowsProps {
  arrows: readonly PlacedArrow[];
  selectedId?: Id | null;
  highlightIds?: ReadonlySet<Id> | null;
  highlightRelationshipIds?: ReadonlySet<Id>;
  thickness: number;
}

/**
 * Arrows between cards too small to read, drawn as one shape of bare curves in the arrows' colours
 * and widths, without heads or labels. The shape takes no pointer; the board puts the arrow under
 * the pointer into the scene as an arrow of its own.
 */
export const PlainArrows = memo(function PlainArrows(props: PlainArrowsProps) {
  const { arrows, selectedId, highlightIds, highlightRelationshipIds, thickness } = props;
  const runs = useMemo(
    () =>
      runsOf(arrows, ({ relationship: r }) =>
        plainArrowLook(
          thickness,
          r.id === selectedId || (highlightRelationshipIds?.has(r.id) ?? false),
          highlightIds != null && !highlightIds.has(r.sourceId) && !highlightIds.has(r.targetId),
        ),
      ).map((run) => ({ look: run.look, items: run.items.map((arrow) => arrow.curve) })),
    [arrows, selectedId, highlightIds, highlightRelationshipIds, thickness],
  );
  const box = useMemo(() => plainArrowsBox(runs), [runs]);
  return (
    <Shape
      name="plain-arrows"
      listening={false}
      perfectDrawEnabled={false}
      selfRectFunc={() => box}
      sceneFunc={(context) => drawPlainArrows(context._context, runs)}
    />
  );
});
