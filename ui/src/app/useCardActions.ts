import { type RefObject, useCallback, useRef } from "react";
import { planDrop } from "../board/input/dropPlacement";
import type { Point } from "../board/view/viewMath";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { type NewRelationshipArgs, useRelationshipStore } from "../stores/relationshipStore";
import {
  NodeRenamedCommand,
  NodesAddedCommand,
  NodesDeletedCommand,
  NodesMovedCommand,
  type PositionEntry,
  RelationshipCreatedCommand,
  type UndoCommand,
} from "../stores/undoCommands";
import { useUndoStore } from "../stores/undoStore";
import type { Id, Node, Relationship } from "../types";

const nodeStore = () => useNodeStore.getState();
const currentProjectId = () => useProjectStore.getState().currentProjectId;
/**
 * Records a change made in `projectId`. When another project became current while the change
 * was on its way, the history now shown is that project's, and the entry stays out of it.
 */
function pushHistory(projectId: Id, command: UndoCommand) {
  if (currentProjectId() === projectId) useUndoStore.getState().push(command);
}

/** The arrows that start or end at one of the cards. */
function arrowsTouching(cards: Set<Id>): Relationship[] {
  return useRelationshipStore
    .getState()
    .relationships.filter((arrow) => cards.has(arrow.sourceId) || cards.has(arrow.targetId));
}

export interface CardActionInputs {
  selection: RefObject<Set<Id>>;
  setSelection(ids: Set<Id>): void;
  /** Some dropped item was hidden and left out. */
  onHiddenFiles(): void;
}

/**
 * What the root does to cards: adding dropped files, following a drag, renaming, removing the
 * selection, drawing an arrow; each successful change is recorded for undo.
 */
export function useCardActions({ selection, setSelection, onHiddenFiles }: CardActionInputs) {
  const dragStarts = useRef(new Map<Id, Point>());

  const forgetDrag = useCallback(() => dragStarts.current.clear(), []);

  const handleDropFiles = useCallback(
    async (paths: string[], point: Point) => {
      const projectId = currentProjectId();
      if (projectId == null) return;
      console.debug("[nodes] handleDropFiles", { paths, point });
      const plan = planDrop(paths, point);
      if (plan.hadHidden) onHiddenFiles();
      if (plan.inputs.length === 0) return;
      try {
        const added = await nodeStore().addNodes(projectId, plan.inputs);
        console.debug("[nodes] added", added);
        pushHistory(projectId, new NodesAddedCommand(projectId, added.map((node) => node.id), plan.inputs));
      } catch (failure) {
        console.error("[nodes] add dropped files failed", failure);
        window.alert("Unable to add files. Please check file permissions.");
      }
    },
    [onHiddenFiles],
  );

  const onDragNodeStart = useCallback(
    (dragged: Node) => {
      const noted = new Set([...selection.current, dragged.id]);
      dragStarts.current = new Map(
        nodeStore()
          .nodes.filter((node) => noted.has(node.id))
          .map((node) => [node.id, { x: node.posX, y: node.posY }]),
      );
    },
    [selection],
  );

  const onDragNodeMove = useCallback((node: Node, position: Point) => {
    nodeStore().updateNodePositionLocal(node.id, position);
  }, []);

  const onDragNodeEnd = useCallback((dragged: Node, position: Point) => {
    nodeStore()
      .updateNodePosition(dragged.id, position)
      .catch((failure) => console.error("[canvas] update position failed", failure));
    const positions = new Map(nodeStore().nodes.map((node) => [node.id, { x: node.posX, y: node.posY }]));
    const starts: PositionEntry[] = [];
    const ends: PositionEntry[] = [];
    for (const [id, start] of dragStarts.current) {
      const end = id === dragged.id ? position : positions.get(id);
      if (!end || (end.x === start.x && end.y === start.y)) continue;
      starts.push({ id, ...start });
      ends.push({ id, x: end.x, y: end.y });
    }
    if (starts.length > 0) pushHistory(dragged.projectId, new NodesMovedCommand(starts, ends));
    dragStarts.current = new Map();
  }, []);

  /** Answers whether the card was renamed; a failure has been shown to the user by then. */
  const renameNode = useCallback(async (node: Node, name: string): Promise<boolean> => {
    console.log("[app] rename node", { id: node.id, name });
    const oldName = node.displayName || node.fileName;
    try {
      await nodeStore().renameNode(node.id, name);
      pushHistory(node.projectId, new NodeRenamedCommand(node.id, oldName, name));
      return true;
    } catch (failure) {
      console.error(failure);
      window.alert("Unable to rename node");
      return false;
    }
  }, []);

  /** Deletes the selected cards; a failure is shown here, so the confirmation closes either way. */
  const removeSelectedNodes = useCallback(async () => {
    const ids = [...selection.current];
    console.log("[app] confirming delete for", ids);
    const projectId = currentProjectId();
    if (projectId == null) return;
    const chosen = new Set(ids);
    const records = nodeStore().nodes.filter((node) => chosen.has(node.id));
    const arrows = arrowsTouching(chosen);
    try {
      await nodeStore().deleteNodes(ids);
      setSelection(new Set());
      pushHistory(projectId, new NodesDeletedCommand(projectId, records, arrows));
    } catch (failure) {
      console.error(failure);
      // The cards whose deletion went through are gone from the board; their removal stays undoable.
      const remaining = new Set(nodeStore().nodes.map((node) => node.id));
      const gone = records.filter((node) => !remaining.has(node.id));
      if (gone.length > 0) {
        const goneIds = new Set(gone.map((node) => node.id));
        const goneArrows = arrows.filter((arrow) => goneIds.has(arrow.sourceId) || goneIds.has(arrow.targetId));
        pushHistory(projectId, new NodesDeletedCommand(projectId, gone, goneArrows));
      }
      setSelection(new Set(ids.filter((id) => remaining.has(id))));
      window.alert("Failed to delete nodes");
    }
  }, [selection, setSelection]);

  const createRelationship = useCallback(async (args: NewRelationshipArgs) => {
    const created = await useRelationshipStore.getState().createRelationship(args);
    pushHistory(args.project_id, new RelationshipCreatedCommand(args, created.id));
    return created;
  }, []);

  return {
    forgetDrag,
    handleDropFiles,
    onDragNodeStart,
    onDragNodeMove,
    onDragNodeEnd,
    renameNode,
    removeSelectedNodes,
    createRelationship,
  };
}
