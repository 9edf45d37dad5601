// Where the keyboard focus is, as the key map and the menu's Undo and Redo see it, and the undo and
// redo of the text being edited there: the web view's own editing history, never the board's.
import type { FieldHistoryStep, KeyTarget } from "../actions/keyMap";
import { isDialogTarget, isTextEntryTarget } from "../board/input/boardKeys";

const DIALOG_SELECTOR = '[role="dialog"], [role="alertdialog"]';

/**
 * A text field, a control inside a dialog, or anywhere else. While a dialog is open the board lies
 * under it, so a key typed outside the dialog (a panel that keeps no focus of its own) counts as the
 * dialog's as well.
 */
export function keyTargetOf(target: EventTarget | null): KeyTarget {
  if (isTextEntryTarget(target)) return "text";
  if (isDialogTarget(target) || document.querySelector(DIALOG_SELECTOR) !== null) return "dialog";
  return "other";
}

/**
 * Undoes or redoes the last typing of a text field. Outside a text field (a dialog's button) there is
 * no text to change and nothing happens.
 */
export function runFieldHistory(step: FieldHistoryStep, target: EventTarget | null): void {
  if (!isTextEntryTarget(target)) return;
  // The page's editing commands are the only way to reach the web view's typing history from here.
  document.execCommand(step);
}

/**
 * The menu's Undo or Redo while the focus is in a text field or a dialog: it acts on that field's
 * text. Answers false when the focus is elsewhere and the board's history should act.
 */
export function runMenuHistoryInFocusedField(step: FieldHistoryStep): boolean {
  const focused = document.activeElement;
  if (keyTargetOf(focused) === "other") return false;
  runFieldHistory(step, focused);
  return true;
}
