import { describe, expect, it } from "vitest";
import { INVALID_PACKAGE, planImport } from "./importPlan";

const project = { name: "Case", description: null, notes: "n", zoom: 1.2, pan: { x: 5, y: 6 }, gridVisible: false };
const records = (extra: Record<string, unknown> = {}) => ({ project, nodes: [], relationships: [], ...extra });

describe("import plan", () => {
  it.each([
    ["a null project", records({ project: null })],
    ["a project that is a list", records({ project: [] })],
    ["nodes that are not a list", records({ nodes: {} })],
    ["relationships that are missing", records({ relationships: undefined })],
    ["a node that is not an object", records({ nodes: [1] })],
  ])("refuses %s", (_, checked) => {
    expect(() => planImport(checked)).toThrow(INVALID_PACKAGE);
  });

  it("reads what the cards, notes, tags and arrows need, with defaults for what is missing", () => {
    // Complete and well formed: read as it stands.
    const seven = {
      id: 7,
      posX: 10,
      posY: 20,
      displayName: "Seven",
      notes: null,
      tags: "a,b",
      fileName: "a.txt",
      filePath: "/case/a.txt",
      generatedTag: "tree://3::/case",
    };
    const plan = planImport(
      records({
        nodes: [
          seven,
          { id: 8, posX: 1, posY: 2, fileName: 8, generatedTag: {} },
        ],
        relationships: [{ sourceId: 7, targetId: 8 }, { sourceId: 7, targetId: 8, generatedTag: "timeline://3::/case" }],
        project: { name: "Case", pan: { x: 1, y: 2 } },
      }),
    );
    expect(plan.nodes).toEqual([
      seven,
      {
        id: 8,
        posX: 1,
        posY: 2,
        displayName: null,
        notes: undefined,
        tags: undefined,
        fileName: null,
        filePath: null,
        generatedTag: null,
      },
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
      generatedTag: null,
    });
    expect(plan.relationships[1].generatedTag).toBe("timeline://3::/case");
    expect(plan.project).toMatchObject({ zoom: null, pan: { x: 1, y: 2 }, gridVisible: true, description: null });
  });
});
