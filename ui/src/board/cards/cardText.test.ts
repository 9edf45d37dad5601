import { describe, expect, it } from "vitest";
import { cardName, cutName, typeIcon, typeLabel } from "./cardText";
import { cardStyle, type CardState } from "./cardStyle";
import { isDuplicateRelationship } from "../arrows/duplicateRule";

describe("card names", () => {
  it.each([
    ["exactly twenty", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"],
    ["twenty-six", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopq..."],
    ["emoji count as one", "📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁", "📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁📁"],
    ["emoji at the cut", "abcdefghijklmnop👨‍👩‍👧xyzw", "abcdefghijklmnop👨‍👩‍👧..."],
  ])("%s", (_name, name, shown) => {
    expect(cutName(name)).toBe(shown);
  });

  it("falls back to the file name, FILE and the page icon", () => {
    expect(cardName({ displayName: "", fileName: "a.txt" })).toBe("a.txt");
    expect(typeLabel("")).toBe("FILE");
    expect(typeIcon(null)).toBe("\u{1F4C4}");
    expect(typeIcon("jpg")).toBe("\u{1F4C4}");
    expect(typeIcon("JPG")).toBe("\u{1F5BC}\u{FE0F}");
    expect(typeIcon("FOLDER")).toBe("\u{1F4C1}");
  });
});

describe("card colours", () => {
  const plain: CardState = {
    selected: false,
    hovered: false,
    dropTarget: false,
    focused: false,
    dimmed: false,
    missing: false,
  };
  it.each<[string, Partial<CardState>, Partial<ReturnType<typeof cardStyle>>]>([
    ["plain", {}, { bodyStroke: "#38bdf8", bodyStrokeWidth: 1.5, shadowBlur: 8, headerFill: "#e0f2fe" }],
    [
      "missing and selected",
      { missing: true, selected: true },
      { bodyStroke: "#f87171", bodyStrokeWidth: 3, headerFill: "#fee2e2", bodyOpacity: 0.85 },
    ],
    [
      "selected, hovered and focused",
      { selected: true, hovered: true, focused: true },
      { bodyStroke: "#8b5cf6", bodyStrokeWidth: 4, shadowBlur: 25, bodyFill: "#f0f9ff" },
    ],
    [
      "drop target",
      { dropTarget: true },
      { bodyStroke: "#22c55e", bodyFill: "#f0f9ff", bodyStrokeWidth: 2.5, shadowOffsetY: 6 },
    ],
    [
      "missing with the critical path on",
      { missing: true, criticalColour: "#abcdef" },
      { headerFill: "#abcdef", labelColour: "#0f172a", iconColour: "#b91c1c" },
    ],
    ["dimmed", { dimmed: true }, { opacity: 0.35 }],
  ])("%s", (_name, state, expected) => {
    expect(cardStyle({ ...plain, ...state })).toMatchObject(expected);
  });
});

describe("duplicate rule", () => {
  const oneWayAB = [{ sourceId: 1, targetId: 2, bidirectional: false }];
  const twoWayAB = [{ sourceId: 1, targetId: 2, bidirectional: true }];
  it.each([
    ["A→B one-way again", oneWayAB, 1, 2, false, true],
    ["B→A one-way beside A→B", oneWayAB, 2, 1, false, false],
    ["A↔B beside one-way A→B", oneWayAB, 1, 2, true, false],
    ["B↔A beside two-way A↔B", twoWayAB, 2, 1, true, true],
    ["A→B one-way beside two-way A↔B", twoWayAB, 1, 2, false, false],
  ])("%s", (_name, existing, source, target, bidirectional, refused) => {
    expect(isDuplicateRelationship(existing, source, target, bidirectional)).toBe(refused);
  });
});
