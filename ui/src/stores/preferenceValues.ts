// The ten stored preferences: keys, defaults, and how a stored text is read back.

export type ThemeChoice = "light" | "dark" | "system";

export const PREFERENCE_KEYS = {
  GRID: "grid_default",
  ALIGN: "align_default",
  SNAP: "snap_default",
  THEME: "theme",
  ARROW: "arrow_thickness",
  ARROW_LABEL: "arrow_label_font",
  PRIV_PATH: "privilege_path_default",
  PRIV_TAGS: "privilege_tags_default",
  PRIV_TERMS: "privilege_terms",
  AUTO_UPDATE: "auto_update_on_launch",
} as const;

export const DEFAULT_PRIVILEGE_TERMS = [
  "privileged",
  "confidential",
  "draft",
  "attorney",
  "counsel",
  "legal",
  "work product",
  "internal",
  "do not distribute",
];

export const ARROW_LABEL_SIZES = [10, 12, 14, 16, 18] as const;

export interface PreferenceValues {
  gridDefault: boolean;
  alignDefault: boolean;
  snapDefault: boolean;
  theme: ThemeChoice;
  arrowThickness: number;
  arrowLabelFontSize: number;
  privilegePathDefault: boolean;
  privilegeTagsDefault: boolean;
  privilegeTerms: string[];
  autoUpdate: boolean;
}

export const PREFERENCE_DEFAULTS: PreferenceValues = {
  gridDefault: true,
  alignDefault: true,
  snapDefault: false,
  theme: "light",
  arrowThickness: 2,
  arrowLabelFontSize: 12,
  privilegePathDefault: true,
  privilegeTagsDefault: true,
  privilegeTerms: DEFAULT_PRIVILEGE_TERMS,
  autoUpdate: true,
};

type Stored = string | null;

const isMissing = (text: Stored): text is null | "" => text == null || text === "";

export function readBoolean(text: Stored, fallback: boolean): boolean {
  return isMissing(text) ? fallback : text === "true";
}

export function readTheme(text: Stored): ThemeChoice {
  // The stored word is taken as it is; applying the theme treats unknown words as light.
  return isMissing(text) ? "light" : (text as ThemeChoice);
}

/** Decimal text as a number; empty or blank text reads as 0, anything else unreadable as NaN. */
function decimal(text: string): number {
  return text.trim() === "" ? 0 : Number(text);
}

export function readArrowThickness(text: Stored): number {
  if (text == null) return 2;
  const value = decimal(text);
  return Number.isFinite(value) ? clampThickness(value) : 2;
}

export function readArrowLabelFont(text: Stored): number {
  if (text == null) return 12;
  const value = decimal(text);
  return (ARROW_LABEL_SIZES as readonly number[]).includes(value) ? value : 12;
}

/** Terms without repeats: two are the same when equal after lower-casing; the first stays. */
export function uniqueTerms(terms: readonly string[]): string[] {
  const seen = new Set<string>();
  return terms.filter((term) => {
    const key = term.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export function readPrivilegeTerms(text: Stored): string[] {
  if (isMissing(text)) return [...DEFAULT_PRIVILEGE_TERMS];
  return uniqueTerms(
    text
      .split(",")
      .map((piece) => piece.trim())
      .filter((piece) => piece !== ""),
  );
}

export function clampThickness(value: number): number {
  return Math.min(5, Math.max(1, value));
}

/** The nearest allowed label size; on a tie the smaller one. */
export function nearestLabelSize(value: number): number {
  let best: number = ARROW_LABEL_SIZES[0];
  for (const size of ARROW_LABEL_SIZES) {
    if (Math.abs(size - value) < Math.abs(best - value)) best = size;
  }
  return best;
}

/** All ten values read from the stored texts, in the order of the keys. */
export function readPreferences(stored: Record<string, Stored>): PreferenceValues {
  const k = PREFERENCE_KEYS;
  return {
    gridDefault: readBoolean(stored[k.GRID], true),
    alignDefault: readBoolean(stored[k.ALIGN], true),
    snapDefault: readBoolean(stored[k.SNAP], false),
    theme: readTheme(stored[k.THEME]),
    arrowThickness: readArrowThickness(stored[k.ARROW]),
    arrowLabelFontSize: readArrowLabelFont(stored[k.ARROW_LABEL]),
    privilegePathDefault: readBoolean(stored[k.PRIV_PATH], true),
    privilegeTagsDefault: readBoolean(stored[k.PRIV_TAGS], true),
    privilegeTerms: readPrivilegeTerms(stored[k.PRIV_TERMS]),
    autoUpdate: readBoolean(stored[k.AUTO_UPDATE], true),
  };
}

/** The texts that store the default values, in the order of the keys. */
export function defaultTexts(): [string, string][] {
  const k = PREFERENCE_KEYS;
  return [
    [k.GRID, "true"],
    [k.ALIGN, "true"],
    [k.SNAP, "false"],
    [k.THEME, "light"],
    [k.ARROW, "2"],
    [k.ARROW_LABEL, "12"],
    [k.PRIV_PATH, "true"],
    [k.PRIV_TAGS, "true"],
    [k.PRIV_TERMS, DEFAULT_PRIVILEGE_TERMS.join(",")],
    [k.AUTO_UPDATE, "true"],
  ];
}
