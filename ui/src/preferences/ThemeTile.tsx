import type { ReactNode } from "react";
import { joinClasses } from "../kit";

export interface ThemeTileProps {
  label: string;
  icon: ReactNode;
  selected: boolean;
  onSelect(): void;
}

export function ThemeTile({ label, icon, selected, onSelect }: ThemeTileProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      onClick={onSelect}
      className={joinClasses(
        "flex flex-1 flex-col items-center gap-2 rounded-xl border px-4 py-4 text-sm font-medium transition-colors",
        selected
          ? "border-[var(--accent-primary)] bg-[var(--accent-primary)]/10 shadow-sm"
          : "border-[var(--border-color)] bg-[var(--bg-secondary)] hover:bg-[var(--bg-tertiary)]",
      )}
    >
      {icon}
      {label}
    </button>
  );
}
