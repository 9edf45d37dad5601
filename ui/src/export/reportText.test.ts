import { describe, expect, it } from "vitest";
import { reportText } from "./reportText";

describe("reportText", () => {
  it.each([
    ["a tab becomes a space", "Δelta ✓\tafter a tab", "Δelta ✓ after a tab"],
    ["tabs in a row each become a space", "a\t\tb", "a  b"],
    ["line breaks stay", "one\ntwo\n\nthree", "one\ntwo\n\nthree"],
    ["a carriage return before a line feed goes", "one\r\ntwo", "one\ntwo"],
    ["a carriage return alone breaks the line", "one\rtwo", "one\ntwo"],
    ["C0 controls go", "a\u0000b\u0001c\u0007d\u000Be\u000Cf\u001Bg\u001Fh", "abcdefgh"],
    ["DEL and C1 controls go", "a\u007Fb\u0080c\u0085d\u009Fe", "abcde"],
    ["characters either side of the controls stay", "\u00A0Ω\u00FF\u2028✓ ", "\u00A0Ω\u00FF\u2028✓ "],
    ["a text of controls alone becomes empty", "\u0001\u0002\u009B", ""],
  ])("%s", (_case, text, expected) => {
    expect(reportText(text)).toBe(expected);
  });
});
