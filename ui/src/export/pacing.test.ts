import { describe, expect, it } from "vitest";
import { nextTask, pacedSteps } from "./pacing";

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

  it("counts a slice from the end of the pause, not from its start", async () => {
    let clock = 0;
    const log: string[] = [];
    const checkpoint = pacedSteps<Step>((step) => log.push(`show ${step.n}`), {
      now: () => clock,
      pause: async () => {
        clock += 500; // the window painted for a long time
      },
    });
    await checkpoint({ step: "pages", n: 1 });
    clock += 60;
    await checkpoint({ step: "pages", n: 2 });
    clock += 60;
    await checkpoint({ step: "pages", n: 3 });
    expect(log).toEqual(["show 1", "show 3"]);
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
