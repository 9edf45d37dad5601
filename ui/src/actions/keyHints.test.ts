import { describe, expect, it } from "vitest";
import { hintText, keyCapText } from "./keyHints";

describe("hintText", () => {
  const cases: [string[], string, string][] = [
    [["Mod", "Shift", "Z"], "CtrlShiftZ", "⌘⇧Z"],
    [["Mod", "Alt", "G"], "CtrlAltG", "⌘⌥G"],
    [["Mod", "Alt", "R"], "CtrlAltR", "⌘⌥R"],
    [["Mod", "+"], "Ctrl+", "⌘+"],
    [["Mod", "Shift", "/"], "CtrlShift/", "⌘⇧/"],
    [["Esc"], "Esc", "Esc"],
    [["?"], "?", "?"],
    [[], "", ""],
  ];
  it.each(cases)("%j reads %s elsewhere and %s on Apple platforms", (keys, other, apple) => {
    expect(hintText(keys, false)).toBe(other);
    expect(hintText(keys, true)).toBe(apple);
  });
});

describe("keyCapText", () => {
  const cases: [string, string, string][] = [
    ["Mod", "Ctrl", "⌘"],
    ["Shift", "Shift", "⇧"],
    ["Alt", "Alt", "Alt"],
    ["Space", "Space", "Space"],
    ["Esc", "Esc", "Esc"],
  ];
  it.each(cases)("%s reads %s elsewhere and %s on Apple platforms", (key, other, apple) => {
    expect(keyCapText(key, false)).toBe(other);
    expect(keyCapText(key, true)).toBe(apple);
  });
});
