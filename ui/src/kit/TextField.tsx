import { type InputHTMLAttributes, type TextareaHTMLAttributes, forwardRef } from "react";
import { joinClasses } from "./joinClasses";

const FIELD =
  "w-full rounded-md border border-[var(--border-color)] bg-[var(--bg-primary)] px-3 text-sm text-[var(--text-primary)] " +
  "placeholder:text-[var(--text-secondary)] outline-none " +
  "focus-visible:border-[var(--accent-primary)] focus-visible:outline-2 focus-visible:outline-[var(--accent-primary)] " +
  "dark:border-white/10 dark:bg-white/5 dark:text-[#f1f5f9] dark:placeholder:text-[#64748b] dark:focus-visible:outline-cyan/60";

export const Input = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(function Input(
  { className, type = "text", ...rest },
  ref,
) {
  return <input ref={ref} type={type} className={joinClasses(FIELD, "h-10", className)} {...rest} />;
});

export const Textarea = forwardRef<HTMLTextAreaElement, TextareaHTMLAttributes<HTMLTextAreaElement>>(
  function Textarea({ className, ...rest }, ref) {
    return <textarea ref={ref} className={joinClasses(FIELD, "py-2", className)} {...rest} />;
  },
);
