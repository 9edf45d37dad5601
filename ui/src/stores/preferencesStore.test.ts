import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "../bridge/fakeBridge";
import { DEFAULT_PRIVILEGE_TERMS, PREFERENCE_DEFAULTS } from "./preferenceValues";

// The system's colour scheme, switchable by the tests.
const scheme = { dark: false, listeners: [] as ((event: { matches: boolean }) => void)[] };
vi.stubGlobal("matchMedia", (query: string) => ({
  media: query,
  get matches() {
    return scheme.dark;
  },
  addEventListener: (_: string, listener: (event: { matches: boolean }) => void) => scheme.listeners.push(listener),
  removeEventListener: () => {},
}));
const setSystemDark = (dark: boolean) => {
  scheme.dark = dark;
  scheme.listeners.forEach((listener) => listener({ matches: dark }));
};

const { usePreferencesStore } = await import("./preferencesStore");
const store = () => usePreferencesStore.getState();
const rootIsDark = () => document.documentElement.classList.contains("dark");

let bridge: FakeBridge;
let stored: Record<string, string | null>;

beforeEach(() => {
  scheme.dark = false;
  document.documentElement.className = "";
  usePreferencesStore.setState({ ...PREFERENCE_DEFAULTS, autoUpdate: false, effectiveTheme: "light", isLoading: true });
  bridge = installFakeBridge();
  stored = {};
  bridge.handle("get_app_preference", (args) => stored[args.key as string] ?? null);
  bridge.handle("set_app_preference", (args) => {
    stored[args.key as string] = args.value as string;
    return null;
  });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

describe("preferences store", () => {
  it("counts automatic updates as off until the stored choice has been read", async () => {
    expect(store()).toMatchObject({ autoUpdate: false, isLoading: true });
    await store().loadPreferences();
    expect(store()).toMatchObject({ autoUpdate: true, isLoading: false });
  });

  it("keeps the values it had, updates off and the light palette when a read fails", async () => {
    stored.theme = "dark";
    bridge.handle("get_app_preference", (args) => {
      if (args.key === "privilege_terms") throw "Failed to fetch preference: locked";
      return stored[args.key as string] ?? null;
    });
    await store().loadPreferences();
    expect(store()).toMatchObject({ autoUpdate: false, theme: "light", isLoading: false });
    expect(rootIsDark()).toBe(false);
    expect(console.error).toHaveBeenCalledWith("Failed to load preferences", "Failed to fetch preference: locked");
  });

  it("reads the ten keys at once and applies the stored theme", async () => {
    Object.assign(stored, {
      theme: "dark",
      grid_default: "false",
      arrow_thickness: "9",
      privilege_terms: "Legal,legal",
      auto_update_on_launch: "false",
    });
    await store().loadPreferences();
    expect(bridge.callsOf("get_app_preference").map((args) => args.key)).toEqual([
      "grid_default",
      "align_default",
      "snap_default",
      "theme",
      "arrow_thickness",
      "arrow_label_font",
      "privilege_path_default",
      "privilege_tags_default",
      "privilege_terms",
      "auto_update_on_launch",
    ]);
    expect(store()).toMatchObject({
      theme: "dark",
      effectiveTheme: "dark",
      gridDefault: false,
      arrowThickness: 5,
      privilegeTerms: ["Legal"],
      autoUpdate: false,
    });
    expect(rootIsDark()).toBe(true);
  });

  it("follows the system while the theme is system, and only then", async () => {
    setSystemDark(true);
    await store().setTheme("system");
    expect(rootIsDark()).toBe(true);
    expect(store().effectiveTheme).toBe("dark");
    const writes = bridge.calls.length;
    setSystemDark(false);
    expect(rootIsDark()).toBe(false);
    expect(store().effectiveTheme).toBe("light");
    expect(bridge.calls.length).toBe(writes);

    await store().setTheme("dark");
    setSystemDark(false);
    expect(rootIsDark()).toBe(true);
  });

  it("writes each setter's value in its stored form", async () => {
    await store().setGridDefault(false);
    await store().setArrowThickness(7);
    await store().setArrowLabelFontSize(15);
    await store().setPrivilegeTerms(["Counsel", "counsel", "Internal"]);
    expect(stored).toMatchObject({
      grid_default: "false",
      arrow_thickness: "5",
      arrow_label_font: "14",
      privilege_terms: "Counsel,Internal",
    });
    expect(store()).toMatchObject({ gridDefault: false, arrowThickness: 5, arrowLabelFontSize: 14 });
  });

  it("keeps a new value on screen when writing it fails, and passes the message on", async () => {
    bridge.handle("set_app_preference", () => {
      throw "Failed to save preference: read-only";
    });
    await expect(store().setSnapDefault(true)).rejects.toBe("Failed to save preference: read-only");
    expect(store().snapDefault).toBe(true);
  });

  it("resets to the defaults, light at once, and stores the default texts", async () => {
    await store().setTheme("dark");
    expect(rootIsDark()).toBe(true);
    await store().resetPreferences();
    expect(rootIsDark()).toBe(false);
    expect(store()).toMatchObject({ ...PREFERENCE_DEFAULTS, effectiveTheme: "light" });
    expect(stored).toEqual({
      grid_default: "true",
      align_default: "true",
      snap_default: "false",
      theme: "light",
      arrow_thickness: "2",
      arrow_label_font: "12",
      privilege_path_default: "true",
      privilege_tags_default: "true",
      privilege_terms: DEFAULT_PRIVILEGE_TERMS.join(","),
      auto_update_on_launch: "true",
    });
  });
});
