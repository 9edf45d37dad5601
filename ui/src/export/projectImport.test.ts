import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { useProjectStore } from "../stores/projectStore";
import { aNode, aProject, aRelationship } from "../testing/records";
import { resetDataStores } from "../testing/resetStores";
import { importProjectPackage, RESTORE_FOLDER_TITLE } from "./projectImport";

let bridge: FakeBridge;
let existing: Set<string>;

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
  files: [
    { nodeId: 20, path: "/home/ann/case/x.txt", fileName: "x.txt", isDir: false, contentBase64: "aGk=" },
    { nodeId: 21, path: "/home/ann/case/sub/y.txt", fileName: "y.txt", isDir: false, contentBase64: "" },
  ],
};

function answerDialogs(packageText: string, folder: string | null = "/restore") {
  bridge.handle("plugin:dialog|open", (args) =>
    (args.options as { directory?: boolean }).directory ? folder : "/downloads/case.quillory",
  );
  bridge.handle("plugin:fs|read_text_file", () => packageText);
}

const writes = () => bridge.calls.filter((call) => call.name === "plugin:fs|mkdir" || call.name === "plugin:fs|write_file");

beforeEach(() => {
  resetDataStores();
  useProjectStore.setState({ projects: [aProject(1, { name: "Case_ A" })] });
  bridge = installFakeBridge();
  existing = new Set(["/restore/Case_ A (Imported)"]);
  for (const level of ["debug", "log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  bridge.handle("plugin:path|join", (args) => (args.paths as string[]).join("/"));
  bridge.handle("plugin:fs|exists", (args) => existing.has(args.path as string));
  bridge.handle("plugin:fs|mkdir", () => null);
  bridge.handle("plugin:fs|write_file", () => null);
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
  it("restores the files into a new folder, then the project, cards, notes, tags and arrows", async () => {
    answerDialogs(JSON.stringify(bundle));
    const onRestoring = vi.fn();
    const project = await importProjectPackage(onRestoring);
    expect(project?.id).toBe(9);
    expect(onRestoring).toHaveBeenCalledOnce();
    expect(bridge.callsOf("plugin:dialog|open")[1]).toEqual({
      options: { directory: true, multiple: false, title: RESTORE_FOLDER_TITLE },
    });

    // "Case_ A" exists as a project, so the name and the folder take " (Imported)"; that folder
    // exists on disk, so the files go into the next free one.
    expect(bridge.callsOf("create_project")).toEqual([{ payload: { name: "Case_ A (Imported)", description: "d" } }]);
    const folder = "/restore/Case_ A (Imported) (2)";
    expect(writes().map((call) => [call.name, call.args])).toEqual([
      ["plugin:fs|mkdir", { path: folder, options: { recursive: true, within: "/restore" } }],
      ["plugin:fs|write_file", { path: `${folder}/x.txt`, base64: "aGk=", options: { within: folder } }],
      ["plugin:fs|mkdir", { path: `${folder}/sub`, options: { recursive: true, within: folder } }],
      ["plugin:fs|write_file", { path: `${folder}/sub/y.txt`, base64: "", options: { within: folder } }],
    ]);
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

  it.each([
    ["a file with a .. path", { ...bundle, files: [...bundle.files, { nodeId: 22, fileName: "../../etc/x", contentBase64: "" }] }],
    ["a package without files", { ...bundle, files: undefined }],
    ["a bad Base64 text", { ...bundle, files: [bundle.files[0], { ...bundle.files[1], contentBase64: "!!" }] }],
  ])("%s writes nothing and creates no project", async (_, damaged) => {
    answerDialogs(JSON.stringify(damaged));
    await expect(importProjectPackage(() => {})).rejects.toThrow("Invalid project export");
    expect(writes()).toEqual([]);
    expect(bridge.callsOf("create_project")).toEqual([]);
  });

  it("writes several files at once, but entries that meet at one path one at a time in the listed order", async () => {
    let inFlight = 0;
    let most = 0;
    bridge.handle("plugin:fs|write_file", async () => {
      most = Math.max(most, ++inFlight);
      await new Promise((resolve) => setTimeout(resolve, 0));
      --inFlight;
      return null;
    });
    answerDialogs(JSON.stringify(bundle));
    await importProjectPackage(() => {});
    expect(most).toBe(2);

    const file = (nodeId: number, path: string, contentBase64: string) => ({ nodeId, path, isDir: false, contentBase64 });
    const crafted = {
      ...bundle,
      files: [file(20, "/home/ann/case/x.txt", "aGk="), file(21, "/home/ann/case/x.txt", ""), file(22, "/home/ann/case/z.txt", "")],
    };
    most = 0;
    bridge.calls.length = 0;
    answerDialogs(JSON.stringify(crafted));
    await importProjectPackage(() => {});
    expect(most).toBe(1);
    expect(bridge.callsOf("plugin:fs|write_file").map((args) => [args.path, args.base64])).toEqual([
      ["/restore/Case_ A (Imported) (2)/x.txt", "aGk="],
      ["/restore/Case_ A (Imported) (2)/x.txt", ""],
      ["/restore/Case_ A (Imported) (2)/z.txt", ""],
    ]);
  });

  it("stops without a trace when a dialog is cancelled", async () => {
    answerDialogs(JSON.stringify(bundle), null);
    const onRestoring = vi.fn();
    expect(await importProjectPackage(onRestoring)).toBeNull();
    expect(onRestoring).not.toHaveBeenCalled();
    expect(bridge.callsOf("plugin:fs|read_text_file")).toEqual([]);
  });

  it("creates no folder for a package without files", async () => {
    answerDialogs(JSON.stringify({ ...bundle, files: [] }));
    await importProjectPackage(() => {});
    expect(writes()).toEqual([]);
    expect(bridge.callsOf("add_nodes")).toEqual([]);
    expect(bridge.callsOf("create_project")).toHaveLength(1);
  });
});
