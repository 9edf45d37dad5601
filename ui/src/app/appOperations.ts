// The root's operations, shared with the panels, menus and keys that run them.
import { createContext, useContext } from "react";
import type { RelationshipPatch } from "../stores/relationshipStore";
import type { Id, Node } from "../types";

export interface AppOperations {
  openCreateProject(): void;
  toggleSidebar(): void;
  toggleInspector(): void;
  onToggleGrid(): void;
  onZoomIn(): void;
  onZoomOut(): void;
  onZoomFit(): void;
  onSelectNodes(ids: Id[], additive: boolean): void;
  /** Inspector highlight off, no card and no arrow selected. */
  clearSelection(): void;
  onOpenNode(node: Node): void;
  onRevealNode(node: Node): void;
  onRenameNode(node: Node, name: string): void;
  /** Asks "Remove nodes" for the selection when `ids` is not empty. */
  onDeleteNodes(ids: Id[]): void;
  onRelationshipUpdate(id: Id, patch: RelationshipPatch): void;
  onDeleteRelationship(id: Id): void;
  onUndo(): void;
  onRedo(): void;
}

export const AppOperationsContext = createContext<AppOperations | null>(null);

export function useAppOperations(): AppOperations {
  const operations = useContext(AppOperationsContext);
  if (!operations) throw new Error("useAppOperations outside the application root");
  return operations;
}
