// Connects the root to its actions: the registry reads the root's current operations, the keys and
// the application menu's events run actions, and the "Keyboard Shortcuts" dialog's open state.
import { type RefObject, useCallback, useEffect, useState } from "react";
import { provideOperations } from "../actions/registry";
import type { AppOperations } from "../shared/appOperations";
import { useKeyboardShortcuts } from "./useKeyboardShortcuts";
import { useMenuEvents } from "./useMenuEvents";

export function useActionSurfaces(operations: RefObject<AppOperations | null>) {
  const getOperations = useCallback(() => operations.current, [operations]);
  useEffect(() => {
    provideOperations(getOperations);
    return () => provideOperations(() => null);
  }, [getOperations]);
  useKeyboardShortcuts(getOperations);
  useMenuEvents();

  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const showShortcuts = useCallback(() => setShortcutsOpen(true), []);
  return { shortcutsOpen, setShortcutsOpen, showShortcuts };
}
