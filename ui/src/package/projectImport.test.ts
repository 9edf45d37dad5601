import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { useProjectStore } from "../stores/projectStore";
import { aNode, aProject, aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { importProjectPackage, RESTORE_FOLDER_TITLE } from "./projectImport";

let bridge: FakeBridge;

const bundle = {
  version: 1,
  project: { name: "Case: A", description: "d", notes: "pn", zoom: 1.5, pan: { x: 3, y: 4 }, gridVisible: false },
  nodes: [
    { id: 20, posX: 5, posY: 6, displayName: "", notes: "n20", tags: null },
    { id: 21, posX: 7, posY: 8, displayName: "Twenty-one", notes: null, tags: null },
    { id: 22, posX: 9, posY: 9, displayName: null, notes: "hidden", tags: "t" },
  ],
  relationships: [
    { sourceId: 20, targetId: 21, type: "sent", bidirectional: true, controlX: 1, controlY: 2, startDx: 3, startDy: 4, endDx: 5, endDy: 6 },
    { sourceId: 22, targetId: 21, type: "x" },
  ],
};
const folder = "/restore/Case_ A (Imported) (2)";
const restored = { folder, restored: [[20, `${folder}/x.txt`], [21, `${folder}/sub/y.txt`]] };

function answerDialogs(folder: string | null = "/restore") {
  bridge.handle("plugin:dialog|open", (args) =>
    (args.options as { directory?: boolean }).directory ? folder : "/downloads/case.quillory",
  );
}

beforeEach(() => {
  resetDataStores();
  useProjectStore.setState({ projects: [aProject(1, { name: "Case_ A" })] });
  bridge = installFakeBridge();
  for (const level of ["debug", "log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  bridge.handle("plugin:package|check", () => ({ ...bundle, rid: 4, entryCount: 2 }));
  bridge.handle("plugin:package|restore", () => restored);
  bridge.handle("list_projects", () => useProjectStore.getState().projects);
  bridge.handle("create_project", (args) => aProject(9, args.payload as object));
  bridge.handle("update_project_notes", (args) => aProject(9, { notes: args.notes as string }));
  bridge.handle("update_project_viewport", () => aProject(9));
  bridge.handle("add_nodes", () => [aNode(100, 9), aNode(101, 9)]);
  bridge.handle("update_node_notes_tags", (args) => aNode(args.id as number, 9));
  bridge.handle("create_relationship", (args) => aRelationship(50, args.sourceId as number, args.targetId as number, 9));
  bridge.handle("list_nodes", () => []);
  bridge.handle("list_relationships", () => []);
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("project import", () => {
  it("has the host restore the files into a new folder, then restores the project, cards, notes, tags and arrows", async () => {
    answerDialogs();
    const onRestoring = vi.fn();
    const imported = await importProjectPackage(onRestoring);
    expect(imported?.project.id).toBe(9);
    expect(imported?.leftOut).toEqual({ count: 0, names: [] });
    expect(onRestoring).toHaveBeenCalledOnce();
    expect(bridge.callsOf("plugin:dialog|open")[1]).toEqual({
      options: { directory: true, multiple: false, title: RESTORE_FOLDER_TITLE },
    });

    // "Case_ A" exists as a project, so the name and the folder take " (Imported)".
    expect(bridge.callsOf("create_project")).toEqual([{ payload: { name: "Case_ A (Imported)", description: "d" } }]);
    expect(bridge.callsOf("plugin:package|check")).toEqual([{ path: "/downloads/case.quillory" }]);
    expect(bridge.callsOf("plugin:package|restore")).toEqual([{ rid: 4, folder: "/restore", folderName: "Case_ A (Imported)" }]);
    expect(useProjectStore.getState().currentProjectId).toBe(9);
    expect(bridge.callsOf("update_project_notes")).toEqual([{ id: 9, notes: "pn" }]);
    expect(bridge.callsOf("update_project_viewport")).toEqual([
      { payload: { id: 9, zoom: 1.5, panX: 3, panY: 4, gridVisible: false } },
    ]);
    // Node 22 had no file entry: it is not re-created, and neither is its arrow.
    expect(bridge.callsOf("add_nodes")).toEqual([
      {
        payload: {
          projectId: 9,
          nodes: [
            { path: `${folder}/x.txt`, posX: 5, posY: 6, displayName: null },
            { path: `${folder}/sub/y.txt`, posX: 7, posY: 8, displayName: "Twenty-one" },
          ],
        },
      },
    ]);
    expect(bridge.callsOf("update_node_notes_tags")).toEqual([{ id: 100, notes: "n20" }]);
    expect(bridge.callsOf("create_relationship")).toEqual([
      { projectId: 9, sourceId: 100, targetId: 101, type: "sent", bidirectional: true, controlX: 1, controlY: 2, startDx: 3, startDy: 4, endDx: 5, endDy: 6 },
    ]);
    expect(bridge.callsOf("list_nodes")).not.toHaveLength(0);
  });

  it("leaves out the cards whose files were missing when the package was made, and names them", async () => {
    answerDialogs();
    const nodes = [
      { id: 30, posX: 0, posY: 0, displayName: "", fileName: "kept.txt" },
      { id: 31, posX: 0, posY: 0, displayName: "Lost draft", fileName: "vanished.txt" },
      { id: 32, posX: 0, posY: 0, displayName: "", fileName: "gone.pdf" },
      { id: 33, posX: 0, posY: 0, displayName: null, fileName: null },
    ];
    const relationships = [{ sourceId: 30, targetId: 31, type: "" }];
    bridge.handle("plugin:package|check", () => ({ ...bundle, nodes, relationships, rid: 4, entryCount: 4 }));
    bridge.handle("plugin:package|restore", () => ({ folder, restored: [[30, `${folder}/kept.txt`]], missing: [31, 32, 33, 99] }));
    bridge.handle("add_nodes", () => [aNode(100, 9)]);

    const imported = await importProjectPackage(() => {});
    expect(imported?.leftOut).toEqual({ count: 3, names: ["Lost draft", "gone.pdf", "Node 33"] });
    expect((bridge.callsOf("add_nodes")[0].payload as { nodes: unknown[] }).nodes).toEqual([
      { path: `${folder}/kept.txt`, posX: 0, posY: 0, displayName: null },
    ]);
    // An arrow to a card that was left out is not drawn.
    expect(bridge.callsOf("create_relationship")).toEqual([]);
  });

  it("gives the cards and arrows of a restored folder's views to the new project and the restored folder", async () => {
    answerDialogs();
    const tree = "tree://3::/home/ann/case";
    const elsewhere = "timeline://3::/home/ann/not-in-package";
    const nodes = [
      { id: 40, posX: 0, posY: 0, fileName: "case", filePath: "/home/ann/case", generatedTag: null },
      { id: 41, posX: 0, posY: 0, fileName: "a.txt", filePath: "/home/ann/case/a.txt", generatedTag: tree },
      { id: 42, posX: 0, posY: 0, fileName: "b.txt", filePath: "/home/ann/case/b.txt", generatedTag: elsewhere },
    ];
    const relationships = [
      { sourceId: 40, targetId: 41, type: "", generatedTag: tree },
      { sourceId: 41, targetId: 42, type: "", generatedTag: elsewhere },
      { sourceId: 40, targetId: 42, type: "drawn", generatedTag: null },
    ];
    bridge.handle("plugin:package|check", () => ({ ...bundle, nodes, relationships, rid: 4, entryCount: 3 }));
    bridge.handle("plugin:package|restore", () => ({
      folder,
      restored: [[40, `${folder}/case`], [41, `${folder}/case/a.txt`], [42, `${folder}/case/b.txt`]],
      missing: [],
    }));
    bridge.handle("add_nodes", () => [aNode(100, 9), aNode(101, 9), aNode(102, 9)]);

    await importProjectPackage(() => {});
    const newTree = `tree://9::${folder}/case`;
    expect((bridge.callsOf("add_nodes")[0].payload as { nodes: { generatedTag?: string }[] }).nodes.map((n) => n.generatedTag)).toEqual([
      undefined,
      newTree,
      undefined,
    ]);
    expect(bridge.callsOf("create_relationship").map((args) => [args.sourceId, args.targetId, args.generatedTag])).toEqual([
      [100, 101, newTree],
      [101, 102, undefined],
      [100, 102, undefined],
    ]);
  });

  it("creates no project when the host refuses the package", async () => {
    answerDialogs();
    bridge.handle("plugin:package|check", () => {
      throw "Invalid project export";
    });
    await expect(importProjectPackage(() => {})).rejects.toBe("Invalid project export");
    expect(bridge.callsOf("plugin:package|restore")).toEqual([]);
    expect(bridge.callsOf("create_project")).toEqual([]);
  });

  it("has the host drop the checked package when its records are refused", async () => {
    answerDialogs();
    bridge.handle("plugin:package|check", () => ({ ...bundle, nodes: [7], rid: 5, entryCount: 2 }));
    bridge.handle("plugin:package|release", () => null);
    await expect(importProjectPackage(() => {})).rejects.toThrow("Invalid project export");
    expect(bridge.callsOf("plugin:package|release")).toEqual([{ rid: 5 }]);
    expect(bridge.callsOf("plugin:package|restore")).toEqual([]);
    expect(bridge.callsOf("create_project")).toEqual([]);
  });

  it("records the project only once the host answers that the files are in place, and none when the restore fails", async () => {
    answerDialogs();
    let finishRestore: (answer: unknown) => void = () => {};
    bridge.handle("plugin:package|restore", () => new Promise((resolve) => (finishRestore = resolve)));
    const importing = importProjectPackage(() => {});
    await vi.waitFor(() => expect(bridge.callsOf("plugin:package|restore")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge.callsOf("create_project")).toEqual([]);
    finishRestore(restored);
    expect((await importing)?.project.id).toBe(9);
    expect(bridge.callsOf("create_project")).toHaveLength(1);

    bridge.handle("plugin:package|restore", () => {
      throw "failed to write /restore/.quillory-import-Ab12Cd/x.txt: No space left on device";
    });
    await expect(importProjectPackage(() => {})).rejects.toMatch(/No space left/);
    expect(bridge.callsOf("create_project")).toHaveLength(1);
    expect(bridge.callsOf("add_nodes")).toHaveLength(1);
  });

  it("stops without a trace when a dialog is cancelled", async () => {
    answerDialogs(null);
    const onRestoring = vi.fn();
    expect(await importProjectPackage(onRestoring)).toBeNull();
    expect(onRestoring).not.toHaveBeenCalled();
    expect(bridge.callsOf("plugin:package|check")).toEqual([]);
  });
});
