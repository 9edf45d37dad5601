import { describe, expect, it } from "vitest";
import { commonFolder, isStrictBase64, pathSegments, safeSegments } from "./packagePaths";

const common = (...paths: string[]) => commonFolder(paths.map(pathSegments)).join("/");

describe("package paths", () => {
  it("splits recorded paths at \"/\" only; a backslash belongs to the name", () => {
    expect(pathSegments("/home/ann//case/x.pdf")).toEqual(["home", "ann", "case", "x.pdf"]);
    expect(pathSegments("/home/ann/report\\v2.pdf")).toEqual(["home", "ann", "report\\v2.pdf"]);
  });

  it.each([
    { paths: ["/cases/a\\b.pdf", "/cases/a\\c.txt"], folder: "cases" },
    { paths: ["/home/ann/case/x.pdf", "/home/ann/case/sub/y.txt"], folder: "home/ann/case" },
    { paths: ["/home/ann/case/x.pdf"], folder: "home/ann/case" },
    { paths: ["/cases/A", "/cases/A/x.pdf", "/cases/A/sub/y.txt"], folder: "cases" },
    { paths: ["/a/one/x", "/b/two/y"], folder: "" },
    { paths: ["/a\\x/y", "/a\\z/y"], folder: "" },
    { paths: ["/a/x", "/a/x"], folder: "a" },
    { paths: [], folder: "" },
  ])("finds the common folder $folder of $paths", ({ paths, folder }) => {
    expect(common(...paths)).toBe(folder);
  });

  it("keeps a one-file package's file name below the common folder", () => {
    const segments = pathSegments("/home/ann/case/x.pdf");
    expect(segments.slice(commonFolder([segments]).length)).toEqual(["x.pdf"]);
  });

  it.each([
    ["x.pdf", ["x.pdf"]],
    ["sub/y.txt", ["sub", "y.txt"]],
    ["sub//y.txt", ["sub", "y.txt"]],
    ["..", null],
    ["../x", null],
    ["a/../../x", null],
    ["./x", null],
    ["a/./x", null],
    ["a\0b", null],
    ["", null],
    ["...", ["..."]],
    ["..x", ["..x"]],
  ])("judges the relative path %j", (path, segments) => {
    expect(safeSegments(path)).toEqual(segments);
  });

  it.each([
    ["", true],
    ["aGk=", true],
    ["aGk/", true],
    ["AAEC/w==", true],
    ["aGk", false],
    ["aG=k", false],
    ["a===", false],
    ["aGk-", false],
    ["aGk=\n", false],
    ["aGl=", false], // bits after the last byte
    ["aR==", false],
    ["aQ==", true],
  ])("judges the Base64 text %j", (text, valid) => {
    expect(isStrictBase64(text)).toBe(valid);
  });
});
