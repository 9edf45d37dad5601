import { type ButtonHTMLAttributes, forwardRef } from "react";
import { joinClasses } from "./joinClasses";

export type ButtonVariant = "primary" | "ghost" | "outline";
export type ButtonSize = "md" | "sm" | "icon";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

const VARIANTS: Record<ButtonVariant, string> = {
  primary:
    "border border-[var(--accent-hover)] bg-[var(--accent-primary)] text-white shadow-[0_10px_30px_rgba(13,148,136,0.25)] " +
    "hover:bg-[var(--accent-hover)] active:bg-[var(--accent-primary)] " +
    "dark:border-cyan/40 dark:bg-cyan/80 dark:hover:bg-cyan/90 dark:shadow-cyan/20",
  ghost:
    "border border-transparent bg-transparent text-[var(--text-primary)] hover:bg-[var(--bg-tertiary)] " +
    "dark:text-[#f1f5f9] dark:hover:bg-white/5",
  outline:
    "border border-[var(--border-color)] bg-[var(--bg-primary)] text-[var(--text-primary)] hover:bg-[var(--bg-tertiary)] " +
    "dark:border-white/10 dark:bg-white/5 dark:text-[#f1f5f9] dark:hover:border-white/20 dark:hover:bg-white/10",
};

const SIZES: Record<ButtonSize, string> = {
  sm: "h-9 px-3 text-sm",
  md: "h-10 px-4 text-sm",
  icon: "h-10 w-10 p-0",
};

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = "primary", size = "md", className, type = "button", ...rest },
  ref,
) {
  return (
    <button
      ref={ref}
      type={type}
      className={joinClasses(
        "inline-flex items-center justify-center gap-2 rounded-lg font-medium transition-colors duration-150",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[var(--accent-primary)] dark:focus-visible:outline-cyan/60",
        "disabled:cursor-not-allowed disabled:opacity-60",
        VARIANTS[variant],
        SIZES[size],
        className,
      )}
      {...rest}
    />
  );
});
