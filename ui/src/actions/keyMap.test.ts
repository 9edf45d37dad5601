import { describe, expect, it } from "vitest";
import { type FieldHistoryStep, type KeyPress, type KeyTarget, keyMapActions } from "./keyMap";

type Mods = Partial<Omit<KeyPress, "key">>;
const press = (key: string, mods: Mods = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});
const ctrl = { ctrlKey: true };
const ctrlShift = { ctrlKey: true, shiftKey: true };
const ctrlAlt = { ctrlKey: true, altKey: true };

describe("keyMapActions on other platforms (Mod is Control)", () => {
  const cases: [string, KeyPress, KeyTarget, string[]][] = [
    ["Ctrl+N opens a new project", press("n", ctrl), "other", ["newProject"]],
    ["Ctrl+Shift+N is left to the menu (PNG export)", press("N", ctrlShift), "other", []],
    ["Ctrl+A selects all", press("a", ctrl), "other", ["selectAll"]],
    ["Escape deselects", press("Escape"), "other", ["deselectAll"]],
    ["Backspace deletes", press("Backspace"), "other", ["deleteSelected"]],
    ["Delete deletes, modifiers not tested", press("Delete", ctrlShift), "other", ["deleteSelected"]],
    ["Ctrl+F searches", press("f", ctrl), "other", ["search"]],
    ["Ctrl+Shift+S toggles the sidebar", press("S", ctrlShift), "other", ["toggleSidebar"]],
    ["Ctrl+S alone does nothing", press("s", ctrl), "other", []],
    ["Ctrl+I toggles the inspector", press("i", ctrl), "other", ["toggleInspector"]],
    ["Ctrl+Shift+I is left to the menu (import)", press("I", ctrlShift), "other", []],
    ["Shift+/ typing ? opens the shortcuts", press("?", { shiftKey: true }), "other", ["showShortcuts"]],
    ["Ctrl+Shift+/ opens Search Help only", press("/", ctrlShift), "other", ["showSearchHelp"]],
    ["Ctrl+Shift+? opens Search Help only", press("?", ctrlShift), "other", ["showSearchHelp"]],
    ["Ctrl+Z undoes", press("z", ctrl), "other", ["undo"]],
    ["Ctrl+Shift+Z redoes only", press("Z", ctrlShift), "other", ["redo"]],
    ["Ctrl+Alt+Z still undoes (Alt not tested)", press("z", ctrlAlt), "other", ["undo"]],
    ["Ctrl+0 fits", press("0", ctrl), "other", ["zoomFit"]],
    ["Ctrl+Alt+C toggles the critical path", press("c", ctrlAlt), "other", ["toggleCritical"]],
    ["Ctrl+C copies, no action", press("c", ctrl), "other", []],
    ["Ctrl+Alt+P toggles the privilege shield", press("p", ctrlAlt), "other", ["togglePrivilege"]],
    ["Ctrl+Shift+G toggles alignment guides only", press("G", ctrlShift), "other", ["toggleAlignmentGuides"]],
    ["Ctrl+G belongs to the board", press("g", ctrl), "other", []],
    ["Ctrl+Alt+G is left to the menu (snap)", press("g", ctrlAlt), "other", []],
    ["Ctrl+= belongs to the board", press("=", ctrl), "other", []],
    ["Ctrl++ belongs to the board", press("+", ctrlShift), "other", []],
    ["Ctrl+- belongs to the board", press("-", ctrl), "other", []],
    ["a plain letter does nothing", press("n"), "other", []],
    ["Meta+Z does nothing here", press("z", { metaKey: true }), "other", []],
    ["Backspace in a text field stays in it", press("Backspace"), "text", []],
    ["Ctrl+A in a text field stays in it", press("a", ctrl), "text", []],
    ["? typed into a text field stays in it", press("?", { shiftKey: true }), "text", []],
    ["Backspace in an open dialog removes nothing behind it", press("Backspace"), "dialog", []],
    ["Escape in an open dialog still deselects", press("Escape"), "dialog", ["deselectAll"]],
  ];
  it.each(cases)("%s", (_name, key, target, actions) => {
    expect(keyMapActions(key, target, false)).toEqual({ leaveField: false, actions, fieldHistory: null });
  });

  // The board's history is never reached from a field or a dialog; the field's own history is.
  const fieldCases: [string, KeyPress, KeyTarget, FieldHistoryStep][] = [
    ["Ctrl+Z in a text field undoes its text", press("z", ctrl), "text", "undo"],
    ["Ctrl+Shift+Z in a text field redoes its text", press("Z", ctrlShift), "text", "redo"],
    ["Ctrl+Y in a text field redoes its text", press("y", ctrl), "text", "redo"],
    ["Ctrl+Z in an open dialog undoes nothing behind it", press("z", ctrl), "dialog", "undo"],
    ["Ctrl+Shift+Z in an open dialog redoes nothing behind it", press("Z", ctrlShift), "dialog", "redo"],
  ];
  it.each(fieldCases)("%s", (_name, key, target, fieldHistory) => {
    expect(keyMapActions(key, target, false)).toEqual({ leaveField: false, actions: [], fieldHistory });
  });

  it.each([
    ["a plain z", press("z")],
    ["Ctrl+Shift+Y", press("Y", ctrlShift)],
    ["Meta+Z", press("z", { metaKey: true })],
  ])("%s in a text field is the field's own key", (_name, key) => {
    expect(keyMapActions(key, "text", false).fieldHistory).toBeNull();
  });

  it("Ctrl+Y outside a field does nothing", () => {
    expect(keyMapActions(press("y", ctrl), "other", false)).toEqual({ leaveField: false, actions: [], fieldHistory: null });
  });

  it("Escape in a text field leaves it and deselects", () => {
    expect(keyMapActions(press("Escape"), "text", false)).toEqual({
      leaveField: true,
      actions: ["deselectAll"],
      fieldHistory: null,
    });
  });
});

describe("keyMapActions on Apple platforms (Mod is Command)", () => {
  const cases: [string, KeyPress, string[]][] = [
    ["Command+Z undoes", press("z", { metaKey: true }), ["undo"]],
    ["Control+Z does nothing", press("z", ctrl), []],
    ["Command+Shift+Z redoes", press("z", { metaKey: true, shiftKey: true }), ["redo"]],
    ["Command+Option+P toggles the privilege shield", press("p", { metaKey: true, altKey: true }), ["togglePrivilege"]],
    ["Control+? still opens the shortcuts (Mod not held)", press("?", { ctrlKey: true, shiftKey: true }), ["showShortcuts"]],
    ["Command+? opens Search Help", press("?", { metaKey: true, shiftKey: true }), ["showSearchHelp"]],
  ];
  it.each(cases)("%s", (_name, key, actions) => {
    expect(keyMapActions(key, "other", true).actions).toEqual(actions);
  });

  it("Command+Z in a text field undoes its text, Control+Z is the field's own key", () => {
    expect(keyMapActions(press("z", { metaKey: true }), "text", true).fieldHistory).toBe("undo");
    expect(keyMapActions(press("z", ctrl), "text", true).fieldHistory).toBeNull();
  });
});
