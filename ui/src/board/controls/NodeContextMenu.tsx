import type { AppOperations } from "../../shared/appOperations";
import type { Node } from "../../types";
import { BoardMenu, BoardMenuDivider, BoardMenuItem } from "./BoardMenu";

interface NodeContextMenuProps {
  node: Node;
  x: number;
  y: number;
  operations: AppOperations | null;
  /** Opens the inline rename box over the card. */
  onRename(node: Node): void;
  onClose(): void;
}

/** The menu of a card; a folder card also offers its generated views. */
export function NodeContextMenu({ node, x, y, operations, onRename, onClose }: NodeContextMenuProps) {
  const folder = node.fileType === "FOLDER";
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <BoardMenu x={x} y={y} onClose={onClose} label="Card actions">
      <BoardMenuItem onSelect={choose(() => operations?.onOpenNode(node))}>Open</BoardMenuItem>
      <BoardMenuItem onSelect={choose(() => operations?.onRevealNode(node))}>Show in File Manager</BoardMenuItem>
      <BoardMenuItem onSelect={choose(() => onRename(node))}>Rename</BoardMenuItem>
      {folder && (
        <>
          <BoardMenuItem onSelect={choose(() => operations?.openTimelineDialog?.(node))}>
            Generate timeline view
          </BoardMenuItem>
          <BoardMenuItem onSelect={choose(() => operations?.openTreeDialog?.(node))}>Generate tree view</BoardMenuItem>
          <BoardMenuDivider />
          <BoardMenuItem onSelect={choose(() => operations?.clearTimelineView?.(node))}>Clear timeline view</BoardMenuItem>
          <BoardMenuItem onSelect={choose(() => operations?.clearTreeView?.(node))}>Clear tree view</BoardMenuItem>
          <BoardMenuDivider />
          <BoardMenuItem onSelect={choose(() => operations?.clearAutoView?.(node))}>Clear auto view</BoardMenuItem>
        </>
      )}
      <BoardMenuDivider />
      <BoardMenuItem
        destructive
        onSelect={choose(() => {
          // The confirmation removes the selection, which becomes this card alone.
          operations?.onSelectNodes([node.id], false);
          operations?.onDeleteNodes([node.id]);
        })}
      >
        Remove from project
      </BoardMenuItem>
    </BoardMenu>
  );
}
