import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DelayedSaves, type SaveState } from "./delayedSaves";

interface Values {
  notes: string;
  tags: string;
}

let sent: { key: number; value: Values; settle(ok: boolean): void }[];
let states: string[];

function saver() {
  return new DelayedSaves<number, "notes" | "tags", Values>({
    delayMs: 1000,
    send: (key, value) =>
      new Promise((resolve, reject) => {
        sent.push({ key, value, settle: (ok) => (ok ? resolve(null) : reject("Node not found")) });
      }),
    onState: (key: number, slot: string, state: SaveState) => states.push(`${key}:${slot}:${state}`),
  });
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  sent = [];
  states = [];
});
afterEach(() => vi.useRealTimers());

describe("DelayedSaves", () => {
  it("reads saving at once and sends once, 1000 ms after the last edit", async () => {
    const saves = saver();
    saves.schedule(1, "notes", { notes: "a", tags: "" });
    await vi.advanceTimersByTimeAsync(600);
    saves.schedule(1, "notes", { notes: "ab", tags: "" });
    await vi.advanceTimersByTimeAsync(999);
    expect(sent).toEqual([]);
    expect(states).toEqual(["1:notes:saving", "1:notes:saving"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent.map((s) => s.value)).toEqual([{ notes: "ab", tags: "" }]);
    sent[0].settle(true);
    await flush();
    expect(states.at(-1)).toBe("1:notes:saved");
  });

  it("sends the latest values when a timer fires after a newer immediate save", async () => {
    const saves = saver();
    // a tags save waits with the notes of its moment; then the notes change and are saved on blur
    saves.schedule(1, "tags", { notes: "old", tags: "x" });
    await vi.advanceTimersByTimeAsync(300);
    saves.saveNow(1, "notes", { notes: "new", tags: "x" });
    sent[0].settle(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent.map((s) => s.value)).toEqual([
      { notes: "new", tags: "x" },
      { notes: "new", tags: "x" },
    ]);
  });

  it("keeps a notes timer and a tags timer of one card, each reporting its own line", async () => {
    const saves = saver();
    saves.schedule(1, "notes", { notes: "n", tags: "" });
    await vi.advanceTimersByTimeAsync(500);
    saves.schedule(1, "tags", { notes: "n", tags: "t" });
    await vi.advanceTimersByTimeAsync(500);
    expect(sent.map((s) => s.value)).toEqual([{ notes: "n", tags: "t" }]);
    sent[0].settle(true);
    await vi.advanceTimersByTimeAsync(500);
    sent[1].settle(true);
    await flush();
    expect(states).toEqual(["1:notes:saving", "1:tags:saving", "1:notes:saved", "1:tags:saved"]);
  });

  it("does not let an edit of one card cancel the waiting save of another", async () => {
    const saves = saver();
    saves.schedule(1, "notes", { notes: "first card", tags: "" });
    await vi.advanceTimersByTimeAsync(400);
    saves.schedule(2, "notes", { notes: "second card", tags: "" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent.map((s) => [s.key, s.value.notes])).toEqual([
      [1, "first card"],
      [2, "second card"],
    ]);
  });

  it("reports an answer only when no later save of the slot was asked for", async () => {
    const saves = saver();
    saves.saveNow(1, "notes", { notes: "a", tags: "" });
    saves.schedule(1, "notes", { notes: "ab", tags: "" });
    sent[0].settle(true);
    await flush();
    expect(states).toEqual(["1:notes:saving", "1:notes:saving"]);
    await vi.advanceTimersByTimeAsync(1000);
    sent[1].settle(true);
    await flush();
    expect(states.at(-1)).toBe("1:notes:saved");
  });

  it("returns to idle quietly when a save fails, for instance for a deleted card", async () => {
    const saves = saver();
    saves.schedule(7, "tags", { notes: "", tags: "a" });
    await vi.advanceTimersByTimeAsync(1000);
    sent[0].settle(false);
    await flush();
    expect(states).toEqual(["7:tags:saving", "7:tags:idle"]);
  });

  it("turns a send that throws into a failed save", async () => {
    const saves = new DelayedSaves<number, "notes", string>({
      delayMs: 1000,
      send: () => {
        throw new Error("gone");
      },
      onState: (_key, _slot, state) => states.push(state),
    });
    saves.saveNow(1, "notes", "x");
    await flush();
    expect(states).toEqual(["saving", "idle"]);
  });

  it("remembers the latest value of a key only while a save of it waits or is on its way", async () => {
    const saves = saver();
    expect(saves.latest(1)).toBeUndefined();
    saves.schedule(1, "notes", { notes: "a", tags: "" });
    saves.schedule(1, "notes", { notes: "ab", tags: "" });
    expect(saves.latest(1)).toEqual({ notes: "ab", tags: "" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(saves.latest(1)).toEqual({ notes: "ab", tags: "" });
    sent[0].settle(true);
    await flush();
    expect(saves.latest(1)).toBeUndefined();
  });

  describe("finishing every save at once", () => {
    const settledYet = (promise: Promise<void>) => {
      let done = false;
      void promise.then(() => (done = true));
      return async () => {
        await flush();
        return done;
      };
    };

    it("sends each waiting edit of every card without waiting for its timer, once per slot", async () => {
      const saves = saver();
      saves.schedule(1, "notes", { notes: "first", tags: "" });
      saves.schedule(1, "tags", { notes: "first", tags: "t" });
      saves.schedule(2, "notes", { notes: "second", tags: "" });
      const finishing = saves.finishAll();
      expect(sent.map((s) => [s.key, s.value])).toEqual([
        [1, { notes: "first", tags: "t" }],
        [1, { notes: "first", tags: "t" }],
        [2, { notes: "second", tags: "" }],
      ]);
      expect(saves.waiting(1, "notes") || saves.waiting(1, "tags") || saves.waiting(2, "notes")).toBe(false);
      // The timers were spent: nothing more is sent when they would have fired.
      await vi.advanceTimersByTimeAsync(1000);
      expect(sent).toHaveLength(3);
      for (const save of sent) save.settle(true);
      await finishing;
      expect(states.filter((s) => s.endsWith("saved"))).toEqual(["1:notes:saved", "1:tags:saved", "2:notes:saved"]);
    });

    it("settles only when every send has been answered, also those sent before, failed ones included", async () => {
      const saves = saver();
      saves.saveNow(1, "notes", { notes: "left the box", tags: "" });
      saves.schedule(2, "tags", { notes: "", tags: "x" });
      const done = settledYet(saves.finishAll());
      expect(sent).toHaveLength(2);
      sent[1].settle(false);
      expect(await done()).toBe(false);
      sent[0].settle(true);
      expect(await done()).toBe(true);
    });

    it("settles at once when nothing waits or is on its way", async () => {
      const saves = saver();
      expect(await settledYet(saves.finishAll())()).toBe(true);
      expect(sent).toEqual([]);
    });
  });
});
