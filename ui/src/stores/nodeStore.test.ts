import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { aNode, aRelationship, deferred } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useNodeStore } from "./nodeStore";
import { useProjectStore } from "./projectStore";
import { useRelationshipStore } from "./relationshipStore";

let bridge: FakeBridge;
const store = () => useNodeStore.getState();

beforeEach(() => {
  resetDataStores();
  useProjectStore.setState({ currentProjectId: 1 });
  bridge = installFakeBridge();
  for (const level of ["debug", "log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("node store", () => {
  it("sends add_nodes with exactly four keys per node and appends the answer to what is there meanwhile", async () => {
    useNodeStore.setState({ nodes: [aNode(1, 1)] });
    const answer = deferred<unknown>();
    bridge.handle("add_nodes", () => answer.promise);
    const adding = store().addNodes(1, [
      { path: "/a/x.txt", posX: 10, posY: 20 },
      { path: "/a/y.txt", posX: 36, posY: 46, displayName: "Why" },
    ]);
    store().appendNodes([aNode(2, 1)]);
    answer.resolve([aNode(10, 1), aNode(11, 1)]);
    await adding;
    expect(bridge.callsOf("add_nodes")).toEqual([
      {
        payload: {
          projectId: 1,
          nodes: [
            { path: "/a/x.txt", posX: 10, posY: 20, displayName: null },
            { path: "/a/y.txt", posX: 36, posY: 46, displayName: "Why" },
          ],
        },
      },
    ]);
    expect(store().nodes.map((n) => n.id)).toEqual([1, 2, 10, 11]);
  });

  it("keeps cards added for a project that is no longer current off the board", async () => {
    const answer = deferred<unknown>();
    bridge.handle("add_nodes", () => answer.promise);
    const adding = store().addNodes(1, [{ path: "/a/x.txt", posX: 0, posY: 0 }]);
    useProjectStore.setState({ currentProjectId: 2 });
    answer.resolve([aNode(10, 1)]);
    expect((await adding).map((n) => n.id)).toEqual([10]);
    expect(store().nodes).toEqual([]);
  });

  it("drops a load answered for a project that is no longer current, or overtaken by a newer load", async () => {
    const answers = new Map([
      [1, deferred<unknown>()],
      [2, deferred<unknown>()],
    ]);
    bridge.handle("list_nodes", (args) => answers.get(args.projectId as number)!.promise);
    const first = store().loadNodes(1);
    useProjectStore.setState({ currentProjectId: 2 });
    const second = store().loadNodes(2);
    answers.get(2)!.resolve([aNode(20, 2)]);
    await second;
    answers.get(1)!.resolve([aNode(10, 1)]);
    await first;
    expect(store().nodes.map((n) => n.id)).toEqual([20]);
  });

  it("moves a card on screen before storing it, and keeps the move when storing fails", async () => {
    useNodeStore.setState({ nodes: [aNode(1, 1, { posX: 0, posY: 0, updatedAt: 1 })] });
    bridge.handle("update_node_position", () => {
      throw "Node not found";
    });
    await expect(store().updateNodePosition(1, { x: 35, y: 70 })).rejects.toBe("Node not found");
    expect(bridge.callsOf("update_node_position")).toEqual([{ id: 1, x: 35, y: 70 }]);
    expect(store().nodes[0]).toMatchObject({ posX: 35, posY: 70 });
    expect(store().nodes[0].updatedAt).toBeGreaterThan(1);
  });

  it("deletes cards in parallel and takes their arrows with them", async () => {
    useNodeStore.setState({ nodes: [aNode(1, 1), aNode(2, 1), aNode(3, 1)] });
    useRelationshipStore.setState({
      relationships: [aRelationship(7, 1, 2), aRelationship(8, 2, 3), aRelationship(9, 3, 3)],
    });
    const pending: ReturnType<typeof deferred<unknown>>[] = [];
    bridge.handle("delete_node", () => {
      const answer = deferred<unknown>();
      pending.push(answer);
      return answer.promise;
    });
    const deleting = store().deleteNodes([1, 2]);
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending.forEach((answer) => answer.resolve(null));
    await deleting;
    expect(store().nodes.map((n) => n.id)).toEqual([3]);
    expect(useRelationshipStore.getState().relationships.map((r) => r.id)).toEqual([9]);
  });

  it("on a partial failure removes the cards that are gone and passes the failure on", async () => {
    useNodeStore.setState({ nodes: [aNode(1, 1), aNode(2, 1)] });
    useRelationshipStore.setState({ relationships: [aRelationship(7, 1, 2)] });
    bridge.handle("delete_node", (args) => {
      if (args.id === 2) throw "Failed to delete node: busy";
      return null;
    });
    await expect(store().deleteNodes([1, 2])).rejects.toBe("Failed to delete node: busy");
    expect(store().nodes.map((n) => n.id)).toEqual([2]);
    expect(useRelationshipStore.getState().relationships).toEqual([]);
  });

  it("tells no subscriber when asked to remove nothing", () => {
    useNodeStore.setState({ nodes: [aNode(1, 1)] });
    const listener = vi.fn();
    const unsubscribe = useNodeStore.subscribe(listener);
    store().removeNodesByIds([]);
    unsubscribe();
    expect(listener).not.toHaveBeenCalled();
  });

  it("replaces a renamed card with the returned record and leaves it on failure", async () => {
    useNodeStore.setState({ nodes: [aNode(1, 1)] });
    bridge.handle("rename_node", (args) => aNode(1, 1, { displayName: String(args.displayName) }));
    await store().renameNode(1, "Exhibit A");
    expect(store().nodes[0].displayName).toBe("Exhibit A");
    bridge.handle("rename_node", () => {
      throw "Node not found";
    });
    await expect(store().renameNode(1, "B")).rejects.toBe("Node not found");
    expect(store().nodes[0].displayName).toBe("Exhibit A");
  });
});
