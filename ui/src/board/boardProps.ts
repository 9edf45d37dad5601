import type { CanvasExportOptions, CanvasImage } from "../export/exportOptions";
import type { BandReceiver } from "../export/stageImage";
import type { NewRelationshipArgs, RelationshipPatch } from "../stores/relationshipStore";
import type { Id, Node, Project, Relationship, Viewport } from "../types";
import type { Point } from "./view/viewMath";

/** What the root may ask of the board. */
export interface BoardHandle {
  handleExternalDrop(paths: string[], windowPoint: Point): void;
  zoomToFit(): void;
  panToNode(id: Id): void;
  /**
   * Renders the whole board into an image, band by band into `receive`; fails with "Stage not ready"
   * before the stage exists.
   */
  exportCanvas(options: CanvasExportOptions, receive: BandReceiver): Promise<CanvasImage>;
}

export interface BoardProps {
  project?: Project | null;
  isSwitching?: boolean;
  viewport: Viewport;
  nodes: Node[];
  relationships: Relationship[];
  selectedNodeIds: ReadonlySet<Id>;
  selectedRelationshipId?: Id | null;
  highlightNodeIds?: ReadonlySet<Id> | null;
  highlightRelationshipIds?: ReadonlySet<Id>;
  searchFocusNodeId?: Id | null;
  criticalScores?: ReadonlyMap<Id, number> | null;
  criticalColour?: (score: number) => string;
  privilegeMatches?: ReadonlyMap<Id, boolean> | null;
  alignmentGuides?: boolean;
  snapToGrid?: boolean;
  arrowThickness?: number;
  arrowLabelFontSize?: number;
  /** `moving`: a step of a gesture that goes on; the view it rests at is reported again without it */
  onViewportChange?(viewport: Viewport, moving?: boolean): void;
  onToggleGrid?(): void;
  onDropFiles?(paths: string[], point: Point): void;
  onSelectNodes?(ids: Id[], additive: boolean): void;
  onDragNodeStart?(node: Node): void;
  onDragNodeMove?(node: Node, position: Point): void;
  onDragNodeEnd?(node: Node, position: Point): void;
  onOpenNode?(node: Node): void;
  onNodeContextMenu?(node: Node, event: MouseEvent): void;
  /** a new arrow passed the duplicate rule; the root creates it and records it for undo */
  onRelationshipCreate?(args: NewRelationshipArgs): Promise<unknown> | void;
  onRelationshipUpdate?(id: Id, patch: RelationshipPatch): void;
  onRelationshipSelect?(id: Id | null): void;
  onRelationshipContextMenu?(id: Id, event: MouseEvent): void;
}

/** The board's props of the latest rendering, read by handlers that outlive it. */
export interface LatestProps {
  readonly current: BoardProps;
}
