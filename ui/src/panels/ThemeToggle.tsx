// Three buttons that choose the stored theme; the highlighted one follows the choice, not the palette.
import { Monitor, Moon, Sun } from "lucide-react";
import { joinClasses } from "../kit";
import { usePreferencesStore } from "../stores/preferencesStore";
import type { ThemeChoice } from "../stores/theme";

const CHOICES: { value: ThemeChoice; title: string; Icon: typeof Sun; current: string }[] = [
  {
    value: "light",
    title: "Light Mode",
    Icon: Sun,
    current: "border-[var(--accent-primary)] bg-[var(--accent-primary)]/25 text-[var(--accent-primary)]",
  },
  { value: "dark", title: "Dark Mode", Icon: Moon, current: "border-white/20 bg-white/10 text-white" },
  {
    value: "system",
    title: "System Theme",
    Icon: Monitor,
    current:
      "border-[var(--accent-primary)] bg-[var(--accent-primary)]/15 text-[var(--accent-primary)] dark:bg-white/10 dark:text-white",
  },
];

export function ThemeToggle() {
  const theme = usePreferencesStore((state) => state.theme);
  const setTheme = usePreferencesStore((state) => state.setTheme);
  return (
    <div className="flex items-center rounded-lg border border-[var(--border-color)] bg-[var(--bg-secondary)] p-0.5 dark:border-white/10 dark:bg-white/5">
      {CHOICES.map(({ value, title, Icon, current }) => (
        <button
          key={value}
          type="button"
          title={title}
          aria-label={title}
          aria-pressed={theme === value}
          onClick={() => void setTheme(value)}
          className={joinClasses(
            "rounded-md border p-1.5 transition-colors",
            theme === value
              ? joinClasses(current, "shadow-sm")
              : "border-transparent text-[var(--text-secondary)] hover:text-[var(--text-primary)] dark:text-[#94a3b8] dark:hover:text-[#e2e8f0]",
          )}
        >
          <Icon size={14} />
        </button>
      ))}
    </div>
  );
}
