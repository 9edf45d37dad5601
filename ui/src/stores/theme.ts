// The colour palette on the page's root element, and the platform's font stack.
import type { ThemeChoice } from "./preferenceValues";

export type Palette = "light" | "dark";

const DARK_QUERY = "(prefers-color-scheme: dark)";

export function systemPrefersDark(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(DARK_QUERY).matches
    : false;
}

export function resolvePalette(theme: string, systemDark: boolean = systemPrefersDark()): Palette {
  if (theme === "system") return systemDark ? "dark" : "light";
  return theme === "dark" ? "dark" : "light";
}

/** Puts the palette on the root element: `dark` present for dark, absent for light. */
export function showPalette(palette: Palette): void {
  const root = document.documentElement;
  root.classList.remove("light", "dark");
  if (palette === "dark") root.classList.add("dark");
}

/** Calls `onChange` with the new palette whenever the system's colour scheme changes. */
export function followSystemScheme(onChange: (palette: Palette) => void): void {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return;
  const query = window.matchMedia(DARK_QUERY);
  query.addEventListener("change", (event) => onChange(event.matches ? "dark" : "light"));
}

export function isApplePlatform(userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent) {
  return userAgent.includes("Macintosh") || userAgent.includes("Mac OS");
}

export function fontStackFor(userAgent: string): string {
  if (isApplePlatform(userAgent)) {
    return '"SF Pro Text", "SF Pro Display", -apple-system, BlinkMacSystemFont, "Inter", "Segoe UI", sans-serif';
  }
  if (userAgent.includes("Windows")) {
    return '"Segoe UI Variable", "Segoe UI", "Inter", -apple-system, BlinkMacSystemFont, sans-serif';
  }
  return '"Inter", -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
}

export function applyPlatformFontStack(): void {
  if (typeof navigator === "undefined") return;
  document.documentElement.style.setProperty("--font-sans", fontStackFor(navigator.userAgent));
}

export type { ThemeChoice };
