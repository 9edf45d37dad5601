// Shared looks of the inspector's cards and text boxes.

export const CARD = "rounded-xl border border-[var(--border-color)] bg-[var(--bg-primary)]";

export const HEADING = "text-xs uppercase tracking-wide text-[var(--text-secondary)]";

export const NOTES_BOX =
  "h-32 w-full resize-y rounded-md border border-[var(--border-color)] bg-[var(--bg-primary)] px-3 py-2 text-sm " +
  "text-[var(--text-primary)] placeholder:text-[var(--text-secondary)] outline-none " +
  "focus:border-[var(--accent-primary)] focus:outline-1 focus:outline-[var(--accent-primary)]";

export const BORDERED_BUTTON =
  "w-full rounded-lg border border-[var(--border-color)] bg-[var(--bg-secondary)] px-3 py-2 text-sm " +
  "hover:bg-[var(--bg-tertiary)]";
