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

/** Space kept free between the picker and the board's edges, in pixels. */
const PICKER_MARGIN = 8;

/**
 * Where the picker's top-left corner goes for a double-click at (x, y) in the board's container: there
 * when all of the picker fits, else moved left or up just enough to keep it whole inside the board.
 */
export function pickerPlacement(
  x: number,
  y: number,
  picker: { width: number; height: number },
  board: { width: number; height: number },
): { left: number; top: number } {
  return {
    left: Math.min(x, Math.max(PICKER_MARGIN, board.width - picker.width - PICKER_MARGIN)),
    top: Math.min(y, Math.max(PICKER_MARGIN, board.height - picker.height - PICKER_MARGIN)),
  };
}
