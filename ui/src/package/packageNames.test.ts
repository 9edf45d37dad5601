import { describe, expect, it } from "vitest";
import {
  cleanedImportName,
  distinctProjectName,
  packageFileName,
  projectFolderName,
} from "./packageNames";

describe("package names", () => {
  it.each([
    ["Case: Smith/Jones", "Case_ Smith_Jones.quillory"],
    ['  a\\b*c?d"e<f>g|h  ', "a_b_c_d_e_f_g_h.quillory"],
    ["   ", "project.quillory"],
    ["", "project.quillory"],
  ])("offers %j as %j", (name, file) => {
    expect(packageFileName(name)).toBe(file);
  });

  it.each([
    ["Case: Smith/Jones", "Case_ Smith_Jones"],
    [" spaced ", "spaced"],
    ["", "Imported Project"],
    [undefined, "Imported Project"],
    [42, "Imported Project"],
    ["  ", "Imported Project"],
  ])("cleans the imported name %j to %j", (name, cleaned) => {
    expect(cleanedImportName(name)).toBe(cleaned);
  });

  it("tells an imported project apart from the existing ones", () => {
    expect(distinctProjectName("Case", ["Other"])).toBe("Case");
    expect(distinctProjectName("Case", ["Case"])).toBe("Case (Imported)");
    expect(distinctProjectName("Case", ["Case", "Case (Imported)"])).toBe("Case (Imported 2)");
    expect(distinctProjectName("Case", ["Case", "Case (Imported)", "Case (Imported 2)"])).toBe("Case (Imported 3)");
    // Only exact names count.
    expect(distinctProjectName("Case", ["case", "Case "])).toBe("Case");
  });

  it("never lets the folder name climb out or be cut short", () => {
    expect(projectFolderName("Case_ Smith")).toBe("Case_ Smith");
    expect(projectFolderName("..")).toBe("Imported Project");
    expect(projectFolderName(".")).toBe("Imported Project");
    expect(projectFolderName("a\0b")).toBe("a_b");
    expect(projectFolderName("a/b")).toBe("a_b");
    expect(projectFolderName("...")).toBe("...");
  });
});
