// The window's key map: which actions a key press runs. Pure; the hook that installs it reads the
// event and the platform and runs what this answers.

/** The fields of a key event that the map reads. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/**
 * Where the key was typed: into a text field (input, text area, editable element), inside an open
 * dialog (whose controls own the keys; the board lies under its overlay), or elsewhere.
 */
export type KeyTarget = "text" | "dialog" | "other";

export interface KeyMapResult {
  /** The text field loses the keyboard focus (Escape). */
  leaveField: boolean;
  /** The actions to run, in order; when there are any, the key's default handling is cancelled. */
  actions: string[];
  /**
   * Undo or redo typed in a text field or inside a dialog: it acts on the field's own text, never on
   * the board, so the key goes no further than the page.
   */
  fieldHistory: FieldHistoryStep | null;
}

export type FieldHistoryStep = "undo" | "redo";

interface Held {
  mod: boolean;
  shift: boolean;
  alt: boolean;
  key: string;
}

interface Rule {
  test(held: Held): boolean;
  action: string;
}

// Alt is tested only where a rule names it; "without Shift" fails while Shift is held. The board's
// own keys (Mod with "+", "=", "-" and "g") are not here: the board handles them.
const RULES: readonly Rule[] = [
  { test: (k) => k.mod && !k.shift && k.key === "n", action: "newProject" },
  { test: (k) => k.mod && !k.shift && k.key === "a", action: "selectAll" },
  { test: (k) => k.key === "escape", action: "deselectAll" },
  { test: (k) => k.key === "backspace" || k.key === "delete", action: "deleteSelected" },
  { test: (k) => k.mod && !k.shift && k.key === "f", action: "search" },
  { test: (k) => k.mod && k.shift && k.key === "s", action: "toggleSidebar" },
  { test: (k) => k.mod && !k.shift && k.key === "i", action: "toggleInspector" },
  { test: (k) => !k.mod && k.key === "?", action: "showShortcuts" },
  // The key that types "/" gives "?" under Shift on many layouts.
  { test: (k) => k.mod && k.shift && (k.key === "/" || k.key === "?"), action: "showSearchHelp" },
  { test: (k) => k.mod && !k.shift && k.key === "z", action: "undo" },
  { test: (k) => k.mod && k.shift && k.key === "z", action: "redo" },
  { test: (k) => k.mod && k.key === "0", action: "zoomFit" },
  { test: (k) => k.mod && k.alt && k.key === "c", action: "toggleCritical" },
  { test: (k) => k.mod && k.alt && k.key === "p", action: "togglePrivilege" },
  { test: (k) => k.mod && k.shift && k.key === "g", action: "toggleAlignmentGuides" },
];

// Mod+Z undoes; Mod+Shift+Z and Mod+Y redo, as text fields do everywhere.
function fieldHistoryStep(held: Held): FieldHistoryStep | null {
  if (!held.mod) return null;
  if (held.key === "z") return held.shift ? "redo" : "undo";
  if (held.key === "y" && !held.shift) return "redo";
  return null;
}

/**
 * The actions of one key press. In a text field every key but Escape stays with the field; Escape
 * leaves the field and is then handled like anywhere else. "Mod" is Command on Apple platforms and
 * Control elsewhere.
 */
export function keyMapActions(press: KeyPress, target: KeyTarget, applePlatform: boolean): KeyMapResult {
  const held: Held = {
    mod: applePlatform ? press.metaKey : press.ctrlKey,
    shift: press.shiftKey,
    alt: press.altKey,
    key: press.key.toLowerCase(),
  };
  if (target !== "other" && held.key !== "escape") {
    return { leaveField: false, actions: [], fieldHistory: fieldHistoryStep(held) };
  }
  return {
    leaveField: target === "text",
    actions: RULES.filter((rule) => rule.test(held)).map((rule) => rule.action),
    fieldHistory: null,
  };
}
