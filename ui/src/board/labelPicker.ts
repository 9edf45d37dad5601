export const PRESET_LABELS = [
  "Response to",
  "Draft of",
  "Amendment to",
  "Evidence for",
  "Supersedes",
  "Related to",
] as const;

const MAX_CHOICES = 10;

/** The presets, then the recent labels, without repeats, at most ten in all. */
export function labelChoices(recent: readonly string[]): string[] {
  const choices: string[] = [];
  for (const label of [...PRESET_LABELS, ...recent]) {
    if (label === "" || choices.includes(label)) continue;
    choices.push(label);
    if (choices.length === MAX_CHOICES) break;
  }
  return choices;
}

/** Where the picker's corner goes inside a board of the given size (300 × 300 when unknown). */
export function pickerPlacement(
  x: number,
  y: number,
  width: number | undefined,
  height: number | undefined,
): { left: number; top: number } {
  const w = width && width > 0 ? width : 300;
  const h = height && height > 0 ? height : 300;
  return { left: Math.min(x, Math.max(8, w - 220)), top: Math.min(y, Math.max(8, h - 200)) };
}
