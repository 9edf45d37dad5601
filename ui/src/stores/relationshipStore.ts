import { create } from "zustand";
import { invoke } from "../bridge";
import type { Id, Relationship } from "../types";
import { useProjectStore } from "./projectStore";

/** Arguments of `createRelationship`, in snake_case; the offsets default to 0. */
export interface NewRelationshipArgs {
  project_id: Id;
  source_id: Id;
  target_id: Id;
  type: string;
  bidirectional: boolean;
  control_x: number;
  control_y: number;
  start_dx?: number;
  start_dy?: number;
  end_dx?: number;
  end_dy?: number;
  /** Only for an arrow that belongs to a generated view again (an undo, an import); sent only when set. */
  generated_tag?: string | null;
}

export type RelationshipPatch = Partial<
  Pick<Relationship, "type" | "bidirectional" | "controlX" | "controlY" | "startDx" | "startDy" | "endDx" | "endDy">
>;

const PATCH_KEYS = ["type", "bidirectional", "controlX", "controlY", "startDx", "startDy", "endDx", "endDy"] as const;

export interface RelationshipState {
  relationships: Relationship[];
  loadRelationships(projectId: Id): Promise<void>;
  createRelationship(args: NewRelationshipArgs): Promise<Relationship>;
  updateRelationship(id: Id, patch: RelationshipPatch): Promise<void>;
  deleteRelationship(id: Id): Promise<void>;
  appendRelationships(relationships: Relationship[]): void;
  removeRelationshipsByIds(ids: Id[]): void;
}

/** The patch keys that are present, and only those. */
export function presentPatch(patch: RelationshipPatch): RelationshipPatch {
  const present: Record<string, unknown> = {};
  for (const key of PATCH_KEYS) if (patch[key] !== undefined) present[key] = patch[key];
  return present as RelationshipPatch;
}

let loadsStarted = 0;

export const useRelationshipStore = create<RelationshipState>()((set) => ({
  relationships: [],

  async loadRelationships(projectId) {
    const load = ++loadsStarted;
    try {
      const relationships = await invoke<Relationship[]>("list_relationships", { projectId });
      if (load === loadsStarted && useProjectStore.getState().currentProjectId === projectId) {
        set({ relationships });
      }
    } catch (failure) {
      console.error("Failed to load relationships:", failure);
    }
  },

  async createRelationship(args) {
    try {
      const created = await invoke<Relationship>("create_relationship", {
        projectId: args.project_id,
        sourceId: args.source_id,
        targetId: args.target_id,
        type: args.type,
        bidirectional: args.bidirectional,
        controlX: args.control_x,
        controlY: args.control_y,
        startDx: args.start_dx ?? 0,
        startDy: args.start_dy ?? 0,
        endDx: args.end_dx ?? 0,
        endDy: args.end_dy ?? 0,
        ...(args.generated_tag ? { generatedTag: args.generated_tag } : {}),
      });
      // An arrow of a project that is no longer open stays out of the board, as cards do.
      if (useProjectStore.getState().currentProjectId === args.project_id) {
        set((state) => ({ relationships: [...state.relationships, created] }));
      }
      return created;
    } catch (failure) {
      console.error("Failed to create relationship:", failure);
      throw failure;
    }
  },

  async updateRelationship(id, patch) {
    const present = presentPatch(patch);
    set((state) => ({
      relationships: state.relationships.map((r) => (r.id === id ? { ...r, ...present } : r)),
    }));
    try {
      const record = await invoke<Relationship>("update_relationship", { id, ...present });
      set((state) => ({ relationships: state.relationships.map((r) => (r.id === id ? record : r)) }));
    } catch (failure) {
      console.error("Failed to update relationship:", failure);
    }
  },

  async deleteRelationship(id) {
    set((state) => ({ relationships: state.relationships.filter((r) => r.id !== id) }));
    try {
      await invoke<null>("delete_relationship", { id });
    } catch (failure) {
      console.error("Failed to delete relationship:", failure);
    }
  },

  appendRelationships(relationships) {
    set((state) => ({ relationships: [...state.relationships, ...relationships] }));
  },

  removeRelationshipsByIds(ids) {
    if (ids.length === 0) return;
    const gone = new Set(ids);
    set((state) => ({ relationships: state.relationships.filter((r) => !gone.has(r.id)) }));
  },
}));
