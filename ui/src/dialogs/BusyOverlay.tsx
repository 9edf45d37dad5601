import { Spinner } from "../kit";
import type { BusyKind } from "../stores/processingStore";

const TEXTS: Record<BusyKind, [string, string]> = {
  export: ["Processing export…", "Please wait while we prepare your file."],
  import: ["Importing project…", "Please wait while we restore the project."],
};

/** Covers the whole window while an export or an import runs, so nothing beneath can be clicked. */
export function BusyOverlay({ kind }: { kind: BusyKind | null }) {
  if (!kind) return null;
  const [title, detail] = TEXTS[kind];
  return (
    <div
      role="alertdialog"
      aria-busy="true"
      aria-label={title}
      className="fixed inset-0 z-[100] flex items-center justify-center bg-black/60 backdrop-blur-sm"
    >
      <div className="flex min-w-60 flex-col items-center gap-3 rounded-2xl border border-[var(--border-color)] bg-[var(--bg-primary)] px-6 py-5 text-center shadow-[0_20px_60px_rgba(0,0,0,0.3)] dark:bg-[#0c1224]/90">
        <Spinner />
        <div className="text-sm font-semibold">{title}</div>
        <div className="text-xs text-[var(--text-secondary)]">{detail}</div>
      </div>
    </div>
  );
}
