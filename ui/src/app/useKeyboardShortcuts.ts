// The window's keys: the key map runs its actions through the registry, undo and redo in a text
// field act on its text, and a further listener clears the selection and the search on Escape
// wherever the focus is.
import { useEffect } from "react";
import { keyMapActions } from "../actions/keyMap";
import { runAction } from "../actions/registry";
import { isApplePlatform } from "../stores/theme";
import type { AppOperations } from "../shared/appOperations";
import { keyTargetOf, runFieldHistory } from "./focusedField";

export function useKeyboardShortcuts(getOperations: () => AppOperations | null): void {
  useEffect(() => {
    const applePlatform = isApplePlatform();
    const runKeyMap = (event: KeyboardEvent) => {
      const { leaveField, actions } = keyMapActions(event, keyTargetOf(event.target), applePlatform);
      if (leaveField && event.target instanceof HTMLElement) event.target.blur();
      if (actions.length === 0) return;
      event.preventDefault();
      for (const id of actions) runAction(id);
    };
    // Undo and redo in a text field or a dialog are taken on the way down, before a field that stops
    // its keys (the board's rename box) could keep them from the window. Handled here, the key never
    // comes back to the application menu's Undo or Redo.
    const runFieldHistoryKeys = (event: KeyboardEvent) => {
      const { fieldHistory } = keyMapActions(event, keyTargetOf(event.target), applePlatform);
      if (!fieldHistory) return;
      event.preventDefault();
      runFieldHistory(fieldHistory, event.target);
    };
    const clearOnEscape = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const operations = getOperations();
      operations?.clearSelection();
      operations?.clearSearch?.();
    };
    window.addEventListener("keydown", runFieldHistoryKeys, true);
    window.addEventListener("keydown", runKeyMap);
    window.addEventListener("keydown", clearOnEscape);
    return () => {
      window.removeEventListener("keydown", runFieldHistoryKeys, true);
      window.removeEventListener("keydown", runKeyMap);
      window.removeEventListener("keydown", clearOnEscape);
    };
  }, [getOperations]);
}
