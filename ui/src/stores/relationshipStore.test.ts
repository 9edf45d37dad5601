import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { useProjectStore } from "./projectStore";
import { useRelationshipStore } from "./relationshipStore";

let bridge: FakeBridge;
const store = () => useRelationshipStore.getState();

beforeEach(() => {
  resetDataStores();
  useProjectStore.setState({ currentProjectId: 1 });
  bridge = installFakeBridge();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("relationship store", () => {
  it("creates with the eleven camelCase keys, offsets 0 when absent, and appends the answer", async () => {
    bridge.handle("create_relationship", () => aRelationship(5, 1, 2));
    await store().createRelationship({
      project_id: 1,
      source_id: 1,
      target_id: 2,
      type: "cites",
      bidirectional: true,
      control_x: 4,
      control_y: -3,
    });
    expect(bridge.callsOf("create_relationship")).toEqual([
      {
        projectId: 1,
        sourceId: 1,
        targetId: 2,
        type: "cites",
        bidirectional: true,
        controlX: 4,
        controlY: -3,
        startDx: 0,
        startDy: 0,
        endDx: 0,
        endDy: 0,
      },
    ]);
    expect(store().relationships.map((r) => r.id)).toEqual([5]);
  });

  it("passes a failed creation on and logs it", async () => {
    bridge.handle("create_relationship", () => {
      throw "Node not found";
    });
    const args = { project_id: 1, source_id: 1, target_id: 9, type: "", bidirectional: false, control_x: 0, control_y: 0 };
    await expect(store().createRelationship(args)).rejects.toBe("Node not found");
    expect(console.error).toHaveBeenCalledWith("Failed to create relationship:", "Node not found");
  });

  it("sends only the patch keys that are present and keeps the local patch when the update fails", async () => {
    useRelationshipStore.setState({ relationships: [aRelationship(5, 1, 2)] });
    bridge.handle("update_relationship", () => {
      throw "Relationship not found";
    });
    await store().updateRelationship(5, { controlX: 12, controlY: 8, type: undefined });
    expect(bridge.callsOf("update_relationship")).toEqual([{ id: 5, controlX: 12, controlY: 8 }]);
    expect(store().relationships[0]).toMatchObject({ controlX: 12, controlY: 8, type: "" });
    expect(console.error).toHaveBeenCalledWith("Failed to update relationship:", "Relationship not found");
  });

  it("removes an arrow before deleting it and never fails towards the caller", async () => {
    useRelationshipStore.setState({ relationships: [aRelationship(5, 1, 2), aRelationship(6, 2, 1)] });
    bridge.handle("delete_relationship", () => {
      throw "Failed to delete relationship: busy";
    });
    await store().deleteRelationship(5);
    expect(store().relationships.map((r) => r.id)).toEqual([6]);
  });

  it("drops a load of a project that is no longer current; a failed load is only logged", async () => {
    bridge.handle("list_relationships", () => {
      useProjectStore.setState({ currentProjectId: 2 });
      return [aRelationship(5, 1, 2)];
    });
    await store().loadRelationships(1);
    expect(store().relationships).toEqual([]);
    bridge.handle("list_relationships", () => {
      throw "Failed to fetch relationships: gone";
    });
    await expect(store().loadRelationships(2)).resolves.toBeUndefined();
    expect(console.error).toHaveBeenCalledWith("Failed to load relationships:", "Failed to fetch relationships: gone");
  });

  it("keeps an arrow created for a project that is no longer current off the board, and still returns it", async () => {
    bridge.handle("create_relationship", () => {
      useProjectStore.setState({ currentProjectId: 2 });
      return aRelationship(5, 1, 2);
    });
    const args = { project_id: 1, source_id: 1, target_id: 2, type: "", bidirectional: false, control_x: 0, control_y: 0 };
    await expect(store().createRelationship(args)).resolves.toMatchObject({ id: 5 });
    expect(store().relationships).toEqual([]);
  });
});
