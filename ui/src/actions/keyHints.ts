// How key names read on this platform: the menus' shortcut hints and the shortcut dialog's key caps.

const APPLE_SYMBOLS: Record<string, string> = { Mod: "⌘", Shift: "⇧", Alt: "⌥" };
const OTHER_NAMES: Record<string, string> = { Mod: "Ctrl", Shift: "Shift", Alt: "Alt" };

/** A menu hint: the modifier names and the key written together ("CtrlShiftZ", "⌘⇧Z"). */
export function hintText(keys: readonly string[], applePlatform: boolean): string {
  const names = applePlatform ? APPLE_SYMBOLS : OTHER_NAMES;
  return keys.map((key) => names[key] ?? key).join("");
}

/** One key cap of the shortcut dialog: Mod and Shift by platform, every other name as written. */
export function keyCapText(key: string, applePlatform: boolean): string {
  if (key === "Mod") return applePlatform ? "⌘" : "Ctrl";
  if (key === "Shift") return applePlatform ? "⇧" : "Shift";
  return key;
}
