import { describe, expect, it } from "vitest";
import { parentFolderOf } from "./parentFolder";

describe("parent folder of a card's path", () => {
  it.each([
    ["/home/ann/case/report.pdf", "/home/ann/case"],
    ["/report.pdf", ""],
    ["report.pdf", ""],
    // "\" is an ordinary character in a name: only "/" separates.
    ["/home/ann/report\\v2.pdf", "/home/ann"],
    ["/home/odd\\name/file.txt", "/home/odd\\name"],
    ["C:\\Cases\\one\\a.txt", ""],
    ["/home/ann/folder/", "/home/ann/folder"],
  ])("%s -> %j", (path, folder) => {
    expect(parentFolderOf(path)).toBe(folder);
  });
});
