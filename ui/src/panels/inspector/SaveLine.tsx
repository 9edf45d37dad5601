import type { SaveState } from "./delayedSaves";

const TEXT: Record<SaveState, string> = { idle: "", saving: "Saving...", saved: "Saved" };

/** The line under a box whose text saves by itself. */
export function SaveLine({ state, testId }: { state: SaveState; testId?: string }) {
  return (
    <p data-testid={testId} aria-live="polite" className="mt-1 min-h-4 text-xs text-[var(--text-secondary)]">
      {TEXT[state]}
    </p>
  );
}
