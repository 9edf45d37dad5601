import { useCallback, useState, type RefObject } from "react";
import type { Id } from "../../types";
import type { LatestProps } from "../boardProps";
import type { LabelPickerState } from "./LabelPicker";
import { useRecentLabels } from "./useRecentLabels";
import type { Point } from "../view/viewMath";

/** The label picker of an arrow: where it is open, and the labels chosen lately. */
export function useLabelPicker(containerRef: RefObject<HTMLDivElement | null>, latest: LatestProps) {
  const [picker, setPicker] = useState<LabelPickerState | null>(null);
  const { labels: recentLabels, addLabel } = useRecentLabels(10);
  // Opens the picker of an arrow at a page point.
  const openLabelPicker = useCallback(
    (id: Id, page: Point) => {
      const box = containerRef.current?.getBoundingClientRect();
      const relationship = latest.current.relationships.find((r) => r.id === id);
      setPicker({
        relationshipId: id,
        x: page.x - (box?.left ?? 0),
        y: page.y - (box?.top ?? 0),
        text: (relationship?.type ?? "").trim(),
      });
    },
    [containerRef, latest],
  );
  const closePicker = useCallback(() => setPicker(null), []);
  const chooseLabel = (label: string) => {
    if (!picker) return;
    latest.current.onRelationshipUpdate?.(picker.relationshipId, { type: label });
    addLabel(label);
  };
  return { picker, recentLabels, openLabelPicker, closePicker, chooseLabel };
}
