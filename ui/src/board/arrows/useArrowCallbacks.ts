import { useMemo } from "react";
import type { RelationshipPatch } from "../../stores/relationshipStore";
import type { Id } from "../../types";
import type { LatestProps } from "../boardProps";

/** What the arrows and the selected arrow's handle report to the board, with a lasting identity. */
export function useArrowCallbacks(latest: LatestProps, openRelationshipMenu: (id: Id, event: MouseEvent) => void) {
  return useMemo(
    () => ({
      onSelect: (id: Id) => latest.current.onRelationshipSelect?.(id),
      onContextMenu: (id: Id, event: MouseEvent) => {
        openRelationshipMenu(id, event);
        latest.current.onRelationshipContextMenu?.(id, event);
      },
      onUpdate: (id: Id, patch: RelationshipPatch) => latest.current.onRelationshipUpdate?.(id, patch),
    }),
    [latest, openRelationshipMenu],
  );
}
