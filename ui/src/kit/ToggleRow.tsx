import type { ReactNode } from "react";
import { Checkbox } from "./Checkbox";
import { joinClasses } from "./joinClasses";

export interface ToggleRowProps {
  label: ReactNode;
  description?: ReactNode;
  checked: boolean;
  onChange(checked: boolean): void;
  disabled?: boolean;
  className?: string;
}

export function ToggleRow({ label, description, checked, onChange, disabled, className }: ToggleRowProps) {
  return (
    <label
      className={joinClasses(
        "flex cursor-pointer items-start gap-3 rounded-lg border border-[var(--border-color)] bg-[var(--bg-secondary)] px-3 py-2",
        "hover:bg-[var(--bg-tertiary)] dark:bg-white/5 dark:hover:bg-white/10",
        disabled && "cursor-not-allowed opacity-60",
        className,
      )}
    >
      <Checkbox checked={checked} onCheckedChange={onChange} disabled={disabled} className="mt-0.5" />
      <span className="flex flex-col">
        <span className="text-sm">{label}</span>
        {description ? <span className="text-xs text-[var(--text-secondary)]">{description}</span> : null}
      </span>
    </label>
  );
}
