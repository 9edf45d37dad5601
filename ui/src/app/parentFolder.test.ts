import { describe, expect, it } from "vitest";
import { parentFolderOf } from "./parentFolder";

describe("parent folder of a card's path", () => {
  it.each([
    ["/home/ann/case/report.pdf", "/home/ann/case"],
    ["/report.pdf", ""],
    ["report.pdf", ""],
    ["C:\\Cases\\one\\a.txt", "C:\\Cases\\one"],
    // A path with a backslash is cut at its last backslash, even when "/" follows it.
    ["/home/odd\\name/file.txt", "/home/odd"],
    ["/home/ann/folder/", "/home/ann/folder"],
  ])("%s -> %j", (path, folder) => {
    expect(parentFolderOf(path)).toBe(folder);
  });
});
