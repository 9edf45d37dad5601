import { act, cleanup, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { SkippedNamesNotice } from "../dialogs/SkippedNamesNotice";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { aNode } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useGeneratedViews } from "./useGeneratedViews";

let bridge: FakeBridge;
const folder = aNode(1, 1, { fileType: "FOLDER", filePath: "/case" });
const view = (skippedPaths?: string[]) => ({
  nodes: [aNode(6, 1, { filePath: "/case/good.txt" })],
  relationships: [],
  tag: "tree://1::/case",
  removedNodeIds: [],
  removedRelationshipIds: [],
  ...(skippedPaths ? { skippedPaths } : {}),
});

beforeEach(() => {
  resetDataStores();
  useProjectStore.setState({ currentProjectId: 1 });
  useNodeStore.setState({ nodes: [folder] });
  bridge = installFakeBridge();
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("generated views' notice of names that cannot be stored", () => {
  it("holds what the folder's view left out until it is closed, and nothing for a view that left nothing out", async () => {
    const { result } = renderHook(() => useGeneratedViews());
    bridge.handle("generate_tree_view", () => view(["/case/bad \uFFFD(.txt", "/case/sub/deep \uFFFD.txt"]));
    await act(async () => {
      result.current.operations.openTreeDialog(folder);
    });
    await act(async () => {
      result.current.treeDialog.onGenerate({ direction: "down" });
    });
    await vi.waitFor(() => expect(result.current.skippedNotice.paths).toHaveLength(2));
    expect(result.current.skippedNotice.folder).toBe("/case");
    expect(result.current.treeDialog.open).toBe(false);
    expect(useNodeStore.getState().nodes.map((node) => node.id)).toEqual([1, 6]);
    act(() => result.current.skippedNotice.onClose());
    expect(result.current.skippedNotice.paths).toEqual([]);

    bridge.handle("generate_timeline_view", () => view());
    await act(async () => {
      result.current.operations.openTimelineDialog(folder);
    });
    await act(async () => {
      result.current.timelineDialog.onGenerate({ sortBy: "modified", direction: "right" });
    });
    await vi.waitFor(() => expect(bridge.callsOf("generate_timeline_view")).toHaveLength(1));
    expect(result.current.skippedNotice.paths).toEqual([]);
  });

  it("names each left-out entry by where it lies below the grown folder, its bad bytes shown, and says it was left out of the view", () => {
    const onClose = vi.fn();
    render(
      <SkippedNamesNotice
        source="view"
        folder="/case"
        paths={["/case/bad \uFFFD(.txt", "/case/sub/deep \uFFFD.txt", "/case/other/deep \uFFFD.txt"]}
        onClose={onClose}
      />,
    );
    const notice = within(screen.getByRole("dialog"));
    expect(notice.getByText("Some items were not added")).toBeTruthy();
    expect(
      notice.getByText("3 items of the folder were not added to the view: their names are not valid text, so they cannot be stored."),
    ).toBeTruthy();
    const items = within(notice.getByRole("list", { name: "Items not added" })).getAllByRole("listitem");
    expect(items.map((item) => [item.textContent, item.title])).toEqual([
      ["bad \uFFFD(.txt", "/case/bad \uFFFD(.txt"],
      ["sub/deep \uFFFD.txt", "/case/sub/deep \uFFFD.txt"],
      ["other/deep \uFFFD.txt", "/case/other/deep \uFFFD.txt"],
    ]);
    fireEvent.click(notice.getByRole("button", { name: "Got it" }));
    expect(onClose).toHaveBeenCalledOnce();
  });
});
