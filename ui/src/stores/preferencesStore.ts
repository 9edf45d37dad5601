import { create } from "zustand";
import { invoke } from "../bridge";
import {
  PREFERENCE_DEFAULTS,
  PREFERENCE_KEYS,
  type PreferenceValues,
  type ThemeChoice,
  clampThickness,
  defaultTexts,
  nearestLabelSize,
  readPreferences,
  uniqueTerms,
} from "./preferenceValues";
import { type Palette, followSystemScheme, resolvePalette, showPalette } from "./theme";

export interface PreferencesState extends PreferenceValues {
  effectiveTheme: Palette;
  isLoading: boolean;
  loadPreferences(): Promise<void>;
  setGridDefault(value: boolean): Promise<void>;
  setAlignDefault(value: boolean): Promise<void>;
  setSnapDefault(value: boolean): Promise<void>;
  setPrivilegePathDefault(value: boolean): Promise<void>;
  setPrivilegeTagsDefault(value: boolean): Promise<void>;
  setAutoUpdate(value: boolean): Promise<void>;
  setTheme(theme: ThemeChoice): Promise<void>;
  setArrowThickness(value: number): Promise<void>;
  setArrowLabelFontSize(value: number): Promise<void>;
  setPrivilegeTerms(terms: string[]): Promise<void>;
  resetPreferences(): Promise<void>;
}

const store = (key: string, value: string) => invoke<null>("set_app_preference", { key, value });

/** Shows the palette of `theme` and records it as the effective theme. */
export function applyTheme(theme: string): void {
  const palette = resolvePalette(theme);
  showPalette(palette);
  usePreferencesStore.setState({ effectiveTheme: palette });
}

export const usePreferencesStore = create<PreferencesState>()((set, get) => {
  const setFlag = (field: keyof PreferenceValues, key: string) => async (value: boolean) => {
    set({ [field]: value } as Partial<PreferencesState>);
    await store(key, value ? "true" : "false");
  };

  return {
    ...PREFERENCE_DEFAULTS,
    // Until the stored choice has been read, automatic updates count as switched off, so a
    // failed load can never start an update the user turned off.
    autoUpdate: false,
    effectiveTheme: "light",
    isLoading: true,

    async loadPreferences() {
      set({ isLoading: true });
      const keys = Object.values(PREFERENCE_KEYS);
      try {
        const texts = await Promise.all(keys.map((key) => invoke<string | null>("get_app_preference", { key })));
        const stored = Object.fromEntries(keys.map((key, index) => [key, texts[index]]));
        set({ ...readPreferences(stored), isLoading: false });
        applyTheme(get().theme);
      } catch (failure) {
        console.error("Failed to load preferences", failure);
        set({ isLoading: false });
      }
    },

    setGridDefault: setFlag("gridDefault", PREFERENCE_KEYS.GRID),
    setAlignDefault: setFlag("alignDefault", PREFERENCE_KEYS.ALIGN),
    setSnapDefault: setFlag("snapDefault", PREFERENCE_KEYS.SNAP),
    setPrivilegePathDefault: setFlag("privilegePathDefault", PREFERENCE_KEYS.PRIV_PATH),
    setPrivilegeTagsDefault: setFlag("privilegeTagsDefault", PREFERENCE_KEYS.PRIV_TAGS),
    setAutoUpdate: setFlag("autoUpdate", PREFERENCE_KEYS.AUTO_UPDATE),

    async setTheme(theme) {
      set({ theme });
      applyTheme(theme);
      await store(PREFERENCE_KEYS.THEME, theme);
    },

    async setArrowThickness(value) {
      const thickness = clampThickness(value);
      set({ arrowThickness: thickness });
      await store(PREFERENCE_KEYS.ARROW, String(thickness));
    },

    async setArrowLabelFontSize(value) {
      const size = nearestLabelSize(value);
      set({ arrowLabelFontSize: size });
      await store(PREFERENCE_KEYS.ARROW_LABEL, String(size));
    },

    async setPrivilegeTerms(terms) {
      const unique = uniqueTerms(terms);
      set({ privilegeTerms: unique });
      await store(PREFERENCE_KEYS.PRIV_TERMS, unique.join(","));
    },

    async resetPreferences() {
      set({ ...PREFERENCE_DEFAULTS, effectiveTheme: "light" });
      applyTheme("light");
      await Promise.all(defaultTexts().map(([key, value]) => store(key, value)));
    },
  };
});

// The page follows the system's colour scheme while the chosen theme is "system".
followSystemScheme((palette) => {
  if (usePreferencesStore.getState().theme !== "system") return;
  showPalette(palette);
  usePreferencesStore.setState({ effectiveTheme: palette });
});
