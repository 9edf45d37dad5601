import { describe, expect, it } from "vitest";
import { INVALID_PACKAGE, planImport } from "./importPlan";

const project = { name: "Case", description: null, notes: "n", zoom: 1.2, pan: { x: 5, y: 6 }, gridVisible: false };
const file = (nodeId: number, path: string, extra: Record<string, unknown> = {}) => ({
  nodeId,
  path,
  fileName: path.split("/").at(-1),
  isDir: false,
  contentBase64: "aGk=",
  ...extra,
});
const bundle = (files: unknown[], extra: Record<string, unknown> = {}) => ({
  version: 1,
  project,
  nodes: [],
  relationships: [],
  files,
  ...extra,
});

describe("import plan", () => {
  it.each([
    ["null", null],
    ["an array", []],
    ["a package without files", { project, nodes: [], relationships: [] }],
    ["a package with a null project", { project: null, nodes: [], relationships: [], files: [] }],
    ["a package whose nodes are not a list", { project, nodes: {}, relationships: [], files: [] }],
  ])("refuses %s", (_, parsed) => {
    expect(() => planImport(parsed)).toThrow(INVALID_PACKAGE);
  });

  it("restores below the common folder, in package order", () => {
    const plan = planImport(
      bundle([
        file(1, "/cases/A/x.pdf"),
        file(2, "/cases/A/sub/y.txt", { contentBase64: null }),
        file(3, "/cases/A/sub", { isDir: true, contentBase64: null }),
        { nodeId: 4, fileName: "loose.txt", isDir: false, contentBase64: "" },
        { nodeId: 5, isDir: false },
      ]),
    );
    expect(plan.entries).toEqual([
      { segments: ["x.pdf"], isDir: false, contentBase64: "aGk=", nodeId: 1 },
      { segments: ["sub", "y.txt"], isDir: false, contentBase64: "", nodeId: 2 },
      { segments: ["sub"], isDir: true, contentBase64: "", nodeId: 3 },
      { segments: ["loose.txt"], isDir: false, contentBase64: "", nodeId: 4 },
      { segments: ["file-5"], isDir: false, contentBase64: "", nodeId: 5 },
    ]);
    expect(plan.project).toEqual({ ...project, name: "Case" });
  });

  it.each([
    ["a .. segment in a file name", [{ nodeId: 1, fileName: "../evil", contentBase64: "" }]],
    ["a bare .. file name", [{ nodeId: 1, fileName: "..", contentBase64: "" }]],
    ["a . segment", [file(1, "/a/x"), { nodeId: 2, fileName: "./y", contentBase64: "" }]],
    ["a .. segment below the common folder", [file(1, "/a/b/x"), file(2, "/a/b/../../../etc/y")]],
    ["a NUL byte", [file(1, "/a/b/x\0y"), file(2, "/a/b/z")]],
    ["a Base64 text that is not standard", [file(1, "/a/x", { contentBase64: "aGk" })]],
    ["a Base64 text with line breaks", [file(1, "/a/x", { contentBase64: "aGk=\naGk=" })]],
    ["an entry that is not an object", [file(1, "/a/x"), "x"]],
  ])("refuses %s before anything is written", (_, files) => {
    expect(() => planImport(bundle(files))).toThrow(INVALID_PACKAGE);
  });

  it("reads what the cards, notes, tags and arrows need, with defaults for what is missing", () => {
    const plan = planImport(
      bundle([], {
        nodes: [
          { id: 7, posX: 10, posY: 20, displayName: "Seven", notes: null, tags: "a,b" },
          { id: 8, posX: 1, posY: 2 },
        ],
        relationships: [{ sourceId: 7, targetId: 8 }],
        project: { name: "Case", pan: { x: 1, y: 2 } },
      }),
    );
    expect(plan.nodes).toEqual([
      { id: 7, posX: 10, posY: 20, displayName: "Seven", notes: null, tags: "a,b" },
      { id: 8, posX: 1, posY: 2, displayName: null, notes: undefined, tags: undefined },
    ]);
    expect(plan.relationships[0]).toEqual({
      sourceId: 7,
      targetId: 8,
      type: "",
      bidirectional: false,
      controlX: 0,
      controlY: 0,
      startDx: 0,
      startDy: 0,
      endDx: 0,
      endDy: 0,
    });
    expect(plan.project).toMatchObject({ zoom: null, pan: { x: 1, y: 2 }, gridVisible: true, description: null });
  });
});
