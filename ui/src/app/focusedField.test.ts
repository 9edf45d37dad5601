import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keyTargetOf, runMenuHistoryInFocusedField } from "./focusedField";

let execCommand: ReturnType<typeof vi.fn>;
beforeEach(() => {
  execCommand = vi.fn(() => true);
  Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
});
afterEach(() => {
  document.body.innerHTML = "";
});

function focusInside(html: string, selector: string): HTMLElement {
  document.body.innerHTML = html;
  const element = document.querySelector<HTMLElement>(selector)!;
  element.focus();
  return element;
}

describe("the menu's Undo and Redo by where the focus is", () => {
  it.each([
    ["the search box", '<input id="f">', "#f", "undo", true, ["undo"]],
    ["a notes box", '<textarea id="f"></textarea>', "#f", "redo", true, ["redo"]],
    ["a dialog's button: nothing to undo", '<div role="dialog"><button id="f">OK</button></div>', "#f", "undo", true, []],
    ["the board", '<button id="f">card</button>', "#f", "undo", false, []],
  ] as const)("%s", (_name, html, selector, step, handled, commands) => {
    focusInside(html, selector);
    expect(runMenuHistoryInFocusedField(step)).toBe(handled);
    expect(execCommand.mock.calls.map(([command]) => command)).toEqual(commands);
  });

  it("counts any open dialog, even one that keeps no focus", () => {
    document.body.innerHTML = '<button id="board">card</button><div role="dialog" aria-modal="false"></div>';
    expect(keyTargetOf(document.getElementById("board"))).toBe("dialog");
    expect(runMenuHistoryInFocusedField("undo")).toBe(true);
    expect(execCommand).not.toHaveBeenCalled();
  });
});
