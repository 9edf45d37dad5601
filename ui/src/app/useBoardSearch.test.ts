import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import { aNode, aProject, aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useBoardSearch } from "./useBoardSearch";

const projects = [aProject(1, { name: "Alpha case" }), aProject(2, { name: "Beta", notes: "alphabet soup" }), aProject(3, { name: "Gamma" })];

function setup() {
  useProjectStore.setState({ projects, filteredProjects: projects, currentProjectId: 1 });
  useNodeStore.setState({
    nodes: [
      aNode(1, 1, { fileName: "memo b.txt", fileType: "TXT" }),
      aNode(2, 1, { fileName: "memo a.pdf", fileType: "PDF" }),
      aNode(3, 1, { fileName: "memo c.txt", fileType: "TXT" }),
      aNode(4, 1, { fileName: "photo.png", fileType: "PNG" }),
    ],
  });
  useRelationshipStore.setState({ relationships: [aRelationship(10, 1, 4, 1, { type: "reply" })] });
  const panToNode = vi.fn();
  const onBoardSearch = vi.fn();
  const hook = renderHook(() => useBoardSearch({ panToNode, onBoardSearch }));
  return { hook, panToNode, onBoardSearch };
}

const sorted = (ids: ReadonlySet<number> | null) => (ids ? [...ids].sort() : null);

describe("useBoardSearch", () => {
  beforeEach(resetDataStores);
  afterEach(resetDataStores);

  it("counts the matches by name, steps through them with Enter and pans", () => {
    const { hook, panToNode, onBoardSearch } = setup();
    act(() => hook.result.current.onSearchChange("memo"));
    let search = hook.result.current;
    expect([search.currentMatchIndex, search.totalMatches, search.searchFocusNodeId]).toEqual([1, 3, 2]);
    expect(sorted(search.highlightNodeIds)).toEqual([1, 2, 3]);
    expect(search.searchStatusMessage).toBeUndefined();
    expect(onBoardSearch).toHaveBeenCalled();
    expect(panToNode).not.toHaveBeenCalled();

    act(() => hook.result.current.onSearchSubmit());
    search = hook.result.current;
    expect([search.currentMatchIndex, search.searchFocusNodeId]).toEqual([2, 1]);
    expect(panToNode).toHaveBeenLastCalledWith(1);

    act(() => hook.result.current.onPrevMatch());
    act(() => hook.result.current.onPrevMatch());
    expect([hook.result.current.currentMatchIndex, hook.result.current.searchFocusNodeId]).toEqual([3, 3]);
    expect(panToNode).toHaveBeenLastCalledWith(3);
  });

  it("highlights labelled arrows with both ends and builds no match list", () => {
    const { hook, panToNode } = setup();
    act(() => hook.result.current.onSearchChange("label:reply"));
    const search = hook.result.current;
    expect([sorted(search.highlightNodeIds), sorted(search.highlightRelationshipIds)]).toEqual([[1, 4], [10]]);
    expect([search.totalMatches, search.searchFocusNodeId]).toEqual([undefined, null]);
    act(() => hook.result.current.onSearchSubmit());
    expect(panToNode).not.toHaveBeenCalled();
  });

  it("tells of no matches, and treats a text that does not parse as no query", () => {
    const { hook } = setup();
    act(() => hook.result.current.onSearchChange("OR foo"));
    expect(hook.result.current.searchStatusMessage).toBe("No matches found");
    expect(sorted(hook.result.current.highlightNodeIds)).toEqual([]);
    act(() => hook.result.current.onSearchChange("(memo OR b"));
    expect(hook.result.current.searchStatusMessage).toBeUndefined();
    expect(hook.result.current.totalMatches).toBeUndefined();
  });

  it("filters the sidebar for a project: query and empties the board's highlight", () => {
    const { hook } = setup();
    act(() => hook.result.current.onSearchChange("memo"));
    act(() => hook.result.current.onSearchChange("Project: ALPHA"));
    let search = hook.result.current;
    expect(useProjectStore.getState().filteredProjects.map((p) => p.id)).toEqual([1, 2]);
    expect([search.searchMode, search.highlightNodeIds, search.totalMatches, search.searchStatusMessage]).toEqual([
      "project",
      null,
      undefined,
      undefined,
    ]);
    act(() => hook.result.current.onSearchChange("project:zzz"));
    search = hook.result.current;
    expect(useProjectStore.getState().filteredProjects).toEqual([]);
    expect(search.searchStatusMessage).toBe("No matches found");
    act(() => hook.result.current.onSearchChange("x project:alpha"));
    expect(hook.result.current.searchMode).toBe("canvas");
    expect(useProjectStore.getState().filteredProjects).toHaveLength(3);
  });

  it("narrows by the filter menu, and a blank box with no filter clears everything", () => {
    const { hook } = setup();
    act(() => hook.result.current.onToggleOrphaned());
    let search = hook.result.current;
    expect([search.filterOrphaned, sorted(search.highlightNodeIds), search.totalMatches]).toEqual([false, [1, 4], undefined]);

    act(() => hook.result.current.onSearchChange("memo"));
    act(() => hook.result.current.onToggleFileType("TXT"));
    search = hook.result.current;
    expect([...search.excludedFileTypes]).toEqual(["TXT"]);
    expect(sorted(search.highlightNodeIds)).toEqual([]);
    expect(search.searchStatusMessage).toBe("No matches found");

    act(() => hook.result.current.onSearchChange(" "));
    search = hook.result.current;
    expect([search.searchValue, search.searchMode, search.filterOrphaned, search.excludedFileTypes.size]).toEqual(["", null, true, 0]);

    act(() => hook.result.current.onToggleConnected());
    act(() => hook.result.current.onClearFilters());
    expect([hook.result.current.searchMode, hook.result.current.filterConnected]).toEqual([null, true]);
  });

  it("lists the board's file types", () => {
    const { hook } = setup();
    expect(hook.result.current.availableFileTypes).toEqual(["PDF", "PNG", "TXT"]);
  });

  it("clearSearch empties the box, the highlight and the filters", () => {
    const { hook } = setup();
    act(() => hook.result.current.onSearchChange("memo"));
    act(() => hook.result.current.onToggleConnected());
    act(() => hook.result.current.clearSearch());
    const search = hook.result.current;
    expect([search.searchValue, search.highlightNodeIds, search.filterConnected]).toEqual(["", null, true]);
  });

  it("drops a board search when another project becomes current", () => {
    const { hook } = setup();
    act(() => hook.result.current.onSearchChange("memo"));
    act(() => useProjectStore.setState({ currentProjectId: 2 }));
    expect(hook.result.current.highlightNodeIds).toBeNull();

    act(() => hook.result.current.onSearchChange("project:a"));
    act(() => useProjectStore.setState({ currentProjectId: 1 }));
    expect(hook.result.current.searchValue).toBe("project:a");
  });

  it("opens the search help", () => {
    const { hook } = setup();
    act(() => hook.result.current.showSearchHelp());
    expect(hook.result.current.searchHelpOpen).toBe(true);
    act(() => hook.result.current.onSearchHelpOpenChange(false));
    expect(hook.result.current.searchHelpOpen).toBe(false);
  });
});
