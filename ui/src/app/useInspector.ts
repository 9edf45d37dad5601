import { useCallback, useMemo, useState } from "react";
import { invoke } from "../bridge";
import { runAction } from "../actions/registry";
import { isCriticalOn, isPrivilegeOn, useAnalysisSwitchStore } from "../stores/analysisSwitchStore";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import type { Id, Node, Relationship } from "../types";
import { relationshipHighlight } from "./relationshipHighlight";

interface InspectorInputs {
  selectedNodeIds: ReadonlySet<Id>;
  relationships: readonly Relationship[];
  currentProjectId: Id | null;
}

/** Sends a card's notes and tags (always texts) and puts the stored card in the node store. */
async function updateNotesTags(node: Node, notes: string, tags: string): Promise<void> {
  try {
    const record = await invoke<Node>("update_node_notes_tags", { id: node.id, notes, tags });
    useNodeStore.getState().replaceNode(record);
  } catch (failure) {
    console.error("[notes/tags] update failed", failure);
    throw failure;
  }
}

/** Sends the notes of the project that was current when they were typed. */
async function updateProjectNotes(projectId: Id, notes: string): Promise<void> {
  await useProjectStore.getState().updateProjectNotes(projectId, notes);
}

/**
 * The root's part of the inspector: the relationship highlight of the selection, the saves of notes
 * and tags, and the current project's analysis switches.
 */
export function useInspector({ selectedNodeIds, relationships, currentProjectId }: InspectorInputs) {
  const [highlightActive, setHighlightActive] = useState(false);
  const highlightOff = useCallback(() => setHighlightActive(false), []);
  const selectionEmpty = selectedNodeIds.size === 0;
  const onToggleHighlight = useCallback(() => {
    if (!selectionEmpty) setHighlightActive((active) => !active);
  }, [selectionEmpty]);

  // The cards the board keeps lit; none (nothing dimmed) while the highlight is off.
  const highlightNodeIds = useMemo(
    () => (highlightActive && !selectionEmpty ? relationshipHighlight(selectedNodeIds, relationships) : null),
    [highlightActive, selectionEmpty, selectedNodeIds, relationships],
  );

  const criticalPathEnabled = useAnalysisSwitchStore((state) => isCriticalOn(state, currentProjectId));
  const privilegeShieldEnabled = useAnalysisSwitchStore((state) => isPrivilegeOn(state, currentProjectId));

  return {
    highlightActive,
    highlightOff,
    onToggleHighlight,
    highlightNodeIds,
    onUpdateNotesTags: updateNotesTags,
    onUpdateProjectNotes: updateProjectNotes,
    criticalPathEnabled,
    privilegeShieldEnabled,
    onToggleCriticalPath: () => void runAction("toggleCritical"),
    onTogglePrivilegeShield: () => void runAction("togglePrivilege"),
  };
}
