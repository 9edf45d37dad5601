import type { AppOperations } from "../../shared/appOperations";
import type { Relationship } from "../../types";
import { BoardMenu, BoardMenuDivider, BoardMenuItem } from "./BoardMenu";

interface RelationshipContextMenuProps {
  relationship: Relationship;
  x: number;
  y: number;
  operations: AppOperations | null;
  onClose(): void;
}

/** The menu of an arrow: flip between one and two heads, or delete it (neither is recorded for undo). */
export function RelationshipContextMenu({ relationship, x, y, operations, onClose }: RelationshipContextMenuProps) {
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <BoardMenu x={x} y={y} onClose={onClose} label="Relationship actions">
      <BoardMenuItem
        onSelect={choose(() =>
          operations?.onRelationshipUpdate(relationship.id, { bidirectional: !relationship.bidirectional }),
        )}
      >
        {relationship.bidirectional ? "Make unidirectional" : "Make bidirectional"}
      </BoardMenuItem>
      <BoardMenuDivider />
      <BoardMenuItem destructive onSelect={choose(() => operations?.onDeleteRelationship(relationship.id))}>
        Delete Relationship
      </BoardMenuItem>
    </BoardMenu>
  );
}
