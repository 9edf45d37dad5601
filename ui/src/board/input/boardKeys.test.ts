import { describe, expect, it } from "vitest";
import { boardKeyAction, isDialogTarget, isTextEntryTarget } from "./boardKeys";

const key = (k: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean }>) => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("board keys", () => {
  it.each([
    [key("g", { ctrlKey: true }), "toggle-grid"],
    [key("G", { metaKey: true }), "toggle-grid"],
    [key("G", { ctrlKey: true, shiftKey: true }), null],
    [key("g", { ctrlKey: true, altKey: true }), null],
    [key("=", { ctrlKey: true }), "zoom-in"],
    [key("+", { metaKey: true, shiftKey: true }), "zoom-in"],
    [key("-", { ctrlKey: true }), "zoom-out"],
    [key("g", {}), null],
    [key("=", {}), null],
  ])("%o → %s", (event, action) => {
    expect(boardKeyAction(event)).toBe(action);
  });

  it("leaves keys typed into text fields alone", () => {
    expect(isTextEntryTarget(document.createElement("input"))).toBe(true);
    expect(isTextEntryTarget(document.createElement("textarea"))).toBe(true);
    expect(isTextEntryTarget(document.createElement("div"))).toBe(false);
    expect(isTextEntryTarget(null)).toBe(false);
  });

  it("tells a key pressed inside an open dialog from one pressed elsewhere", () => {
    const dialog = document.createElement("div");
    dialog.setAttribute("role", "dialog");
    const close = document.createElement("button");
    dialog.append(close);
    const alert = document.createElement("div");
    alert.setAttribute("role", "alertdialog");
    const confirm = document.createElement("button");
    alert.append(confirm);
    expect(isDialogTarget(close)).toBe(true);
    expect(isDialogTarget(dialog)).toBe(true);
    expect(isDialogTarget(confirm)).toBe(true);
    expect(isDialogTarget(document.createElement("button"))).toBe(false);
    expect(isDialogTarget(document.body)).toBe(false);
    expect(isDialogTarget(null)).toBe(false);
  });
});
