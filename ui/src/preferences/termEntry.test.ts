import { describe, expect, it } from "vitest";
import { DEFAULT_PRIVILEGE_TERMS } from "../stores/preferenceValues";
import { isAllowedTerm, termsFromEntry, withEnteredTerms, withoutTerm } from "./termEntry";

describe("term entry", () => {
  it("adds only new terms with allowed characters", () => {
    const next = withEnteredTerms(DEFAULT_PRIVILEGE_TERMS, "Attorney, work-product, §12");
    expect(next).toEqual([...DEFAULT_PRIVILEGE_TERMS, "work-product"]);
  });

  it("does nothing for an empty or blank entry", () => {
    expect(withEnteredTerms(["a"], "")).toBeNull();
    expect(withEnteredTerms(["a"], "   \n")).toBeNull();
    expect(withEnteredTerms(["a"], " , ,")).toEqual(["a"]);
  });

  it("keeps the first form of a repeated term and the order", () => {
    expect(withEnteredTerms(["Legal"], "LEGAL, memo, Memo, draft")).toEqual(["Legal", "memo", "draft"]);
  });

  it.each([
    ["Smith & Jones", true],
    ["o'brien", true],
    ["v1.2_final", true],
    ["Vertraulich", true],
    ["機密", true],
    ["секретно 2", true],
    ["tab\tinside", true],
    ["§12", false],
    ["a/b", false],
    ["50%", false],
    ["x@y", false],
    ["", false],
  ])("allows %j: %s", (term, allowed) => {
    expect(isAllowedTerm(term)).toBe(allowed);
  });

  it("splits at commas and trims each piece", () => {
    expect(termsFromEntry("  one ,two,, three  ")).toEqual(["one", "two", "three"]);
  });

  it("removes every term equal to the chip's", () => {
    expect(withoutTerm(["a", "b", "a", "c"], "a")).toEqual(["b", "c"]);
    expect(withoutTerm(["a", "B"], "b")).toEqual(["a", "B"]);
  });
});
