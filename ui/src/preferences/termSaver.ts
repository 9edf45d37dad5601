// The delayed save of the sensitive-term list: each change restarts a 1,000 ms wait; when it ends the
// list is stored and the status line reads "Saved". A pending save can be finished at once (when the
// dialog closes, or the program ends) so that a change is never lost.

export type SaveStatus = "idle" | "saving" | "saved";

export const TERM_SAVE_DELAY_MS = 1000;

export interface TermSaverOptions {
  save(terms: string[]): Promise<void>;
  onStatus(status: SaveStatus): void;
  delayMs?: number;
}

export interface TermSaver {
  /** Starts (or restarts) the wait for `terms`; the status becomes "saving". */
  schedule(terms: string[]): void;
  /** Saves a pending list now; true when there was one. */
  flush(): boolean;
  /** Saves a pending list now; settles when it and any save on its way have been answered. */
  finish(): Promise<void>;
  /** Drops a pending list without saving it. */
  cancel(): void;
}

export function createTermSaver({ save, onStatus, delayMs = TERM_SAVE_DELAY_MS }: TermSaverOptions): TermSaver {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let pending: string[] | null = null;
  // Only the newest save may report its end.
  let generation = 0;
  let onItsWay: Promise<unknown> = Promise.resolve();

  const run = () => {
    const terms = pending;
    timer = null;
    pending = null;
    if (!terms) return;
    const mine = ++generation;
    onItsWay = save(terms).then(
      () => mine === generation && onStatus("saved"),
      () => mine === generation && onStatus("idle"),
    );
  };

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    pending = null;
  };

  const flush = () => {
    if (timer === null) return false;
    clearTimeout(timer);
    run();
    return true;
  };

  return {
    schedule(terms) {
      cancel();
      ++generation;
      pending = terms;
      onStatus("saving");
      timer = setTimeout(run, delayMs);
    },
    flush,
    async finish() {
      flush();
      await onItsWay;
    },
    cancel,
  };
}
