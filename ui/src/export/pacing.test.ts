import { afterEach, describe, expect, it, vi } from "vitest";
import { FRAME_WAIT_MS, framesSettled, nextPaint, nextTask, pacedSteps, SETTLE_LIMIT_MS } from "./pacing";

type Step = { step: string; n?: number };

/** A checkpoint on a clock the test moves, recording what it showed and when it paused. */
function paced(sliceMs = 100) {
  let clock = 0;
  const log: string[] = [];
  const checkpoint = pacedSteps<Step>((step) => log.push(`show ${step.step}${step.n ?? ""}`), {
    sliceMs,
    now: () => clock,
    pause: async () => {
      log.push("pause");
    },
  });
  return { log, checkpoint, advance: (ms: number) => (clock += ms) };
}

describe("pacedSteps", () => {
  it("gives the window back once a slice has passed, showing the step it stopped at", async () => {
    const { log, checkpoint, advance } = paced();
    for (let n = 1; n <= 7; n += 1) {
      await checkpoint({ step: "pages", n });
      advance(40);
    }
    // The first step of a kind is shown at once; then a pause every 100 ms of work.
    expect(log).toEqual(["show pages1", "pause", "show pages4", "pause", "show pages7", "pause"]);
  });

  it("shows each new kind of step at once, however short the slice so far", async () => {
    const { log, checkpoint } = paced();
    await checkpoint({ step: "layout", n: 1 });
    await checkpoint({ step: "layout", n: 2 });
    await checkpoint({ step: "image" });
    await checkpoint({ step: "pages", n: 1 });
    await checkpoint({ step: "file" });
    expect(log).toEqual(["show layout1", "pause", "show image", "pause", "show pages1", "pause", "show file", "pause"]);
  });

  it("counts a slice from the end of the pause, and lengthens it while the window paints slowly, up to a limit", async () => {
    let clock = 0;
    let paint = 0;
    const log: number[] = [];
    const checkpoint = pacedSteps<Step>((step) => log.push(step.n!), {
      now: () => clock,
      pause: async () => {
        clock += paint;
      },
    });
    const work = async (steps: number[], ms: number) => {
      for (const n of steps) {
        await checkpoint({ step: "pages", n });
        clock += ms;
      }
    };
    // Paints of 15 ms: slices of 12 x 15 = 180 ms, counted from the end of each pause.
    paint = 15;
    await work([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], 50);
    expect(log).toEqual([1, 5, 9]);
    // Quick paints shorten the slices again as the smoothed cost falls (11.25, 8.4 ms...): 135,
    // then 101 and at least 100 ms.
    paint = 0;
    log.length = 0;
    await work([12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28], 50);
    expect(log).toEqual([13, 16, 19, 21, 23, 25, 27]);
    // Paints of 100 ms would make slices of 1.2 s: the window is given back every 200 ms all the same.
    paint = 100;
    log.length = 0;
    await work([29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41], 50);
    expect(log).toEqual([29, 33, 37, 41]);
  });

  it("keeps to a given longest slice however slowly the window paints", async () => {
    let clock = 0;
    const log: number[] = [];
    const checkpoint = pacedSteps<Step>((step) => log.push(step.n!), {
      maxSliceMs: 100,
      now: () => clock,
      pause: async () => {
        clock += 100;
      },
    });
    for (let n = 1; n <= 9; n += 1) {
      await checkpoint({ step: "image", n });
      clock += 50;
    }
    expect(log).toEqual([1, 3, 5, 7, 9]);
  });

  it("with a frame gap, works as long as the gap leaves beside the window's paints, within the bounds", async () => {
    let clock = 0;
    let paint = 0;
    const pausedAt: number[] = [];
    const checkpoint = pacedSteps<Step>(() => pausedAt.push(clock), {
      sliceMs: 50,
      maxSliceMs: 180,
      frameGapMs: 200,
      now: () => clock,
      pause: async () => {
        clock += paint;
      },
    });
    // Steps of 10 ms; the time from the end of one pause to the start of the next is the slice.
    const slices = async (steps: number) => {
      pausedAt.length = 0;
      for (let n = 0; n < steps; n += 1) {
        await checkpoint({ step: "image", n });
        clock += 10;
      }
      return pausedAt.slice(1).map((at, i) => at - pausedAt[i] - paint);
    };
    // Quick paints: the slice reaches its longest, 180 ms (the first ones are of the first pause's cost).
    paint = 4;
    expect((await slices(60)).slice(1)).toEqual([180, 180]);
    // Paints of 60 ms (smoothed over the pauses): the slice shrinks towards 200 - 60 = 140 ms, to
    // the step that passes it.
    paint = 60;
    const slow = await slices(150);
    expect(slow.at(-1)).toBe(150);
    expect(slow[0]).toBe(180);
    expect(slow.every((slice, i) => i === 0 || slice <= slow[i - 1])).toBe(true);
    // Paints of 190 ms leave nothing: the slice keeps its shortest, 50 ms.
    paint = 190;
    expect((await slices(60)).at(-1)).toBe(50);
  });
});

describe("framesSettled", () => {
  it.each([
    // [what, the time each pause takes, pauses expected]
    ["waits through slow frames until two come close together", [100, 53, 14, 14], 3],
    ["returns after the first pause when the window paints at its pace", [16, 16], 1],
    ["gives up after its limit when no frame comes quickly (a hidden window)", Array(10).fill(100), Math.ceil(SETTLE_LIMIT_MS / 100)],
  ])("%s", async (_what, paints, expected) => {
    let clock = 0;
    let pauses = 0;
    await framesSettled({
      now: () => clock,
      pause: async () => {
        clock += paints[pauses];
        pauses += 1;
      },
    });
    expect(pauses).toBe(expected);
  });
});

describe("nextTask", () => {
  it("resolves in a task of its own, after every microtask queued with it", async () => {
    const order: string[] = [];
    const task = nextTask().then(() => order.push("task"));
    void Promise.resolve()
      .then(() => order.push("microtask 1"))
      .then(() => order.push("microtask 2"))
      .then(() => order.push("microtask 3"));
    await task;
    expect(order).toEqual(["microtask 1", "microtask 2", "microtask 3", "task"]);
  });
});

describe("nextPaint", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it("waits for the window's next frame, and goes on without one once the window seems hidden", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    let painted = false;
    const shown = nextPaint().then(() => (painted = true));
    await nextTask();
    expect(painted).toBe(false);
    frames.shift()!(0);
    await shown;

    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let hidden = false;
    const noFrame = nextPaint().then(() => (hidden = true));
    await vi.advanceTimersByTimeAsync(FRAME_WAIT_MS - 1);
    await nextTask();
    expect(hidden).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await noFrame;
    // A frame that comes late changes nothing.
    frames.forEach((frame) => frame(0));
    expect(hidden).toBe(true);
  });
});
