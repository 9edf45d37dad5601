import { type RefObject, useCallback, useMemo, useState } from "react";
import type { Id, Node } from "../../types";
import { type BoardMenuState, MENU_OFFSET } from "./boardMenuState";

/** The card whose name is being edited over the board, and the text the box opened with. */
export interface RenameState {
  nodeId: Id;
  text: string;
}

/**
 * Transient state of the controls over the board: the open context menu, the rename box and the
 * direction given to arrows drawn next.
 */
export function useBoardPageControls(container: RefObject<HTMLDivElement | null>) {
  const [menu, setMenu] = useState<BoardMenuState | null>(null);
  const [renaming, setRenaming] = useState<RenameState | null>(null);
  const [twoWay, setTwoWay] = useState(false);

  const pointerInContainer = useCallback(
    (event: MouseEvent) => {
      const box = container.current?.getBoundingClientRect();
      return { x: event.clientX - (box?.left ?? 0) + MENU_OFFSET, y: event.clientY - (box?.top ?? 0) + MENU_OFFSET };
    },
    [container],
  );

  const openNodeMenu = useCallback(
    (node: Node, event: MouseEvent) => setMenu({ kind: "node", node, ...pointerInContainer(event) }),
    [pointerInContainer],
  );
  const openRelationshipMenu = useCallback(
    (relationshipId: Id, event: MouseEvent) =>
      setMenu({ kind: "relationship", relationshipId, ...pointerInContainer(event) }),
    [pointerInContainer],
  );
  const closeMenu = useCallback(() => setMenu(null), []);
  const startRename = useCallback(
    (node: Node) => setRenaming({ nodeId: node.id, text: node.displayName || node.fileName }),
    [],
  );
  const endRename = useCallback(() => setRenaming(null), []);

  return useMemo(
    () => ({
      menu,
      renaming,
      twoWay,
      setTwoWay,
      openNodeMenu,
      openRelationshipMenu,
      closeMenu,
      startRename,
      endRename,
    }),
    [menu, renaming, twoWay, openNodeMenu, openRelationshipMenu, closeMenu, startRename, endRename],
  );
}

export type BoardPageControlsState = ReturnType<typeof useBoardPageControls>;
