import { joinClasses } from "../../kit";

/** One line of metadata: the label at the left, the value at the right. */
export function MetaRow({ label, value, monospace = false }: { label: string; value: string; monospace?: boolean }) {
  return (
    <div className="flex justify-between gap-2 py-0.5 text-sm">
      <span className="shrink-0 text-[var(--text-secondary)]">{label}</span>
      <span className={joinClasses("min-w-0 text-right", monospace && "font-mono text-xs break-all")}>{value}</span>
    </div>
  );
}
