import { describe, expect, it } from "vitest";
import { planDrop } from "./dropPlacement";

describe("planDrop", () => {
  it("cascades files from the drop point by 26 units", () => {
    const plan = planDrop(["/a/one.txt", "/a/two.txt", "/b/three.pdf"], { x: 100, y: 100 });
    expect(plan).toEqual({
      hadHidden: false,
      inputs: [
        { path: "/a/one.txt", posX: 100, posY: 100 },
        { path: "/a/two.txt", posX: 126, posY: 126 },
        { path: "/b/three.pdf", posX: 152, posY: 152 },
      ],
    });
  });

  it.each([
    ["a hidden file beside a visible one", ["/a/.DS_Store", "/a/b.txt"], true, ["/a/b.txt"]],
    ["a bare name", ["notes.txt"], false, []],
    ["only hidden items", ["/x/.git", "/y/.hidden"], true, []],
    // "\" is an ordinary character in a name: only the part after the last "/" is judged.
    ["a backslash before a dot", ["/home/u/a\\.b"], false, ["/home/u/a\\.b"]],
    ["a dot name holding a backslash", ["/home/u/.x\\y"], true, []],
    ["a path with backslashes only", ["C:\\y\\b.txt"], false, []],
    ["a dot in a folder name only", ["/x/.config/app.json"], false, ["/x/.config/app.json"]],
  ])("%s", (_name, paths, hadHidden, kept) => {
    const plan = planDrop(paths, { x: 0, y: 0 });
    expect(plan.hadHidden).toBe(hadHidden);
    expect(plan.inputs.map((input) => input.path)).toEqual(kept);
  });
});
