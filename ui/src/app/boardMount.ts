// Where the board comes in. `ui/src/board/Board.tsx` exports `Board`; until that file exists
// the root shows the current project's cards as a plain list instead.
import type { ComponentType, Ref } from "react";
import type { Id, Node, Project, Relationship, Viewport } from "../types";
import type { NewRelationshipArgs, RelationshipPatch } from "../stores/relationshipStore";

export interface Point {
  x: number;
  y: number;
}

/** The operations the board offers to the root through its reference. */
export interface BoardHandle {
  handleExternalDrop(paths: string[], windowPoint: Point): void;
  zoomToFit(): void;
  panToNode(id: Id): void;
  exportCanvas(options: unknown): Promise<unknown>;
}

/** What the root passes to the board. */
export interface BoardInputs {
  project: Project | null;
  isSwitching: boolean;
  viewport: Viewport;
  nodes: Node[];
  relationships: Relationship[];
  selectedNodeIds: Set<Id>;
  selectedRelationshipId: Id | null;
  highlightNodeIds: Set<Id> | null;
  highlightRelationshipIds: Set<Id>;
  searchFocusNodeId: Id | null;
  alignmentGuides: boolean;
  snapToGrid: boolean;
  arrowThickness: number;
  arrowLabelFontSize: number;
  canUndo: boolean;
  canRedo: boolean;
  onViewportChange(viewport: Viewport): void;
  onToggleGrid(): void;
  onDropFiles(paths: string[], point: Point): void;
  onSelectNodes(ids: Id[], additive: boolean): void;
  onDragNodeStart(node: Node): void;
  onDragNodeMove(node: Node, position: Point): void;
  onDragNodeEnd(node: Node, position: Point): void;
  onRenameNode(node: Node, name: string): void;
  onOpenNode(node: Node): void;
  onRevealNode(node: Node): void;
  onDeleteNodes(ids: Id[]): void;
  onUndo(): void;
  onRedo(): void;
  onZoomIn(): void;
  onZoomOut(): void;
  onZoomFit(): void;
  onRelationshipCreate(args: NewRelationshipArgs): Promise<unknown> | void;
  onRelationshipUpdate(id: Id, patch: RelationshipPatch): void;
  onRelationshipSelect(id: Id | null): void;
  onDeleteRelationship(id: Id): void;
}

type BoardModule = { Board?: ComponentType<BoardInputs & { ref?: Ref<BoardHandle> }> };

const modules = import.meta.glob<BoardModule>("../board/Board.tsx", { eager: true });

export const Board = Object.values(modules)[0]?.Board ?? null;
