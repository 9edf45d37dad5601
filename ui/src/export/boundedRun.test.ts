import { describe, expect, it } from "vitest";
import { runBounded } from "./boundedRun";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("runBounded", () => {
  it("runs every item, starting them in order with at most `width` in flight", async () => {
    const started: number[] = [];
    let inFlight = 0;
    let most = 0;
    await runBounded([1, 2, 3, 4, 5, 6, 7], 3, async (item) => {
      started.push(item);
      most = Math.max(most, ++inFlight);
      await tick();
      --inFlight;
    });
    expect(started).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(most).toBe(3);
  });

  it("starts nothing after a failure, waits for those running and throws the first failure", async () => {
    const started: number[] = [];
    const finished: number[] = [];
    const run = runBounded([1, 2, 3, 4, 5, 6], 2, async (item) => {
      started.push(item);
      await tick();
      if (item === 2) throw "cannot write 2";
      if (item === 3) throw "cannot write 3";
      finished.push(item);
    });
    await expect(run).rejects.toBe("cannot write 2");
    expect(started).toEqual([1, 2, 3]);
    expect(finished).toEqual([1]);
  });

  it("does nothing for an empty list", async () => {
    let calls = 0;
    await runBounded([], 4, async () => {
      calls++;
    });
    expect(calls).toBe(0);
  });
});
