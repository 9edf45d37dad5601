// Generated tree and timeline views of a folder card: the requests and how their answers change the
// node and relationship stores.
import { invoke } from "../bridge";
import type { TimelineChoices } from "../dialogs/TimelineDialog";
import type { TreeChoices } from "../dialogs/TreeDialog";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import { useUndoStore } from "../stores/undoStore";
import type { ClearedView, GeneratedView, Id, Node, Relationship } from "../types";

export type ViewKind = "timeline" | "tree";

interface ViewChanges {
  removedNodeIds?: Id[] | null;
  removedRelationshipIds?: Id[] | null;
  nodes?: Node[] | null;
  relationships?: Relationship[] | null;
}

const MESSAGES: Record<ViewKind, { generateFailed: string; clearFailed: string }> = {
  timeline: { generateFailed: "Failed to generate timeline view", clearFailed: "Failed to clear timeline view" },
  tree: { generateFailed: "Failed to generate tree view", clearFailed: "Failed to clear tree view" },
};

const isCurrent = (projectId: Id) => useProjectStore.getState().currentProjectId === projectId;

/**
 * Removes the listed arrows and cards, then appends the new ones. The native side also deleted
 * every arrow the user drew to a removed card without listing it; those go from the board at once.
 * The history's entries that name what the views of `tags` held end here: undone, they would add a
 * card the view holds anew, or reach cards and arrows that are gone, and stop half way.
 */
function applyViewChanges(tags: readonly string[], changes: ViewChanges): void {
  const removedNodes = changes.removedNodeIds ?? [];
  const gone = new Set(removedNodes);
  const relationships = useRelationshipStore.getState();
  const touching = relationships.relationships
    .filter((relationship) => gone.has(relationship.sourceId) || gone.has(relationship.targetId))
    .map((relationship) => relationship.id);
  relationships.removeRelationshipsByIds([...(changes.removedRelationshipIds ?? []), ...touching]);
  useNodeStore.getState().removeNodesByIds(removedNodes);
  if (changes.nodes?.length) useNodeStore.getState().appendNodes(changes.nodes);
  if (changes.relationships?.length) useRelationshipStore.getState().appendRelationships(changes.relationships);
  useUndoStore.getState().forgetView({
    tags: new Set(tags),
    nodeIds: gone,
    relationshipIds: new Set(changes.removedRelationshipIds ?? []),
  });
}

/**
 * Sends the generation request; the answer changes the board only while its project is current. Answers
 * the entries of the folder left out because their names are not valid text (none when it failed).
 */
export async function generateView(
  kind: ViewKind,
  projectId: Id,
  rootNodeId: Id,
  choices: TimelineChoices | TreeChoices,
): Promise<string[]> {
  try {
    const view =
      kind === "timeline"
        ? await invoke<GeneratedView>("generate_timeline_view", {
            payload: {
              projectId,
              rootNodeId,
              sortBy: (choices as TimelineChoices).sortBy,
              direction: choices.direction,
            },
          })
        : await invoke<GeneratedView>("generate_tree_view", {
            payload: { projectId, rootNodeId, direction: choices.direction },
          });
    if (isCurrent(projectId)) applyViewChanges([view.tag], view);
    return view.skippedPaths ?? [];
  } catch (failure) {
    console.error(`[${kind}] generation failed`, failure);
    window.alert(MESSAGES[kind].generateFailed);
    return [];
  }
}

function clearRequest(kind: ViewKind, projectId: Id, rootNodeId: Id): Promise<ClearedView> {
  return invoke<ClearedView>(kind === "timeline" ? "clear_timeline_view" : "clear_tree_view", { projectId, rootNodeId });
}

export async function clearView(kind: ViewKind, projectId: Id, rootNodeId: Id): Promise<void> {
  try {
    const cleared = await clearRequest(kind, projectId, rootNodeId);
    if (isCurrent(projectId)) applyViewChanges([cleared.tag], cleared);
  } catch (failure) {
    console.error(`[${kind}] clear failed`, failure);
    window.alert(MESSAGES[kind].clearFailed);
  }
}

/** The tags and removals of every clear that succeeded, each once; failed ones count for nothing. */
export function gatherCleared(outcomes: PromiseSettledResult<ClearedView>[]): {
  tags: string[];
  removedNodeIds: Id[];
  removedRelationshipIds: Id[];
} {
  const tags = new Set<string>();
  const nodes = new Set<Id>();
  const relationships = new Set<Id>();
  for (const outcome of outcomes) {
    if (outcome.status !== "fulfilled") continue;
    tags.add(outcome.value.tag);
    for (const id of outcome.value.removedNodeIds ?? []) nodes.add(id);
    for (const id of outcome.value.removedRelationshipIds ?? []) relationships.add(id);
  }
  return { tags: [...tags], removedNodeIds: [...nodes], removedRelationshipIds: [...relationships] };
}

/** Clears both views of the folder at once and waits for both, whatever their outcome. */
export async function clearAutoView(projectId: Id, rootNodeId: Id): Promise<void> {
  const outcomes = await Promise.allSettled([
    clearRequest("timeline", projectId, rootNodeId),
    clearRequest("tree", projectId, rootNodeId),
  ]);
  if (isCurrent(projectId)) {
    const cleared = gatherCleared(outcomes);
    applyViewChanges(cleared.tags, cleared);
  }
}
