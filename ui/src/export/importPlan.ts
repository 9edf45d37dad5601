// What an import will do, worked out from the package before anything is written: every check that
// can fail is made here, so a damaged package ends the import with nothing on disk.
import type { Relationship } from "../types";
import { commonFolder, isStrictBase64, pathSegments, safeSegments } from "./packagePaths";

export const INVALID_PACKAGE = "Invalid project export";

/** One file entry to restore: its segments below the project folder, and what to write there. */
export interface RestoreEntry {
  segments: string[];
  isDir: boolean;
  /** Standard Base64 of the bytes; the empty string for an empty file. */
  contentBase64: string;
  nodeId: number | null;
}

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
}

/** An arrow of the package; its ends are package node ids. */
export type PackageRelationship = Pick<
  Relationship,
  "type" | "bidirectional" | "controlX" | "controlY" | "startDx" | "startDy" | "endDx" | "endDy"
> & { sourceId: number | null; targetId: number | null };

export interface ImportPlan {
  project: PackageProject;
  entries: RestoreEntry[];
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
  };
}

/** Reads and checks a parsed package; throws "Invalid project export" for one that cannot be restored safely. */
export function planImport(parsed: unknown): ImportPlan {
  if (!isRecord(parsed)) invalid();
  const { project, nodes, relationships, files } = parsed;
  if (project == null || nodes == null || relationships == null || files == null) invalid();
  if (!isRecord(project) || !Array.isArray(nodes) || !Array.isArray(relationships) || !Array.isArray(files)) invalid();

  const fileFields = files.map((entry) => (isRecord(entry) ? entry : invalid()));
  const recorded = fileFields.map((entry) => (typeof entry.path === "string" && entry.path !== "" ? pathSegments(entry.path) : null));
  const common = commonFolder(recorded.filter((segments): segments is string[] => segments !== null));

  const entries = fileFields.map((entry, index): RestoreEntry => {
    const nodeId = typeof entry.nodeId === "number" ? entry.nodeId : null;
    const fromPath = recorded[index];
    const fileName = text(entry.fileName);
    const relative = fromPath
      ? fromPath.slice(common.length).join("/")
      : fileName !== null && fileName !== ""
        ? fileName
        : `file-${String(entry.nodeId)}`;
    const segments = safeSegments(relative) ?? invalid();
    const content = text(entry.contentBase64) ?? "";
    const isDir = entry.isDir === true;
    if (!isDir && !isStrictBase64(content)) invalid();
    return { segments, isDir, contentBase64: content, nodeId };
  });

  return {
    project: readProject(project),
    entries,
    nodes: nodes.map(readNode),
    relationships: relationships.map(readRelationship),
  };
}
