// The root's Critical Path and Privilege Shield: the current project's switches, and the scores and
// flagged cards that the board draws while each is on. Both are worked out again whenever their
// inputs change (a card's move included) but keep their identity while their content stays the
// same, so the cards are not all drawn again for nothing.
import { useCallback, useMemo, useRef } from "react";
import { criticalScores } from "../analysis/criticalPath";
import { privilegeMatches } from "../analysis/privilegeShield";
import { isCriticalOn, isPrivilegeOn, useAnalysisSwitchStore } from "../stores/analysisSwitchStore";
import { useNodeStore } from "../stores/nodeStore";
import { usePreferencesStore } from "../stores/preferencesStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import type { Id } from "../types";

export interface AnalysisOverlays {
  criticalPathEnabled: boolean;
  privilegeShieldEnabled: boolean;
  /** scores by card id while the critical path is on, else null */
  criticalScores: ReadonlyMap<Id, number> | null;
  /** flagged cards while the privilege shield is on, else null */
  privilegeMatches: ReadonlyMap<Id, boolean> | null;
  /** flip the current project's switches; nothing without a current project */
  toggleCritical(): void;
  togglePrivilege(): void;
}

function sameEntries<V>(a: ReadonlyMap<Id, V>, b: ReadonlyMap<Id, V>): boolean {
  if (a.size !== b.size) return false;
  for (const [key, value] of a) if (b.get(key) !== value) return false;
  return true;
}

/** The previous map while `next` holds the same entries, else `next`. */
function useStableMap<V>(next: ReadonlyMap<Id, V> | null): ReadonlyMap<Id, V> | null {
  const kept = useRef(next);
  if (next === null || kept.current === null || !sameEntries(kept.current, next)) kept.current = next;
  return kept.current;
}

export function useAnalysisOverlays(): AnalysisOverlays {
  const projectId = useProjectStore((s) => s.currentProjectId);
  const criticalOn = useAnalysisSwitchStore((s) => isCriticalOn(s, projectId));
  const privilegeOn = useAnalysisSwitchStore((s) => isPrivilegeOn(s, projectId));
  const nodes = useNodeStore((s) => s.nodes);
  const relationships = useRelationshipStore((s) => s.relationships);
  const terms = usePreferencesStore((s) => s.privilegeTerms);
  const matchPaths = usePreferencesStore((s) => s.privilegePathDefault);
  const matchTags = usePreferencesStore((s) => s.privilegeTagsDefault);

  const scores = useMemo(
    () => (criticalOn ? criticalScores(nodes, relationships) : null),
    [criticalOn, nodes, relationships],
  );
  const flagged = useMemo(
    () => (privilegeOn ? privilegeMatches(nodes, { terms, matchPaths, matchTags }) : null),
    [privilegeOn, nodes, terms, matchPaths, matchTags],
  );

  const toggleCritical = useCallback(() => {
    const current = useProjectStore.getState().currentProjectId;
    if (current != null) useAnalysisSwitchStore.getState().toggleCritical(current);
  }, []);
  const togglePrivilege = useCallback(() => {
    const current = useProjectStore.getState().currentProjectId;
    if (current != null) useAnalysisSwitchStore.getState().togglePrivilege(current);
  }, []);

  return {
    criticalPathEnabled: criticalOn,
    privilegeShieldEnabled: privilegeOn,
    criticalScores: useStableMap(scores),
    privilegeMatches: useStableMap(flagged),
    toggleCritical,
    togglePrivilege,
  };
}
