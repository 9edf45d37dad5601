import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { useNodeStore } from "../stores/nodeStore";
import { useProjectStore } from "../stores/projectStore";
import { useRelationshipStore } from "../stores/relationshipStore";
import { aNode, aRelationship, deferred } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { clearAutoView, clearView, gatherCleared, generateView } from "./generatedViews";

let bridge: FakeBridge;
const nodeIds = () => useNodeStore.getState().nodes.map((node) => node.id);
const arrowIds = () => useRelationshipStore.getState().relationships.map((r) => r.id);

beforeEach(() => {
  resetDataStores();
  useProjectStore.setState({ currentProjectId: 1 });
  bridge = installFakeBridge();
  vi.spyOn(window, "alert").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  // Folder 1, the old tree (2, 3 with arrow 10), the folder's timeline card 4, and a drawn arrow 11 to card 3.
  useNodeStore.setState({ nodes: [1, 2, 3, 4, 5].map((id) => aNode(id, 1)) });
  useRelationshipStore.setState({ relationships: [aRelationship(10, 2, 3), aRelationship(11, 5, 3)] });
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("generated views", () => {
  it("replaces the old tree: removals first, then the new cards and arrows", async () => {
    bridge.handle("generate_tree_view", () => ({
      nodes: [aNode(6, 1), aNode(7, 1)],
      relationships: [aRelationship(12, 6, 7)],
      tag: "tree://1::/a",
      removedNodeIds: [2, 3],
      removedRelationshipIds: [10],
    }));
    expect(await generateView("tree", 1, 1, { direction: "up" })).toEqual([]);
    expect(bridge.callsOf("generate_tree_view")).toEqual([{ payload: { projectId: 1, rootNodeId: 1, direction: "up" } }]);
    expect(nodeIds()).toEqual([1, 4, 5, 6, 7]);
    // The drawn arrow to a removed card went with it on the native side, so it leaves the board too.
    expect(arrowIds()).toEqual([12]);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it("sends the timeline's sort and direction in record order", async () => {
    bridge.handle("generate_timeline_view", () => ({ nodes: [], relationships: [], tag: "t", removedNodeIds: [], removedRelationshipIds: [] }));
    await generateView("timeline", 1, 1, { sortBy: "created", direction: "left" });
    expect(JSON.stringify(bridge.callsOf("generate_timeline_view")[0])).toBe(
      '{"payload":{"projectId":1,"rootNodeId":1,"sortBy":"created","direction":"left"}}',
    );
    expect(nodeIds()).toEqual([1, 2, 3, 4, 5]);
  });

  it.each([
    ["timeline", "[timeline] generation failed", "Failed to generate timeline view"],
    ["tree", "[tree] generation failed", "Failed to generate tree view"],
  ] as const)("a failed %s generation alerts and leaves the board as it was", async (kind, line, alert) => {
    bridge.handle(`generate_${kind}_view`, () => {
      throw "Node not found";
    });
    expect(await generateView(kind, 1, 1, { sortBy: "modified", direction: "right" })).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(line, "Node not found");
    expect(window.alert).toHaveBeenCalledWith(alert);
    expect(nodeIds()).toEqual([1, 2, 3, 4, 5]);
  });

  it("keeps a result for a project that is no longer current off the board", async () => {
    const answer = deferred<unknown>();
    bridge.handle("generate_tree_view", () => answer.promise);
    const generating = generateView("tree", 1, 1, { direction: "down" });
    useProjectStore.setState({ currentProjectId: 2 });
    answer.resolve({ nodes: [aNode(6, 1)], relationships: [], tag: "t", removedNodeIds: [2], removedRelationshipIds: [] });
    await generating;
    expect(nodeIds()).toEqual([1, 2, 3, 4, 5]);
  });

  it("clears one kind, and a failed clear alerts", async () => {
    bridge.handle("clear_tree_view", () => ({ tag: "t", removedNodeIds: [2, 3], removedRelationshipIds: [10] }));
    bridge.handle("clear_timeline_view", () => {
      throw "database is locked";
    });
    await clearView("tree", 1, 1);
    expect(bridge.callsOf("clear_tree_view")).toEqual([{ projectId: 1, rootNodeId: 1 }]);
    expect(nodeIds()).toEqual([1, 4, 5]);
    await clearView("timeline", 1, 1);
    expect(console.error).toHaveBeenCalledWith("[timeline] clear failed", "database is locked");
    expect(window.alert).toHaveBeenCalledWith("Failed to clear timeline view");
    expect(nodeIds()).toEqual([1, 4, 5]);
  });

  it("clears both kinds at once; one failure keeps the other's removals and shows nothing", async () => {
    const tree = deferred<unknown>();
    bridge.handle("clear_tree_view", () => tree.promise);
    bridge.handle("clear_timeline_view", () => {
      throw "database is locked";
    });
    const clearing = clearAutoView(1, 1);
    await Promise.resolve();
    expect(bridge.calls.map((call) => call.name).sort()).toEqual(["clear_timeline_view", "clear_tree_view"]);
    tree.resolve({ tag: "t", removedNodeIds: [2, 3], removedRelationshipIds: [10] });
    await clearing;
    expect(nodeIds()).toEqual([1, 4, 5]);
    expect(window.alert).not.toHaveBeenCalled();
  });

  it("gathers the removals of the clears that succeeded without repeats", () => {
    expect(
      gatherCleared([
        { status: "fulfilled", value: { tag: "a", removedNodeIds: [2, 3], removedRelationshipIds: [10] } },
        { status: "fulfilled", value: { tag: "b", removedNodeIds: [3, 4], removedRelationshipIds: [10, 11] } },
        { status: "rejected", reason: "x" },
      ]),
    ).toEqual({ tags: ["a", "b"], removedNodeIds: [2, 3, 4], removedRelationshipIds: [10, 11] });
  });
});
