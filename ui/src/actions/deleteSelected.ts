// Removing what is selected: the cards (after the "Remove nodes" confirmation), or else the
// selected arrow, which can be undone.
import type { AppOperations } from "../shared/appOperations";
import { useRelationshipStore } from "../stores/relationshipStore";
import { RelationshipDeletedCommand } from "../stores/undoCommands";
import { useUndoStore } from "../stores/undoStore";
import type { Id } from "../types";
import { defineAction } from "./action";

async function deleteArrow(operations: AppOperations, projectId: Id, arrowId: Id) {
  const record = useRelationshipStore.getState().relationships.find((arrow) => arrow.id === arrowId);
  if (!record) return;
  operations.onRelationshipSelect(null);
  await useRelationshipStore.getState().deleteRelationship(arrowId);
  // A deletion that ends after another project became current stays out of that project's history.
  if (operations.getCurrentProjectId() !== projectId) return;
  useUndoStore.getState().push(new RelationshipDeletedCommand(projectId, record));
}

export const deleteSelected = defineAction({
  id: "deleteSelected",
  label: "Delete Selected",
  keys: ["Backspace"],
  run(operations) {
    const cards = operations.getSelectedNodeIds();
    if (cards.size > 0) {
      operations.onDeleteNodes([...cards]);
      return;
    }
    const arrowId = operations.getSelectedRelationshipId();
    const projectId = operations.getCurrentProjectId();
    if (arrowId == null || projectId == null) return;
    deleteArrow(operations, projectId, arrowId).catch((failure) =>
      console.error("[canvas] delete relationship failed", failure),
    );
  },
});
