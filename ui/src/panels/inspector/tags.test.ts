import { describe, expect, it } from "vitest";
import { joinTags, parseTags, tagsAfterEntry, tagsWithout, uniqueTags } from "./tags";

describe("parseTags", () => {
  it.each([
    [null, []],
    [undefined, []],
    ["", []],
    [" , ,", []],
    ["urgent", ["urgent"]],
    [" urgent , Smith ,,exhibit-3 ", ["urgent", "Smith", "exhibit-3"]],
    // stored tags are shown as they are: duplicates and odd characters stay
    ["a,A,a b,#x", ["a", "A", "a b", "#x"]],
  ])("%j gives %j", (text, tags) => {
    expect(parseTags(text)).toEqual(tags);
  });

  it("round-trips through the stored form", () => {
    expect(joinTags(["a", "b c"])).toBe("a,b c");
    expect(joinTags([])).toBe("");
    expect(parseTags(joinTags(["x", "y"]))).toEqual(["x", "y"]);
  });
});

describe("uniqueTags", () => {
  it("keeps the first form of each label, in order, comparing without letter case", () => {
    expect(uniqueTags(["Smith", "urgent", "SMITH", "Urgent", "x"])).toEqual(["Smith", "urgent", "x"]);
    expect(uniqueTags(["Éte", "éTE"])).toEqual(["Éte"]);
    expect(uniqueTags([])).toEqual([]);
  });
});

describe("tagsAfterEntry", () => {
  it.each([
    ["blank text does nothing", ["a"], "   ", null],
    ["empty text does nothing", ["a"], "", null],
    ["one label", [], "urgent", ["urgent"]],
    ["a space-separated pair gives two labels", [], "alpha beta", ["alpha", "beta"]],
    ["commas, spaces and tabs in runs", ["a"], " b,, c ,\td ", ["a", "b", "c", "d"]],
    ["a case duplicate of an existing label is not added", ["Smith"], "smith SMITH jones", ["Smith", "jones"]],
    ["duplicates within the entry are added once", [], "x X x", ["x"]],
    ["pieces with other characters are dropped", ["a"], "ok #bad wh@t fine", ["a", "ok", "fine"]],
    ["the allowed punctuation stays", [], "o'neil r&d v1.2 a_b x-y", ["o'neil", "r&d", "v1.2", "a_b", "x-y"]],
    ["letters and digits of any script stay", [], "Müller 東京 ٣٤", ["Müller", "東京", "٣٤"]],
    ["numbers that are no decimal digits are dropped", [], "½ x² ① Ⅻ 7", ["7"]],
    ["nothing valid still gives the list", ["a"], "#, $", ["a"]],
    ["existing labels keep their place and form", ["b", "A"], "a c", ["b", "A", "c"]],
  ])("%s", (_name, current, entry, expected) => {
    expect(tagsAfterEntry(current, entry)).toEqual(expected);
  });
});

describe("tagsWithout", () => {
  it("removes every label equal to the chip's text, and only those", () => {
    expect(tagsWithout(["a", "b", "a", "A"], "a")).toEqual(["b", "A"]);
    expect(tagsWithout(["a"], "a")).toEqual([]);
  });
});
