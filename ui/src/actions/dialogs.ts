// Dialogs that only inform or set up: the shortcut list and the preferences.
import { defineAction } from "./action";

export const showShortcuts = defineAction({
  id: "showShortcuts",
  label: "Keyboard Shortcuts",
  keys: ["?"],
  run: (operations) => operations.showShortcuts(),
});

export const openPreferences = defineAction({
  id: "openPreferences",
  label: "Preferences",
  run: (operations) => operations.openPreferences?.(),
});
