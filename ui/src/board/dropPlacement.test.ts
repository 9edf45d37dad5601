import { describe, expect, it } from "vitest";
import { planDrop } from "./dropPlacement";

describe("planDrop", () => {
  it("cascades files from the drop point by 26 units", () => {
    const plan = planDrop(["/a/one.txt", "/a/two.txt", "C:\\b\\three.pdf"], { x: 100, y: 100 });
    expect(plan).toEqual({
      hadHidden: false,
      inputs: [
        { path: "/a/one.txt", posX: 100, posY: 100 },
        { path: "/a/two.txt", posX: 126, posY: 126 },
        { path: "C:\\b\\three.pdf", posX: 152, posY: 152 },
      ],
    });
  });

  it.each([
    ["a hidden file beside a visible one", ["/a/.DS_Store", "/a/b.txt"], true, ["/a/b.txt"]],
    ["a bare name", ["notes.txt"], false, []],
    ["only hidden items", ["/x/.git", "C:\\y\\.hidden"], true, []],
    ["a dot in a folder name only", ["/x/.config/app.json"], false, ["/x/.config/app.json"]],
  ])("%s", (_name, paths, hadHidden, kept) => {
    const plan = planDrop(paths, { x: 0, y: 0 });
    expect(plan.hadHidden).toBe(hadHidden);
    expect(plan.inputs.map((input) => input.path)).toEqual(kept);
  });
});
