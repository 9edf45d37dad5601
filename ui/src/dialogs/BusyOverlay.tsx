import { Spinner } from "../kit";
import { useProcessingStore, type BusyKind, type BusyProgress } from "../stores/processingStore";

export type { BusyProgress };

const TEXTS: Record<BusyKind, [string, string]> = {
  export: ["Processing export…", "Please wait while we prepare your file."],
  import: ["Importing project…", "Please wait while we restore the project."],
};

/** The whole percentage done, from 0 to 100. */
export function progressPercent({ done, total }: BusyProgress): number {
  if (!(total > 0)) return 0;
  return Math.min(100, Math.max(0, Math.floor((done / total) * 100)));
}

/**
 * Covers the whole window while an export or an import runs, so nothing beneath can be clicked;
 * with `progress`, or else the running job's own progress, shows how far the work is. The overlay
 * follows the job's progress by itself, so that the window beneath it does not draw again at each
 * step.
 */
export function BusyOverlay({ kind, progress: given = null }: { kind: BusyKind | null; progress?: BusyProgress | null }) {
  const jobProgress = useProcessingStore((state) => state.progress);
  if (!kind) return null;
  const progress = given ?? jobProgress;
  const [title, detail] = TEXTS[kind];
  const percent = progress ? progressPercent(progress) : null;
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
        {percent !== null && (
          <div
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
            className="flex w-full items-center gap-2 text-xs tabular-nums text-[var(--text-secondary)]"
          >
            <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-[var(--border-color)]">
              <div className="h-full bg-[var(--accent-color,#3b82f6)]" style={{ width: `${percent}%` }} />
            </div>
            <span>{percent}%</span>
          </div>
        )}
        {progress?.detail && <div className="text-xs tabular-nums text-[var(--text-secondary)]">{progress.detail}</div>}
      </div>
    </div>
  );
}
