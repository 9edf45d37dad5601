import type { HTMLAttributes } from "react";
import { joinClasses } from "./joinClasses";

export interface SpinnerProps extends HTMLAttributes<HTMLSpanElement> {
  size?: "sm" | "md";
}

export function Spinner({ size = "md", className, ...rest }: SpinnerProps) {
  return (
    <span
      role="status"
      aria-label="Loading"
      className={joinClasses(
        "inline-block animate-spin rounded-full border-2 border-cyan border-t-transparent",
        size === "sm" ? "h-4 w-4" : "h-6 w-6",
        className,
      )}
      {...rest}
    />
  );
}
