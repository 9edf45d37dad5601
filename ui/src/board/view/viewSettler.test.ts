import { describe, expect, it, vi } from "vitest";
import { ViewSettler, type SettleClock } from "./viewSettler";

/** Timers and frames run by hand. */
function fakeClock() {
  let now = 0;
  let next = 1;
  const timers = new Map<number, { at: number; callback: () => void }>();
  const frames = new Map<number, () => void>();
  const clock: SettleClock = {
    setTimer: (callback, ms) => {
      timers.set(next, { at: now + ms, callback });
      return next++;
    },
    clearTimer: (handle) => timers.delete(handle as number),
    nextFrame: (callback) => {
      frames.set(next, callback);
      return next++;
    },
    cancelFrame: (handle) => frames.delete(handle as number),
  };
  return {
    clock,
    advance(ms: number) {
      now += ms;
      for (const [id, timer] of [...timers]) {
        if (timer.at <= now) {
          timers.delete(id);
          timer.callback();
        }
      }
    },
    /** Runs the frame's callbacks; `first` runs before them, as a callback asked for earlier would. */
    frame(first?: () => void) {
      const due = [...frames.values()];
      frames.clear();
      first?.();
      due.forEach((callback) => callback());
    },
  };
}

describe("ViewSettler", () => {
  it("redraws once, after the view has rested and a frame confirms it", () => {
    const time = fakeClock();
    const redraw = vi.fn();
    const settler = new ViewSettler(redraw, 120, time.clock);
    for (let i = 0; i < 10; i += 1) {
      settler.changed();
      time.advance(16);
    }
    expect(redraw).not.toHaveBeenCalled();
    time.advance(120);
    expect(redraw).not.toHaveBeenCalled();
    time.frame();
    expect(redraw).toHaveBeenCalledTimes(1);
    expect(settler.pending()).toBe(false);
  });

  it("does not redraw when the frame after an overdue timer moves the view again", () => {
    const time = fakeClock();
    const redraw = vi.fn();
    const settler = new ViewSettler(redraw, 120, time.clock);
    settler.changed();
    time.advance(300); // a long task: the timer is overdue
    time.frame(() => settler.changed());
    expect(redraw).not.toHaveBeenCalled();
    expect(settler.pending()).toBe(true);
    time.advance(120);
    time.frame();
    expect(redraw).toHaveBeenCalledTimes(1);
  });

  it("flushes a waiting redraw at once and forgets a cancelled one", () => {
    const time = fakeClock();
    const redraw = vi.fn();
    const settler = new ViewSettler(redraw, 120, time.clock);
    settler.flush();
    expect(redraw).not.toHaveBeenCalled();
    settler.changed();
    settler.flush();
    expect(redraw).toHaveBeenCalledTimes(1);
    settler.changed();
    settler.cancel();
    time.advance(500);
    time.frame();
    expect(redraw).toHaveBeenCalledTimes(1);
  });
});
