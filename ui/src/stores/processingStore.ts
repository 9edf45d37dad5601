// The one long job the window runs at a time: an image or PDF export, a package export, or an
// import. While a job runs no other starts, and only the running job shows or ends the busy overlay,
// so the end of a refused second job can never uncover the first.
import { create } from "zustand";

/** What the busy overlay says: an export of any kind, or an import. */
export type BusyKind = "export" | "import";

/** How far the work is: units done of all, and optionally what is being done, in words. */
export interface BusyProgress {
  done: number;
  total: number;
  detail?: string;
}

export interface ProcessingJob {
  /** Covers the window with the overlay for this kind of job. */
  show(kind: BusyKind): void;
  /** How far the job is, for its overlay; only the overlay follows it, the window does not draw again. */
  progress(progress: BusyProgress): void;
  /** The job is over: the overlay goes and another job may start. */
  end(): void;
}

interface ProcessingState {
  /** The running job's number, or null while none runs. */
  running: number | null;
  overlay: BusyKind | null;
  /** the running job's progress, while it tells one */
  progress: BusyProgress | null;
  /** Starts a job, or answers null when one already runs. */
  begin(): ProcessingJob | null;
}

let lastJob = 0;

export const useProcessingStore = create<ProcessingState>((set, get) => ({
  running: null,
  overlay: null,
  progress: null,
  begin() {
    if (get().running !== null) return null;
    const id = ++lastJob;
    set({ running: id });
    const current = () => get().running === id;
    return {
      show: (kind) => {
        if (current()) set({ overlay: kind });
      },
      progress: (progress) => {
        if (current()) set({ progress });
      },
      end: () => {
        if (current()) set({ running: null, overlay: null, progress: null });
      },
    };
  },
}));

export const isProcessing = (): boolean => useProcessingStore.getState().running !== null;
