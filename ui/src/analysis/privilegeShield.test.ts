import { describe, expect, it } from "vitest";
import { DEFAULT_PRIVILEGE_TERMS } from "../stores/preferenceValues";
import { aNode } from "../testing/records";
import type { Node } from "../types";
import { privilegeMatches, privilegePattern } from "./privilegeShield";

describe("privilegePattern", () => {
  it.each<[string[], string, boolean]>([
    [["c++"], "notes on C++ code", true],
    [["c++"], "cc code", false],
    [["a.b"], "a.b", true],
    [["a.b"], "axb", false],
    [["[x]"], "case [X] file", true],
    [["[x]"], "x", false],
    [["(1)", "$5"], "cost $5", true],
    [["^top"], "the ^TOP", true],
    [["^top"], "top", false],
    [["back\\slash|pipe"], "back\\slash|pipe", true],
    [["back\\slash|pipe"], "pipe", false],
    [["legal"], "Paralegal notes", true],
    [["work product"], "Work Product", true],
    [["", "memo"], "memo", true],
  ])("%j in %j: %s", (terms, text, found) => {
    expect(privilegePattern(terms)!.test(text)).toBe(found);
  });

  it("is none without a non-empty term", () => {
    expect(privilegePattern([])).toBeNull();
    expect(privilegePattern([""])).toBeNull();
  });

  it("keeps no state between tests", () => {
    const pattern = privilegePattern(["memo"])!;
    expect([pattern.test("memo"), pattern.test("memo"), pattern.global]).toEqual([true, true, false]);
  });
});

describe("privilegeMatches", () => {
  const memo = aNode(1, 1, { filePath: "/cases/Internal Memos/note.txt", tags: null });
  const tagged = aNode(2, 1, { filePath: "/cases/plain.txt", tags: "review,WORK PRODUCT" });
  const plain = aNode(3, 1, { filePath: "/cases/plain.txt", tags: "" });
  const flagged = (nodes: Node[], matchPaths: boolean, matchTags: boolean, terms = DEFAULT_PRIVILEGE_TERMS) =>
    [...privilegeMatches(nodes, { terms, matchPaths, matchTags }).keys()];

  it.each<[boolean, boolean, number[]]>([
    [true, true, [1, 2]],
    [true, false, [1]],
    [false, true, [2]],
    [false, false, []],
  ])("paths %s, tags %s flag %j", (paths, tags, ids) => {
    expect(flagged([memo, tagged, plain], paths, tags)).toEqual(ids);
  });

  it("searches the whole tags text at once", () => {
    expect(flagged([aNode(4, 1, { filePath: "/x", tags: "work,product" })], false, true, ["work,product"])).toEqual([4]);
  });

  it("flags nothing without terms", () => {
    expect(flagged([memo, tagged], true, true, [])).toEqual([]);
  });
});
