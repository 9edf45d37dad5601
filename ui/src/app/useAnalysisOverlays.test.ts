import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useAnalysisSwitchStore } from "../stores/analysisSwitchStore";
import { useNodeStore } from "../stores/nodeStore";
import { usePreferencesStore } from "../stores/preferencesStore";
import { DEFAULT_PRIVILEGE_TERMS } from "../stores/preferenceValues";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import { aNode, aProject, aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useAnalysisOverlays } from "./useAnalysisOverlays";

const entries = (map: ReadonlyMap<number, unknown> | null) => (map ? Object.fromEntries(map) : null);

function setup() {
  useProjectStore.setState({ projects: [aProject(1), aProject(2)], currentProjectId: 1 });
  useNodeStore.setState({
    nodes: [
      aNode(1, 1, { filePath: "/cases/Internal Memos/a.txt" }),
      aNode(2, 1, { filePath: "/cases/b.txt", tags: "Work Product" }),
      aNode(3, 1, { filePath: "/cases/c.txt" }),
    ],
  });
  useRelationshipStore.setState({ relationships: [aRelationship(10, 1, 2)] });
  return renderHook(() => useAnalysisOverlays());
}

describe("useAnalysisOverlays", () => {
  beforeEach(() => {
    resetDataStores();
    useAnalysisSwitchStore.setState({ critical: new Map(), privilege: new Map() });
    usePreferencesStore.setState({ privilegeTerms: DEFAULT_PRIVILEGE_TERMS, privilegePathDefault: true, privilegeTagsDefault: true });
  });
  afterEach(resetDataStores);

  it("gives scores only while the current project's critical path is on, kept across project switches", () => {
    const hook = setup();
    expect(hook.result.current.criticalScores).toBeNull();
    act(() => hook.result.current.toggleCritical());
    expect(entries(hook.result.current.criticalScores)).toEqual({ 1: 100, 2: 100, 3: 0 });
    act(() => useProjectStore.setState({ currentProjectId: 2 }));
    expect([hook.result.current.criticalPathEnabled, hook.result.current.criticalScores]).toEqual([false, null]);
    act(() => useProjectStore.setState({ currentProjectId: 1 }));
    expect(hook.result.current.criticalPathEnabled).toBe(true);
  });

  it("keeps the same scores while a move changes nothing they depend on", () => {
    const hook = setup();
    act(() => hook.result.current.toggleCritical());
    const before = hook.result.current.criticalScores;
    act(() => useNodeStore.getState().updateNodePositionLocal(3, { x: 50, y: 60 }));
    expect(hook.result.current.criticalScores).toBe(before);
    act(() => useRelationshipStore.setState({ relationships: [aRelationship(10, 1, 2), aRelationship(11, 1, 3)] }));
    expect(entries(hook.result.current.criticalScores)).toEqual({ 1: 100, 2: 50, 3: 50 });
  });

  it("flags cards by path and tags and follows the preferences at once", () => {
    const hook = setup();
    act(() => hook.result.current.togglePrivilege());
    expect(entries(hook.result.current.privilegeMatches)).toEqual({ 1: true, 2: true });
    act(() => usePreferencesStore.setState({ privilegePathDefault: false }));
    expect(entries(hook.result.current.privilegeMatches)).toEqual({ 2: true });
    act(() => usePreferencesStore.setState({ privilegeTagsDefault: false }));
    expect(entries(hook.result.current.privilegeMatches)).toEqual({});
    act(() => usePreferencesStore.setState({ privilegePathDefault: true, privilegeTerms: ["c.txt"] }));
    expect(entries(hook.result.current.privilegeMatches)).toEqual({ 3: true });
  });

  it("switches nothing without a current project", () => {
    const hook = setup();
    act(() => useProjectStore.setState({ currentProjectId: null }));
    act(() => hook.result.current.toggleCritical());
    act(() => hook.result.current.togglePrivilege());
    expect(useAnalysisSwitchStore.getState().critical.size + useAnalysisSwitchStore.getState().privilege.size).toBe(0);
  });
});
