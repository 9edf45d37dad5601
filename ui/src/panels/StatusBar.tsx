// The bar under the board: preferences, the board's counts, the selection and the last action.
export interface StatusBarProps {
  nodeCount?: number;
  relationshipCount?: number;
  selectedCount?: number;
  lastAction?: string | null;
  onOpenPreferences(): void;
}

export function StatusBar({
  nodeCount = 0,
  relationshipCount = 0,
  selectedCount = 0,
  lastAction = null,
  onOpenPreferences,
}: StatusBarProps) {
  return (
    <footer
      data-testid="status-bar"
      className="flex h-10 shrink-0 items-center gap-4 rounded-xl border border-[var(--border-color)] bg-[var(--bg-secondary)] px-4 py-2 text-sm text-[var(--text-secondary)] dark:border-white/10 dark:bg-white/5 dark:text-[#94a3b8]"
    >
      <button
        type="button"
        onClick={onOpenPreferences}
        className="rounded-full border border-[var(--border-color)] bg-[var(--bg-primary)] px-3 py-1 text-xs text-[var(--text-primary)] hover:bg-[var(--bg-tertiary)] dark:bg-white/5 dark:text-[#e2e8f0] dark:hover:bg-white/10"
      >
        ⚙️ Preferences
      </button>
      <span data-testid="status-counts">
        {nodeCount} nodes, {relationshipCount} relationships
      </span>
      {selectedCount > 0 ? (
        <span data-testid="status-selected" className="text-[#38bdf8]">
          {selectedCount} selected
        </span>
      ) : null}
      {lastAction ? (
        <span
          data-testid="status-last-action"
          className="ml-4 border-l border-[var(--border-color)] pl-4 text-xs text-[#94a3b8] dark:border-white/10"
        >
          {lastAction}
        </span>
      ) : null}
    </footer>
  );
}
