export type BoardKeyAction = "zoom-in" | "zoom-out" | "toggle-grid";

interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** The board's own modifier keys; Ctrl and Cmd are both accepted. */
export function boardKeyAction(event: KeyLike): BoardKeyAction | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  if (event.key === "+" || event.key === "=") return "zoom-in";
  if (event.key === "-") return "zoom-out";
  if ((event.key === "g" || event.key === "G") && !event.shiftKey && !event.altKey) {
    return "toggle-grid";
  }
  return null;
}

/** Keys typed into text fields belong to those fields, not to the board. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target.isContentEditable === true
  );
}

/**
 * A key pressed inside an open dialog: the board lies under the dialog's overlay, so Space there
 * is the focused control's (a button it presses), not the board's panning.
 */
export function isDialogTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('[role="dialog"], [role="alertdialog"]') !== null;
}
