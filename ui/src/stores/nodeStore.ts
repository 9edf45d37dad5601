import { create } from "zustand";
import { invoke } from "../bridge";
import type { Id, Node } from "../types";
import { useProjectStore } from "./projectStore";
import { useRelationshipStore } from "./relationshipStore";

export interface NewNodeInput {
  path: string;
  posX: number;
  posY: number;
  displayName?: string | null;
  /** Only for a card that belongs to a generated view again (an undo, an import); sent only when set. */
  generatedTag?: string | null;
}

export interface NodeState {
  nodes: Node[];
  loadNodes(projectId: Id): Promise<void>;
  addNodes(projectId: Id, inputs: NewNodeInput[]): Promise<Node[]>;
  updateNodePosition(id: Id, position: { x: number; y: number }): Promise<void>;
  updateNodePositionLocal(id: Id, position: { x: number; y: number }): void;
  renameNode(id: Id, displayName: string): Promise<Node>;
  deleteNodes(ids: Id[]): Promise<void>;
  appendNodes(nodes: Node[]): void;
  removeNodesByIds(ids: Id[]): void;
  replaceNode(node: Node): void;
  clear(): void;
}

const isCurrentProject = (projectId: Id) => useProjectStore.getState().currentProjectId === projectId;

// Each load is numbered; only the latest, and only while its project is current, fills the list.
let loadsStarted = 0;

export const useNodeStore = create<NodeState>()((set, get) => ({
  nodes: [],

  async loadNodes(projectId) {
    const load = ++loadsStarted;
    const nodes = await invoke<Node[]>("list_nodes", { projectId });
    if (load === loadsStarted && isCurrentProject(projectId)) set({ nodes });
  },

  async addNodes(projectId, inputs) {
    const payload = {
      projectId,
      nodes: inputs.map((input) => ({
        path: input.path,
        posX: input.posX,
        posY: input.posY,
        displayName: input.displayName ?? null,
        ...(input.generatedTag ? { generatedTag: input.generatedTag } : {}),
      })),
    };
    console.debug("[nodes] addNodes payload", payload);
    let added: Node[];
    try {
      added = await invoke<Node[]>("add_nodes", { payload });
    } catch (failure) {
      console.error("[nodes] addNodes failed", failure);
      throw failure;
    }
    // Cards of a project that is no longer open stay out of the board.
    if (isCurrentProject(projectId)) set((state) => ({ nodes: [...state.nodes, ...added] }));
    return added;
  },

  async updateNodePosition(id, position) {
    get().updateNodePositionLocal(id, position);
    await invoke<null>("update_node_position", { id, x: position.x, y: position.y });
  },

  updateNodePositionLocal(id, position) {
    const now = Date.now();
    set((state) => ({
      nodes: state.nodes.map((node) =>
        node.id === id ? { ...node, posX: position.x, posY: position.y, updatedAt: now } : node,
      ),
    }));
  },

  async renameNode(id, displayName) {
    const record = await invoke<Node>("rename_node", { id, displayName });
    get().replaceNode(record);
    return record;
  },

  async deleteNodes(ids) {
    console.log("[store] deleteNodes", ids);
    const outcomes = await Promise.allSettled(ids.map((id) => invoke<null>("delete_node", { id })));
    // Cards whose deletion went through leave the board even when another one failed.
    const deleted = ids.filter((_, index) => outcomes[index].status === "fulfilled");
    const gone = new Set(deleted);
    if (gone.size > 0) {
      get().removeNodesByIds(deleted);
      const relationships = useRelationshipStore.getState();
      relationships.removeRelationshipsByIds(
        relationships.relationships
          .filter((relationship) => gone.has(relationship.sourceId) || gone.has(relationship.targetId))
          .map((relationship) => relationship.id),
      );
    }
    const failed = outcomes.find((outcome) => outcome.status === "rejected");
    if (failed) throw (failed as PromiseRejectedResult).reason;
    console.log("[store] deleted from backend");
  },

  appendNodes(nodes) {
    set((state) => ({ nodes: [...state.nodes, ...nodes] }));
  },

  removeNodesByIds(ids) {
    if (ids.length === 0) return;
    const gone = new Set(ids);
    set((state) => ({ nodes: state.nodes.filter((node) => !gone.has(node.id)) }));
  },

  replaceNode(record) {
    set((state) => ({ nodes: state.nodes.map((node) => (node.id === record.id ? record : node)) }));
  },

  clear() {
    set({ nodes: [] });
  },
}));
