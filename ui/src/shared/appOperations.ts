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
  /** Makes `ids` the selection and leaves the inspector's relationship highlight as it is. */
  selectNodesKeepingHighlight(ids: Id[]): void;
  /** Inspector highlight off, no card and no arrow selected. */
  clearSelection(): void;
  onOpenNode(node: Node): void;
  onRevealNode(node: Node): void;
  /** Answers whether the card was renamed (a failure is shown to the user). */
  onRenameNode(node: Node, name: string): Promise<boolean>;
  /** Asks "Remove nodes" for the selection when `ids` is not empty. */
  onDeleteNodes(ids: Id[]): void;
  onRelationshipUpdate(id: Id, patch: RelationshipPatch): void;
  onDeleteRelationship(id: Id): void;
  onUndo(): void;
  onRedo(): void;
  /** Selects an arrow, or none. */
  onRelationshipSelect(id: Id | null): void;
  toggleSnapToGrid(): void;
  toggleAlignmentGuides(): void;
  /** Opens the "Keyboard Shortcuts" dialog. */
  showShortcuts(): void;

  // The root's state as it is at the moment of the call, for the actions' tests and checks.
  getCurrentProjectId(): Id | null;
  getSelectedNodeIds(): ReadonlySet<Id>;
  getSelectedRelationshipId(): Id | null;
  isSnapToGrid(): boolean;
  isAlignmentGuides(): boolean;
  isGridVisible(): boolean;

  // Operations that features supply through their own root hooks. The menus, keys and panels reach
  // them through the action registry; one that is absent does nothing.
  /** Opens the export dialog for a board image or the PDF report. */
  openExport?(kind: ExportKind): void;
  /** Opens the "Export Project" dialog. */
  openExportProject?(): void;
  /** Starts a package import unless one is running. */
  importProject?(): void;
  /** Opens the "Preferences" dialog. */
  openPreferences?(): void;
  /** Opens the "Search Help" dialog. */
  showSearchHelp?(): void;
  /** Ends the board search and puts the filters back to their defaults. */
  clearSearch?(): void;
  /** Flip the current project's Critical Path and Privilege Shield switches. */
  toggleCritical?(): void;
  togglePrivilege?(): void;
  /** The generated views of a folder card. */
  openTimelineDialog?(folder: Node): void;
  openTreeDialog?(folder: Node): void;
  clearTimelineView?(folder: Node): void;
  clearTreeView?(folder: Node): void;
  clearAutoView?(folder: Node): void;
}

/** What the export dialog makes: a board image in one of three forms, or the PDF report. */
export type ExportKind = "png" | "svg" | "pdf" | "pdf-report";

export const AppOperationsContext = createContext<AppOperations | null>(null);

export function useAppOperations(): AppOperations {
  const operations = useContext(AppOperationsContext);
  if (!operations) throw new Error("useAppOperations outside the application root");
  return operations;
}
