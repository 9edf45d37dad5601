import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type SaveStatus, createTermSaver } from "./termSaver";

describe("term saver", () => {
  let saved: string[][];
  let statuses: SaveStatus[];
  let fail: boolean;
  const saver = () =>
    createTermSaver({
      save: async (terms) => {
        saved.push(terms);
        if (fail) throw "Failed to write";
      },
      onStatus: (status) => statuses.push(status),
    });

  beforeEach(() => {
    vi.useFakeTimers();
    saved = [];
    statuses = [];
    fail = false;
  });
  afterEach(() => vi.useRealTimers());

  it("stores only the second of two changes within a second, then reads Saved", async () => {
    const terms = saver();
    terms.schedule(["a"]);
    await vi.advanceTimersByTimeAsync(600);
    terms.schedule(["a", "b"]);
    await vi.advanceTimersByTimeAsync(999);
    expect(saved).toEqual([]);
    expect(statuses.at(-1)).toBe("saving");
    await vi.advanceTimersByTimeAsync(1);
    expect(saved).toEqual([["a", "b"]]);
    expect(statuses).toEqual(["saving", "saving", "saved"]);
  });

  it("returns to idle when the save fails", async () => {
    fail = true;
    const terms = saver();
    terms.schedule(["a"]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(statuses).toEqual(["saving", "idle"]);
  });

  it("finishes a pending save at once when flushed, and only once", async () => {
    const terms = saver();
    terms.schedule(["x"]);
    expect(terms.flush()).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(saved).toEqual([["x"]]);
    expect(statuses.at(-1)).toBe("saved");
    await vi.advanceTimersByTimeAsync(2000);
    expect(saved).toEqual([["x"]]);
    expect(terms.flush()).toBe(false);
  });

  it("drops a cancelled change", async () => {
    const terms = saver();
    terms.schedule(["x"]);
    terms.cancel();
    await vi.advanceTimersByTimeAsync(2000);
    expect(saved).toEqual([]);
  });

  it("finish sends a pending list at once and settles after its answer; with nothing pending it still waits for one on its way", async () => {
    let answer!: () => void;
    const answered: string[][] = [];
    const terms = createTermSaver({
      save: (list) => new Promise<void>((resolve) => (answer = () => (answered.push(list), resolve()))),
      onStatus: (status) => statuses.push(status),
    });
    terms.schedule(["privileged"]);
    let done = false;
    const finishing = terms.finish().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    answer();
    await finishing;
    expect(answered).toEqual([["privileged"]]);
    expect(statuses.at(-1)).toBe("saved");

    terms.schedule(["counsel"]);
    await vi.advanceTimersByTimeAsync(1000);
    done = false;
    const again = terms.finish().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    answer();
    await again;
    expect(answered).toEqual([["privileged"], ["counsel"]]);
  });
});
