import { describe, expect, it } from "vitest";
import { importedTags } from "./importedTags";

const restored = new Map([
  ["/home/ann/case", "/restore/Case/case"],
  ["/home/ann/case/sub", "/restore/Case/case/sub"],
  ["/home/ann/odd::name", "/restore/Case/odd::name"],
]);

describe("imported tags", () => {
  it.each([
    ["a tree of a restored folder", "tree://3::/home/ann/case", "tree://9::/restore/Case/case"],
    ["a timeline of a restored folder", "timeline://3::/home/ann/case/sub", "timeline://9::/restore/Case/case/sub"],
    ["a folder path holding the separator", "tree://3::/home/ann/odd::name", "tree://9::/restore/Case/odd::name"],
    ["a folder that was not restored", "tree://3::/home/ann/elsewhere", null],
    ["a path that only starts like a restored folder", "tree://3::/home/ann/case/", null],
    ["another kind of view", "grid://3::/home/ann/case", null],
    ["a tag without a project", "tree://::/home/ann/case", null],
    ["no tag", null, null],
  ])("%s", (_, tag, expected) => {
    expect(importedTags(9, restored)(tag)).toBe(expected);
  });
});
