// The records of a package that the host checked: the project, its cards and arrows as the import
// re-creates them. The files themselves are checked and restored by the host.
import type { Relationship } from "../types";

export const INVALID_PACKAGE = "Invalid project export";

export interface PackageProject {
  name: unknown;
  description: string | null;
  notes: string | null;
  zoom: number | null;
  pan: { x: number; y: number } | null;
  gridVisible: boolean;
}

export interface PackageNode {
  id: number | null;
  posX: number;
  posY: number;
  displayName: string | null;
  notes: string | null | undefined;
  tags: string | null | undefined;
  /** Where the card's file was when the package was made, and its name: what names the card to the user. */
  fileName: string | null;
  filePath: string | null;
  /** The generated view the card belonged to, as the tag named it in the exporting project. */
  generatedTag: string | null;
}

/** An arrow of the package; its ends are package node ids. */
export type PackageRelationship = Pick<
  Relationship,
  "type" | "bidirectional" | "controlX" | "controlY" | "startDx" | "startDy" | "endDx" | "endDy"
> & { sourceId: number | null; targetId: number | null; generatedTag: string | null };

export interface ImportPlan {
  project: PackageProject;
  nodes: PackageNode[];
  relationships: PackageRelationship[];
}

type Fields = Record<string, unknown>;

const isRecord = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const number = (value: unknown, fallback: number): number => (typeof value === "number" ? value : fallback);
/** Present (a string or null) or absent: an absent value is left out of the update. */
const presentText = (fields: Fields, key: string): string | null | undefined =>
  fields[key] === undefined ? undefined : text(fields[key]);

function invalid(): never {
  throw new Error(INVALID_PACKAGE);
}

function readProject(fields: Fields): PackageProject {
  const pan = isRecord(fields.pan) ? { x: number(fields.pan.x, 0), y: number(fields.pan.y, 0) } : null;
  return {
    name: fields.name,
    description: text(fields.description),
    notes: text(fields.notes),
    zoom: typeof fields.zoom === "number" ? fields.zoom : null,
    pan,
    gridVisible: typeof fields.gridVisible === "boolean" ? fields.gridVisible : true,
  };
}

function readNode(value: unknown): PackageNode {
  if (!isRecord(value)) invalid();
  return {
    id: typeof value.id === "number" ? value.id : null,
    posX: number(value.posX, 0),
    posY: number(value.posY, 0),
    displayName: text(value.displayName),
    notes: presentText(value, "notes"),
    tags: presentText(value, "tags"),
    fileName: text(value.fileName),
    filePath: text(value.filePath),
    generatedTag: text(value.generatedTag),
  };
}

function readRelationship(value: unknown): PackageRelationship {
  if (!isRecord(value)) invalid();
  return {
    sourceId: typeof value.sourceId === "number" ? value.sourceId : null,
    targetId: typeof value.targetId === "number" ? value.targetId : null,
    type: text(value.type) ?? "",
    bidirectional: value.bidirectional === true,
    controlX: number(value.controlX, 0),
    controlY: number(value.controlY, 0),
    startDx: number(value.startDx, 0),
    startDy: number(value.startDy, 0),
    endDx: number(value.endDx, 0),
    endDy: number(value.endDy, 0),
    generatedTag: text(value.generatedTag),
  };
}

/** Reads the records of a checked package; throws "Invalid project export" for records of the wrong shape. */
export function planImport(records: { project: unknown; nodes: unknown; relationships: unknown }): ImportPlan {
  const { project, nodes, relationships } = records;
  if (!isRecord(project) || !Array.isArray(nodes) || !Array.isArray(relationships)) invalid();
  return {
    project: readProject(project),
    nodes: nodes.map(readNode),
    relationships: relationships.map(readRelationship),
  };
}
