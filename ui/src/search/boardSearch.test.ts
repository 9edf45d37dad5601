import { describe, expect, it } from "vitest";
import { aNode, aRelationship } from "../testing/records";
import {
  DEFAULT_FILTERS,
  availableFileTypes,
  filtersActive,
  highlightedCards,
  projectSearchTerm,
  searchBoard,
  type SearchFilters,
} from "./boardSearch";

// Four cards: 1 → 2 labelled "reply", 3 and 4 without arrows.
const nodes = [
  aNode(1, 1, { fileName: "zeta memo.pdf", fileType: "PDF" }),
  aNode(2, 1, { fileName: "Alpha memo.docx", fileType: "DOCX", tags: "client" }),
  aNode(3, 1, { fileName: "beta memo", fileType: "FOLDER" }),
  aNode(4, 1, { fileName: "photo.png", fileType: "" }),
];
const relationships = [aRelationship(10, 1, 2, 1, { type: "Reply to" }), aRelationship(11, 2, 1, 1, { type: "cc" })];
const filters = (changes: Partial<SearchFilters>): SearchFilters => ({ ...DEFAULT_FILTERS, ...changes });
const ids = (set: Set<number>) => [...set].sort();

describe("searchBoard", () => {
  it("lists matches by file name, letter case aside, and highlights them", () => {
    const result = searchBoard("memo", DEFAULT_FILTERS, nodes, relationships);
    expect([result.matches.length, result.matches.at(0)]).toEqual([3, 2]);
    expect(result.matches.ids()).toEqual([2, 3, 1]);
    expect(result.matches.at(2)).toBe(1);
    expect(ids(result.nodeIds)).toEqual([1, 2, 3]);
    expect(result.relationshipIds.size).toBe(0);
    expect(result.noMatch).toBe(false);
  });

  it("keeps the store's order for equal names", () => {
    const twins = [aNode(7, 1, { fileName: "same" }), aNode(5, 1, { fileName: "same" }), aNode(6, 1, { fileName: "Same" })];
    const matches = searchBoard("same", DEFAULT_FILTERS, twins, []).matches;
    expect(matches.at(0)).toBe(7);
    expect(matches.ids().slice(0, 2)).toEqual([7, 5]);
  });

  it("matches arrows by label without a match list; NOT label keeps every card", () => {
    const label = searchBoard("label:reply", DEFAULT_FILTERS, nodes, relationships);
    expect([ids(label.nodeIds), ids(label.relationshipIds), label.matches.length, label.noMatch]).toEqual([[], [10], 0, false]);
    expect(ids(highlightedCards(label, relationships))).toEqual([1, 2]);

    const negated = searchBoard("NOT label:reply", DEFAULT_FILTERS, nodes, relationships);
    expect(ids(negated.nodeIds)).toEqual([1, 2, 3, 4]);
    expect(ids(negated.relationshipIds)).toEqual([11]);
  });

  it.each<[string, Partial<SearchFilters>, number[], boolean]>([
    ["memo", { excludedFileTypes: new Set(["PDF"]) }, [2, 3], false],
    ["memo", { filterConnected: false }, [3], false],
    ["", { filterOrphaned: false }, [1, 2], false],
    ["", { excludedFileTypes: new Set(["", "FOLDER"]) }, [1, 2, 4], false],
    ["nothing here", {}, [], true],
    ["OR foo", {}, [], true],
    ["(a OR b", { filterOrphaned: false }, [1, 2], false],
    ["memo", { filterConnected: false, filterOrphaned: false }, [], true],
  ])("%j with %j highlights %j (no match: %s)", (text, changes, found, noMatch) => {
    const result = searchBoard(text, filters(changes), nodes, relationships);
    expect(ids(result.nodeIds)).toEqual(found);
    expect(result.noMatch).toBe(noMatch);
  });

  it("builds no match list without a query", () => {
    expect(searchBoard("", filters({ filterConnected: false }), nodes, relationships).matches.length).toBe(0);
  });

  it("lets the filters pass every arrow", () => {
    const result = searchBoard("l:cc", filters({ filterConnected: false }), nodes, relationships);
    expect(ids(result.relationshipIds)).toEqual([11]);
  });
});

describe("search helpers", () => {
  it.each<[string, string | null]>([
    ["project:Alpha ", "alpha"],
    ["PROJECT:", ""],
    [" project:alpha", null],
    ["x project:alpha", null],
  ])("project term of %j is %j", (text, term) => {
    expect(projectSearchTerm(text)).toBe(term);
  });

  it("knows when a filter is active", () => {
    expect(filtersActive(DEFAULT_FILTERS)).toBe(false);
    expect(filtersActive(filters({ filterOrphaned: false }))).toBe(true);
    expect(filtersActive(filters({ excludedFileTypes: new Set(["PDF"]) }))).toBe(true);
  });

  it("lists the board's file types by character code", () => {
    expect(availableFileTypes([...nodes, aNode(9, 1, { fileType: "PDF" }), aNode(8, 1, { fileType: "bin" })])).toEqual([
      "DOCX",
      "FOLDER",
      "PDF",
      "bin",
    ]);
  });
});
