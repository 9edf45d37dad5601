// Deleted cards brought back, and cards deleted, each as one whole: the history's steps and their
// take-backs share these.
import { invoke } from "../bridge";
import type { Id, Node, Relationship } from "../types";
import { allOrNothing } from "./allOrNothing";
import { useNodeStore, type NewNodeInput } from "./nodeStore";
import { useRelationshipStore, type NewRelationshipArgs } from "./relationshipStore";
import { nodeIds, relationshipIds } from "./undoIds";

const nodes = () => useNodeStore.getState();
const relationships = () => useRelationshipStore.getState();

/**
 * The arguments that draw a deleted arrow again between the given cards; an arrow of a generated view
 * belongs to its view again, so that regrowing or clearing the view takes it along.
 */
export function argsToRecreate(projectId: Id, r: Relationship, sourceId: Id, targetId: Id): NewRelationshipArgs {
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

function inputOf(node: Node): NewNodeInput {
  const input: NewNodeInput = { path: node.filePath, posX: node.posX, posY: node.posY };
  if (node.displayName) input.displayName = node.displayName;
  // A card of a generated view returns to its view: regrowing replaces it and clearing removes it.
  if (node.generatedTag) input.generatedTag = node.generatedTag;
  return input;
}

/**
 * Adds the deleted cards again with their notes and tags, then their arrows; answers the new cards.
 * When an arrow cannot be drawn, the cards and arrows added so far are deleted again and the
 * failure is passed on. Only a restore that went through leads the old ids to the new ones.
 */
export function restoreCards(projectId: Id, deletedNodes: readonly Node[], deletedRelationships: readonly Relationship[]): Promise<Node[]> {
  return allOrNothing(async (done) => {
    const added = await nodes().addNodes(projectId, deletedNodes.map(inputOf));
    done(() => nodes().deleteNodes(added.map((node) => node.id)));
    // The native side answers in request order: pair by position.
    const newIdOf = new Map<Id, Id>();
    deletedNodes.forEach((node, i) => {
      if (added[i]) newIdOf.set(node.id, added[i].id);
    });

    for (const node of deletedNodes) {
      const freshId = newIdOf.get(node.id);
      if (freshId === undefined || (node.notes == null && node.tags == null)) continue;
      try {
        const record = await invoke<Node>("update_node_notes_tags", { id: freshId, notes: node.notes, tags: node.tags });
        nodes().replaceNode(record);
      } catch (failure) {
        console.error("[undo] notes and tags not restored", failure);
      }
    }

    const newArrowIdOf = new Map<Id, Id>();
    for (const r of deletedRelationships) {
      const endOf = (id: Id) => newIdOf.get(id) ?? nodeIds.current(id);
      const created = await relationships().createRelationship(argsToRecreate(projectId, r, endOf(r.sourceId), endOf(r.targetId)));
      done(() => relationships().deleteRelationship(created.id));
      newArrowIdOf.set(r.id, created.id);
    }

    newIdOf.forEach((freshId, id) => nodeIds.record(nodeIds.current(id), freshId));
    newArrowIdOf.forEach((freshId, id) => relationshipIds.record(relationshipIds.current(id), freshId));
    return added;
  });
}

/**
 * Deletes the cards with their arrows. When one deletion fails, the cards already deleted are
 * brought back (under new ids, which the old ones lead to) and the failure is passed on.
 */
export async function deleteCards(projectId: Id, ids: readonly Id[]): Promise<void> {
  const asked = new Set(ids);
  const cards = nodes().nodes.filter((node) => asked.has(node.id));
  const arrows = relationships().relationships.filter((r) => asked.has(r.sourceId) || asked.has(r.targetId));
  try {
    await nodes().deleteNodes([...ids]);
  } catch (failure) {
    const remaining = new Set(nodes().nodes.map((node) => node.id));
    const deleted = cards.filter((node) => !remaining.has(node.id));
    if (deleted.length > 0) {
      const gone = new Set(deleted.map((node) => node.id));
      try {
        await restoreCards(
          projectId,
          deleted,
          arrows.filter((r) => gone.has(r.sourceId) || gone.has(r.targetId)),
        );
      } catch (restoreFailure) {
        console.error("[undo] cards deleted before the failure could not be brought back", restoreFailure);
      }
    }
    throw failure;
  }
}
