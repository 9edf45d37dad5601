// The window's keys: the key map runs its actions through the registry, and a second listener
// clears the selection and the search on Escape wherever the focus is.
import { useEffect } from "react";
import { keyMapActions } from "../actions/keyMap";
import { runAction } from "../actions/registry";
import { isDialogTarget, isTextEntryTarget } from "../board/boardKeys";
import { isApplePlatform } from "../stores/theme";
import type { AppOperations } from "../shared/appOperations";

export function useKeyboardShortcuts(getOperations: () => AppOperations | null): void {
  useEffect(() => {
    const applePlatform = isApplePlatform();
    const runKeyMap = (event: KeyboardEvent) => {
      const target = isTextEntryTarget(event.target) ? "text" : isDialogTarget(event.target) ? "dialog" : "other";
      const { leaveField, actions } = keyMapActions(event, target, applePlatform);
      if (leaveField && event.target instanceof HTMLElement) event.target.blur();
      if (actions.length === 0) return;
      event.preventDefault();
      for (const id of actions) runAction(id);
    };
    const clearOnEscape = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const operations = getOperations();
      operations?.clearSelection();
      operations?.clearSearch?.();
    };
    window.addEventListener("keydown", runKeyMap);
    window.addEventListener("keydown", clearOnEscape);
    return () => {
      window.removeEventListener("keydown", runKeyMap);
      window.removeEventListener("keydown", clearOnEscape);
    };
  }, [getOperations]);
}
