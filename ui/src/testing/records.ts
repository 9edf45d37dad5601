// Small record builders for tests.
import type { Node, Project, Relationship } from "../types";

export function aProject(id: number, fields: Partial<Project> = {}): Project {
  return {
    id,
    name: `Project ${id}`,
    description: null,
    notes: null,
    createdAt: 1000 + id,
    updatedAt: 1000 + id,
    zoom: 0.7,
    pan: { x: 0, y: 0 },
    gridVisible: true,
    ...fields,
  };
}

export function aNode(id: number, projectId: number, fields: Partial<Node> = {}): Node {
  return {
    id,
    projectId,
    displayName: null,
    fileName: `file${id}.txt`,
    filePath: `/home/user/file${id}.txt`,
    fileType: "TXT",
    fileSize: 10,
    modifiedAt: 1,
    parentFolder: "user",
    bookmark: null,
    notes: null,
    tags: null,
    generatedTag: null,
    posX: 0,
    posY: 0,
    rotation: 0,
    createdAt: 1,
    updatedAt: 1,
    missing: false,
    ...fields,
  };
}

export function aRelationship(
  id: number,
  sourceId: number,
  targetId: number,
  projectId = 1,
  fields: Partial<Relationship> = {},
): Relationship {
  return {
    id,
    projectId,
    sourceId,
    targetId,
    type: "",
    bidirectional: false,
    controlX: 0,
    controlY: 0,
    startDx: 0,
    startDy: 0,
    endDx: 0,
    endDy: 0,
    generatedTag: null,
    createdAt: 1,
    updatedAt: 1,
    ...fields,
  };
}

/** A promise with its settling operations, to answer a fake command later. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
