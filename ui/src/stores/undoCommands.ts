import { invoke } from "../bridge";
import type { Id, Node, Relationship } from "../types";
import { useNodeStore, type NewNodeInput } from "./nodeStore";
import { useRelationshipStore, type NewRelationshipArgs } from "./relationshipStore";
import { nodeIds, relationshipIds } from "./undoIds";

export interface UndoCommand {
  readonly description: string;
  undo(): Promise<void>;
  redo(): Promise<void>;
}

export interface PositionEntry {
  id: Id;
  x: number;
  y: number;
}

const nodes = () => useNodeStore.getState();

/**
 * The arguments that draw a deleted arrow again between the given cards; an arrow of a generated view
 * belongs to its view again, so that regrowing or clearing the view takes it along.
 */
function argsToRecreate(projectId: Id, r: Relationship, sourceId: Id, targetId: Id): NewRelationshipArgs {
  return {
    ...(r.generatedTag ? { generated_tag: r.generatedTag } : {}),
    project_id: projectId,
    source_id: sourceId,
    target_id: targetId,
    type: r.type || "",
    bidirectional: r.bidirectional,
    control_x: r.controlX,
    control_y: r.controlY,
    start_dx: r.startDx,
    start_dy: r.startDy,
    end_dx: r.endDx,
    end_dy: r.endDy,
  };
}
const relationships = () => useRelationshipStore.getState();

export class NodesAddedCommand implements UndoCommand {
  readonly description = "Nodes added";
  private ids: Id[];

  constructor(
    readonly projectId: Id,
    ids: Id[],
    readonly inputs: { path: string; posX: number; posY: number }[],
  ) {
    this.ids = [...ids];
  }

  private currentIds() {
    return this.ids.map((id) => nodeIds.current(id));
  }

  async undo() {
    await nodes().deleteNodes(this.currentIds());
  }

  async redo() {
    const added = await nodes().addNodes(this.projectId, this.inputs);
    const previous = this.currentIds();
    this.ids = added.map((node) => node.id);
    previous.forEach((id, i) => {
      if (this.ids[i] !== undefined) nodeIds.record(id, this.ids[i]);
    });
  }
}

export class NodesDeletedCommand implements UndoCommand {
  readonly description = "Nodes deleted";
  private reAddedIds: Id[] = [];

  constructor(
    readonly projectId: Id,
    readonly deletedNodes: Node[],
    readonly deletedRelationships: Relationship[],
  ) {}

  private currentIds() {
    return this.reAddedIds.map((id) => nodeIds.current(id));
  }

  async undo() {
    const inputs: NewNodeInput[] = this.deletedNodes.map((node) => {
      const input: NewNodeInput = { path: node.filePath, posX: node.posX, posY: node.posY };
      if (node.displayName) input.displayName = node.displayName;
      // A card of a generated view returns to its view: regrowing replaces it and clearing removes it.
      if (node.generatedTag) input.generatedTag = node.generatedTag;
      return input;
    });
    const added = await nodes().addNodes(this.projectId, inputs);
    // The native side answers in request order: pair by position.
    const newIdOf = new Map<Id, Id>();
    this.deletedNodes.forEach((node, i) => {
      const fresh = added[i];
      if (!fresh) return;
      newIdOf.set(node.id, fresh.id);
      nodeIds.record(nodeIds.current(node.id), fresh.id);
    });
    this.reAddedIds = added.map((node) => node.id);

    for (const node of this.deletedNodes) {
      const freshId = newIdOf.get(node.id);
      if (freshId === undefined || (node.notes == null && node.tags == null)) continue;
      try {
        const record = await invoke<Node>("update_node_notes_tags", {
          id: freshId,
          notes: node.notes,
          tags: node.tags,
        });
        nodes().replaceNode(record);
      } catch (failure) {
        console.error("[undo] notes and tags not restored", failure);
      }
    }

    for (const r of this.deletedRelationships) {
      const created = await relationships().createRelationship(
        argsToRecreate(
          this.projectId,
          r,
          newIdOf.get(r.sourceId) ?? nodeIds.current(r.sourceId),
          newIdOf.get(r.targetId) ?? nodeIds.current(r.targetId),
        ),
      );
      relationshipIds.record(relationshipIds.current(r.id), created.id);
    }
  }

  async redo() {
    const ids = this.currentIds();
    if (ids.length > 0) await nodes().deleteNodes(ids);
  }
}

export class NodesMovedCommand implements UndoCommand {
  readonly description = "Nodes moved";

  constructor(
    readonly starts: PositionEntry[],
    readonly ends: PositionEntry[],
  ) {}

  private async moveTo(entries: PositionEntry[]) {
    for (const entry of entries) {
      await nodes().updateNodePosition(nodeIds.current(entry.id), { x: entry.x, y: entry.y });
    }
  }

  undo() {
    return this.moveTo(this.starts);
  }

  redo() {
    return this.moveTo(this.ends);
  }
}

export class NodeRenamedCommand implements UndoCommand {
  readonly description = "Node renamed";

  constructor(
    readonly nodeId: Id,
    readonly oldName: string,
    readonly newName: string,
  ) {}

  async undo() {
    await nodes().renameNode(nodeIds.current(this.nodeId), this.oldName);
  }

  async redo() {
    await nodes().renameNode(nodeIds.current(this.nodeId), this.newName);
  }
}

export class RelationshipCreatedCommand implements UndoCommand {
  readonly description = "Relationship created";

  constructor(
    readonly args: NewRelationshipArgs,
    private relationshipId: Id,
  ) {}

  async undo() {
    await relationships().deleteRelationship(relationshipIds.current(this.relationshipId));
  }

  async redo() {
    const created = await relationships().createRelationship({
      ...this.args,
      source_id: nodeIds.current(this.args.source_id),
      target_id: nodeIds.current(this.args.target_id),
    });
    relationshipIds.record(relationshipIds.current(this.relationshipId), created.id);
    this.relationshipId = created.id;
  }
}

export class RelationshipDeletedCommand implements UndoCommand {
  readonly description = "Relationship deleted";
  private relationshipId: Id;

  constructor(
    readonly projectId: Id,
    readonly record: Relationship,
  ) {
    this.relationshipId = record.id;
  }

  async undo() {
    const r = this.record;
    const created = await relationships().createRelationship(
      argsToRecreate(this.projectId, r, nodeIds.current(r.sourceId), nodeIds.current(r.targetId)),
    );
    relationshipIds.record(relationshipIds.current(this.relationshipId), created.id);
    this.relationshipId = created.id;
  }

  async redo() {
    await relationships().deleteRelationship(relationshipIds.current(this.relationshipId));
  }
}
