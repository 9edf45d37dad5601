// Records exchanged with the native side, in their JSON form.

export type Id = number;

export interface PanPoint {
  x: number;
  y: number;
}

export interface Project {
  id: Id;
  name: string;
  description: string | null;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
  zoom: number;
  pan: PanPoint;
  gridVisible: boolean;
}

export interface Node {
  id: Id;
  projectId: Id;
  displayName: string | null;
  fileName: string;
  filePath: string;
  fileType: string | null;
  fileSize: number | null;
  modifiedAt: number | null;
  parentFolder: string | null;
  bookmark: number[] | null;
  notes: string | null;
  tags: string | null;
  generatedTag: string | null;
  posX: number;
  posY: number;
  rotation: number;
  createdAt: number;
  updatedAt: number;
  missing: boolean;
}

export interface Relationship {
  id: Id;
  projectId: Id;
  sourceId: Id;
  targetId: Id;
  type: string;
  bidirectional: boolean;
  controlX: number;
  controlY: number;
  startDx: number;
  startDy: number;
  endDx: number;
  endDy: number;
  generatedTag: string | null;
  createdAt: number;
  updatedAt: number;
}

export interface GeneratedView {
  nodes: Node[];
  relationships: Relationship[];
  tag: string;
  removedNodeIds: Id[];
  removedRelationshipIds: Id[];
  /** Entries of the folder left out because their names are not valid text, bad bytes shown as "�". */
  skippedPaths?: string[];
}

export interface ClearedView {
  tag: string;
  removedNodeIds: Id[];
  removedRelationshipIds: Id[];
}

/** The live view of the board: zoom, where the board's origin lies in pixels, grid shown. */
export interface Viewport {
  zoom: number;
  pan: PanPoint;
  gridVisible: boolean;
}

export const DEFAULT_VIEWPORT: Viewport = { zoom: 0.7, pan: { x: 0, y: 0 }, gridVisible: true };

/** Payload of "app://file-drop" and "app://file-drop-hover": position in physical pixels. */
export interface FileDropPayload {
  paths: string[];
  position?: { x: number; y: number };
  /** Dropped paths left out because their names are not valid text, shown with the bad bytes replaced. */
  skippedPaths?: string[];
}
