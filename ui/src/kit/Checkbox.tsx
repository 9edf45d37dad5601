import type { InputHTMLAttributes } from "react";
import { joinClasses } from "./joinClasses";

export interface CheckboxProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "onChange" | "checked" | "type"> {
  checked: boolean;
  onCheckedChange?(checked: boolean): void;
}

export function Checkbox({ checked, onCheckedChange, className, ...rest }: CheckboxProps) {
  return (
    <input
      type="checkbox"
      checked={checked}
      onChange={(event) => onCheckedChange?.(event.target.checked)}
      className={joinClasses(
        "h-4 w-4 shrink-0 rounded-sm border border-[var(--border-color)] bg-[var(--bg-primary)] accent-[var(--accent-primary)]",
        "focus-visible:outline-2 focus-visible:outline-[var(--accent-primary)]",
        "dark:border-white/20 dark:bg-white/5 dark:accent-cyan",
        className,
      )}
      {...rest}
    />
  );
}
