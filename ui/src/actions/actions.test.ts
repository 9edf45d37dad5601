import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { isCriticalOn, isPrivilegeOn, useAnalysisSwitchStore } from "../stores/analysisSwitchStore";
import { useNodeStore } from "../stores/nodeStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import { useUndoStore } from "../stores/undoStore";
import { fakeOperations } from "../testing/fakeOperations";
import { aNode, aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { ALL_ACTIONS } from "./index";
import { keyMapActions } from "./keyMap";
import { MENU_EVENT_ACTIONS } from "./menuEvents";
import { getAction, isActionChecked, isActionEnabled, provideOperations, runAction } from "./registry";
import { SHORTCUT_GROUPS } from "./shortcutGroups";

const FIXED_IDS = [
  "newProject", "search", "undo", "redo", "zoomIn", "zoomOut", "zoomFit", "toggleSidebar", "toggleInspector",
  "toggleSnap", "toggleAlignmentGuides", "toggleGrid", "exportPdf", "exportPdfReport", "exportPng", "exportSvg",
  "exportProject", "importProject", "selectAll", "deselectAll", "deleteSelected", "toggleCritical",
  "togglePrivilege", "showShortcuts", "showSearchHelp", "openPreferences",
];

let bridge: FakeBridge;
let fake: ReturnType<typeof fakeOperations>;

beforeEach(() => {
  bridge = installFakeBridge();
  resetDataStores();
  useUndoStore.getState().clear();
  useAnalysisSwitchStore.setState({ critical: new Map(), privilege: new Map() });
  fake = fakeOperations();
  provideOperations(() => fake.operations);
});

afterEach(() => {
  bridge.uninstall();
  provideOperations(() => null);
  vi.restoreAllMocks();
});

describe("the registry of actions", () => {
  it("holds every fixed action id", () => {
    for (const id of FIXED_IDS) expect(getAction(id), id).toBeDefined();
  });

  it("gives no two actions the same shortcut", () => {
    const seen = new Map<string, string>();
    for (const action of ALL_ACTIONS) {
      if (!action.keys) continue;
      const shortcut = action.keys.join("+");
      expect(seen.get(shortcut), `${action.id} shares ${shortcut}`).toBeUndefined();
      seen.set(shortcut, action.id);
    }
  });

  it("knows every action that the 23 menu events, the key map and the shortcut dialog name", () => {
    expect(Object.keys(MENU_EVENT_ACTIONS)).toHaveLength(23);
    const named = [
      ...Object.values(MENU_EVENT_ACTIONS),
      ...SHORTCUT_GROUPS.flatMap((group) => group.rows.flatMap((row) => ("action" in row ? [row.action] : []))),
    ];
    for (const id of named) expect(getAction(id), id).toBeDefined();
  });

  it("shows each key-map action's own keys in its hint", () => {
    // Every hint, pressed as written, runs its own action through the key map (where the page has the key).
    const pageKeys = ["newProject", "selectAll", "search", "toggleSidebar", "toggleInspector", "undo", "redo",
      "zoomFit", "toggleCritical", "togglePrivilege", "toggleAlignmentGuides", "showShortcuts", "showSearchHelp"];
    for (const id of pageKeys) {
      const keys = getAction(id)!.keys!;
      const key = keys.at(-1)!;
      const held = {
        key: key === "Esc" ? "Escape" : key.toLowerCase(),
        ctrlKey: keys.includes("Mod"),
        metaKey: false,
        shiftKey: keys.includes("Shift") || key === "?",
        altKey: keys.includes("Alt"),
      };
      expect(keyMapActions(held, "other", false).actions, id).toEqual([id]);
    }
  });

  it("does nothing and answers false while the root has given no operations", () => {
    provideOperations(() => null);
    expect(runAction("newProject")).toBe(false);
    expect(isActionEnabled("newProject")).toBe(false);
    expect(fake.operations.openCreateProject).not.toHaveBeenCalled();
  });
});

describe("the actions", () => {
  it.each([
    ["newProject", "openCreateProject"],
    ["zoomIn", "onZoomIn"],
    ["zoomOut", "onZoomOut"],
    ["zoomFit", "onZoomFit"],
    ["toggleSidebar", "toggleSidebar"],
    ["toggleInspector", "toggleInspector"],
    ["toggleSnap", "toggleSnapToGrid"],
    ["toggleAlignmentGuides", "toggleAlignmentGuides"],
    ["toggleGrid", "onToggleGrid"],
    ["deselectAll", "clearSelection"],
    ["showShortcuts", "showShortcuts"],
  ] as const)("%s calls %s once", (id, operation) => {
    expect(runAction(id)).toBe(true);
    expect(fake.operations[operation]).toHaveBeenCalledTimes(1);
  });

  it("opens the export dialog of each kind", () => {
    const openExport = vi.fn();
    fake = fakeOperations({ openExport });
    for (const id of ["exportPdf", "exportPdfReport", "exportPng", "exportSvg"]) runAction(id);
    expect(openExport.mock.calls).toEqual([["pdf"], ["pdf-report"], ["png"], ["svg"]]);
  });

  it("runs the operations that other features supply, and nothing where they are absent", () => {
    const supplied = {
      openExportProject: vi.fn(),
      importProject: vi.fn(),
      openPreferences: vi.fn(),
      showSearchHelp: vi.fn(),
    };
    for (const id of ["exportProject", "importProject", "openPreferences", "showSearchHelp", "exportPdf"]) {
      expect(() => runAction(id)).not.toThrow();
    }
    fake = fakeOperations(supplied);
    for (const id of ["exportProject", "importProject", "openPreferences", "showSearchHelp"]) runAction(id);
    for (const spy of Object.values(supplied)) expect(spy).toHaveBeenCalledTimes(1);
  });

  it("undo and redo are enabled only while the history allows them", () => {
    expect(isActionEnabled("undo")).toBe(false);
    expect(runAction("undo")).toBe(false);
    expect(fake.operations.onUndo).not.toHaveBeenCalled();
    useUndoStore.setState({ canUndo: true });
    expect(runAction("undo")).toBe(true);
    expect(fake.operations.onUndo).toHaveBeenCalledTimes(1);
    expect(isActionEnabled("redo")).toBe(false);
    useUndoStore.setState({ canRedo: true });
    expect(runAction("redo")).toBe(true);
    expect(fake.operations.onRedo).toHaveBeenCalledTimes(1);
  });

  it("select all selects every card of the current project, and nothing without one", () => {
    useNodeStore.setState({ nodes: [aNode(1, 7), aNode(2, 7), aNode(3, 7, { generatedTag: "tree://7::/x" })] });
    runAction("selectAll");
    expect(fake.operations.selectNodesKeepingHighlight).not.toHaveBeenCalled();
    fake.state.currentProjectId = 7;
    runAction("selectAll");
    expect(fake.operations.selectNodesKeepingHighlight).toHaveBeenCalledWith([1, 2, 3]);
  });

  it("the switches read their state at the moment they are asked", () => {
    expect(isActionChecked("toggleSnap")).toBe(false);
    expect(isActionChecked("toggleAlignmentGuides")).toBe(true);
    fake.state.snapToGrid = true;
    fake.state.alignmentGuides = false;
    expect(isActionChecked("toggleSnap")).toBe(true);
    expect(isActionChecked("toggleAlignmentGuides")).toBe(false);
  });

  it("the analysis switches flip the current project's switch, and nothing without one", () => {
    runAction("toggleCritical");
    runAction("togglePrivilege");
    expect(useAnalysisSwitchStore.getState().critical.size).toBe(0);
    expect(useAnalysisSwitchStore.getState().privilege.size).toBe(0);
    fake.state.currentProjectId = 4;
    runAction("toggleCritical");
    expect(isCriticalOn(useAnalysisSwitchStore.getState(), 4)).toBe(true);
    expect(isPrivilegeOn(useAnalysisSwitchStore.getState(), 4)).toBe(false);
    expect(isActionChecked("toggleCritical")).toBe(true);
    runAction("togglePrivilege");
    runAction("togglePrivilege");
    expect(isPrivilegeOn(useAnalysisSwitchStore.getState(), 4)).toBe(false);
    fake.state.currentProjectId = 5;
    expect(isActionChecked("toggleCritical")).toBe(false);
  });

  it("search puts the focus into the search box when it exists", () => {
    expect(() => runAction("search")).not.toThrow();
    const box = document.createElement("input");
    box.id = "search-input";
    document.body.append(box);
    runAction("search");
    expect(document.activeElement).toBe(box);
    box.remove();
  });
});

describe("delete selected", () => {
  it("asks to remove the selected cards and leaves a selected arrow alone", () => {
    fake.state.currentProjectId = 1;
    fake.state.selectedNodeIds = new Set([3, 4]);
    fake.state.selectedRelationshipId = 9;
    useRelationshipStore.setState({ relationships: [aRelationship(9, 3, 4, 1)] });
    runAction("deleteSelected");
    expect(fake.operations.onDeleteNodes).toHaveBeenCalledWith([3, 4]);
    expect(useRelationshipStore.getState().relationships).toHaveLength(1);
  });

  it("deletes the selected arrow, records it for undo and selects no arrow", async () => {
    bridge.handle("delete_relationship", () => null);
    fake.state.currentProjectId = 1;
    fake.state.selectedRelationshipId = 9;
    const arrow = aRelationship(9, 3, 4, 1);
    useRelationshipStore.setState({ relationships: [arrow] });
    runAction("deleteSelected");
    expect(useRelationshipStore.getState().relationships).toEqual([]);
    expect(fake.state.selectedRelationshipId).toBeNull();
    await vi.waitFor(() => expect(useUndoStore.getState().canUndo).toBe(true));
    expect(useUndoStore.getState().lastAction).toBe("Relationship deleted");
    expect(bridge.callsOf("delete_relationship")).toEqual([{ id: 9 }]);
  });

  it("does nothing without a selection, without a current project or for an arrow not on the board", async () => {
    runAction("deleteSelected");
    fake.state.selectedRelationshipId = 9;
    runAction("deleteSelected");
    fake.state.currentProjectId = 1;
    runAction("deleteSelected");
    await Promise.resolve();
    expect(fake.operations.onDeleteNodes).not.toHaveBeenCalled();
    expect(bridge.callsOf("delete_relationship")).toEqual([]);
    expect(useUndoStore.getState().canUndo).toBe(false);
  });
});

describe("a failing action", () => {
  it("is reported on the console and not thrown to the surface that ran it", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    fake = fakeOperations({
      openCreateProject: vi.fn(() => {
        throw new Error("boom");
      }),
    });
    expect(() => runAction("newProject")).not.toThrow();
    expect(error).toHaveBeenCalledWith("[app] action newProject failed", expect.any(Error));
  });
});
