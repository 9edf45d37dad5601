import type { Id, Node, Relationship } from "../types";
import { allOrNothing } from "./allOrNothing";
import { argsToRecreate, deleteCards, restoreCards } from "./cardRestore";
import { useNodeStore } from "./nodeStore";
import { useRelationshipStore, type NewRelationshipArgs } from "./relationshipStore";
import { nodeIds, relationshipIds } from "./undoIds";

export interface UndoCommand {
  readonly description: string;
  undo(): Promise<void>;
  redo(): Promise<void>;
  /**
   * Whether the entry names a card or an arrow of a view that was regrown or cleared since: undone
   * or redone, it would bring back a card the view holds anew or reach one that is gone.
   */
  refersTo(view: ReplacedView): boolean;
}

export interface PositionEntry {
  id: Id;
  x: number;
  y: number;
}

const nodes = () => useNodeStore.getState();
const relationships = () => useRelationshipStore.getState();

/** What a Regrow or a Clear of generated views took off the board. */
export interface ReplacedView {
  /** the views' tags */
  tags: ReadonlySet<string>;
  nodeIds: ReadonlySet<Id>;
  relationshipIds: ReadonlySet<Id>;
}

const removedCard = (view: ReplacedView, id: Id) => view.nodeIds.has(nodeIds.current(id));
const ofView = (view: ReplacedView, tag: string | null | undefined) => tag != null && view.tags.has(tag);

/** Whether an arrow of the history was one of the view's, or ends at a card the view took away. */
const arrowOfView = (view: ReplacedView, r: Relationship) =>
  ofView(view, r.generatedTag) || removedCard(view, r.sourceId) || removedCard(view, r.targetId);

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
    await deleteCards(this.projectId, this.currentIds());
  }

  async redo() {
    const added = await nodes().addNodes(this.projectId, this.inputs);
    const previous = this.currentIds();
    this.ids = added.map((node) => node.id);
    previous.forEach((id, i) => {
      if (this.ids[i] !== undefined) nodeIds.record(id, this.ids[i]);
    });
  }

  refersTo(view: ReplacedView) {
    return this.ids.some((id) => removedCard(view, id));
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
    const added = await restoreCards(this.projectId, this.deletedNodes, this.deletedRelationships);
    this.reAddedIds = added.map((node) => node.id);
  }

  async redo() {
    const ids = this.currentIds();
    if (ids.length > 0) await deleteCards(this.projectId, ids);
  }

  refersTo(view: ReplacedView) {
    return (
      this.deletedNodes.some((node) => ofView(view, node.generatedTag) || removedCard(view, node.id)) ||
      this.reAddedIds.some((id) => removedCard(view, id)) ||
      this.deletedRelationships.some((r) => arrowOfView(view, r))
    );
  }
}

export class NodesMovedCommand implements UndoCommand {
  readonly description = "Nodes moved";

  constructor(
    readonly starts: PositionEntry[],
    readonly ends: PositionEntry[],
  ) {}

  private moveTo(entries: PositionEntry[]) {
    return allOrNothing(async (done) => {
      for (const entry of entries) {
        const id = nodeIds.current(entry.id);
        const before = nodes().nodes.find((node) => node.id === id);
        // Registered first: a move whose call fails has already moved the card on the board.
        if (before) done(() => nodes().updateNodePosition(id, { x: before.posX, y: before.posY }));
        await nodes().updateNodePosition(id, { x: entry.x, y: entry.y });
      }
    });
  }

  undo() {
    return this.moveTo(this.starts);
  }

  redo() {
    return this.moveTo(this.ends);
  }

  refersTo(view: ReplacedView) {
    return this.starts.some((entry) => removedCard(view, entry.id));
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

  refersTo(view: ReplacedView) {
    return removedCard(view, this.nodeId);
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

  refersTo(view: ReplacedView) {
    return (
      view.relationshipIds.has(relationshipIds.current(this.relationshipId)) ||
      removedCard(view, this.args.source_id) ||
      removedCard(view, this.args.target_id)
    );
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

  refersTo(view: ReplacedView) {
    return view.relationshipIds.has(relationshipIds.current(this.relationshipId)) || arrowOfView(view, this.record);
  }
}
