import { describe, expect, it } from "vitest";
import { suggestedFileName } from "./exportFileName";

describe("suggestedFileName", () => {
  it.each([
    ["Case", ".png", "Case.png"],
    ["Case", "-report.pdf", "Case-report.pdf"],
    ["", ".svg", "canvas.svg"],
    [null, "-report.pdf", "canvas-report.pdf"],
    ["Smith v. Jones (2024)", ".pdf", "Smith v. Jones (2024).pdf"],
    ["A/B", ".png", "A_B.png"],
    ["../../etc/x", ".svg", ".._.._etc_x.svg"],
    ["/", "-report.pdf", "_-report.pdf"],
    ["back\\slash", ".png", "back\\slash.png"],
  ])("%j with %j gives %j", (name, ending, expected) => {
    expect(suggestedFileName(name, ending)).toBe(expected);
  });
});
