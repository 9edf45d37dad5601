export interface SettleClock {
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
  nextFrame(callback: () => void): unknown;
  cancelFrame(handle: unknown): void;
}

const windowClock: SettleClock = {
  setTimer: (callback, ms) => setTimeout(callback, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  nextFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (handle) => cancelAnimationFrame(handle as number),
};

/**
 * Decides when a view that changes frame after frame has come to rest, so that it is drawn again
 * in full: no change for `settleMs`, confirmed on the next animation frame. The frame matters after
 * a long task: the timer is then overdue, yet the frame's own callbacks may still move the view.
 */
export class ViewSettler {
  private timer: unknown = null;
  private frame: unknown = null;
  private changes = 0;

  constructor(
    private readonly redraw: () => void,
    private readonly settleMs: number,
    private readonly clock: SettleClock = windowClock,
  ) {}

  changed(): void {
    this.changes += 1;
    if (this.timer !== null) this.clock.clearTimer(this.timer);
    this.timer = this.clock.setTimer(() => this.rested(), this.settleMs);
  }

  pending(): boolean {
    return this.timer !== null || this.frame !== null;
  }

  /** Draws now when a drawing is waiting. */
  flush(): void {
    if (this.pending()) this.fire();
  }

  /** Forgets a waiting drawing (the view was drawn in full some other way). */
  cancel(): void {
    if (this.timer !== null) this.clock.clearTimer(this.timer);
    if (this.frame !== null) this.clock.cancelFrame(this.frame);
    this.timer = null;
    this.frame = null;
  }

  private rested(): void {
    this.timer = null;
    const seen = this.changes;
    this.frame = this.clock.nextFrame(() => {
      this.frame = null;
      // A change meanwhile has started a new wait.
      if (this.changes === seen) this.fire();
    });
  }

  private fire(): void {
    this.cancel();
    this.redraw();
  }
}
