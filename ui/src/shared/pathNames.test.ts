import { describe, expect, it } from "vitest";
import { pathBelow } from "./pathNames";

describe("pathBelow", () => {
  it.each([
    ["a name in the folder", "/case", "/case/bad \uFFFD.txt", "bad \uFFFD.txt"],
    ["a name deeper down", "/case", "/case/sub/deeper/\uFFFD\uFFFD-bin.txt", "sub/deeper/\uFFFD\uFFFD-bin.txt"],
    ["a folder named with a bad byte, and a name below it", "/case", "/case/\uFFFD/x", "\uFFFD/x"],
    ["the file system's root as the folder", "/", "/\uFFFD.txt", "\uFFFD.txt"],
    ["a folder written with a final slash", "/case/", "/case/sub/x", "sub/x"],
    ["a sibling whose name starts with the folder's", "/case", "/case-2/x", "/case-2/x"],
    ["the folder itself", "/case", "/case/", "/case/"],
    ["a path elsewhere", "/case", "/other/x", "/other/x"],
  ])("%s", (_case, folder, path, expected) => {
    expect(pathBelow(folder, path)).toBe(expected);
  });
});
