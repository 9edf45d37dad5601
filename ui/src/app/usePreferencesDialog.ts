// The root's part of the Preferences dialog: whether it is open, and the operation that opens it.
import { useCallback, useState } from "react";

export function usePreferencesDialog() {
  const [preferencesOpen, setPreferencesOpen] = useState(false);
  const openPreferences = useCallback(() => setPreferencesOpen(true), []);
  return { preferencesOpen, setPreferencesOpen, openPreferences };
}
