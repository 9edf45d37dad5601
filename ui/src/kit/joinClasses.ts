import { type ClassValue, clsx } from "clsx";
import { twMerge } from "tailwind-merge";

/** Joins class names (strings, lists, condition objects); a later utility class overrides an earlier one. */
export function joinClasses(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}
