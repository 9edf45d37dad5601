import { afterEach, expect, it, vi } from "vitest";
import { finishPendingSaves, registerPendingSaves } from "./pendingSaves";

const removals: (() => void)[] = [];
afterEach(() => {
  while (removals.length) removals.pop()!();
  vi.restoreAllMocks();
});

function deferred() {
  let resolve!: () => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

it("finishes every registered group together and settles when the slowest has, failures included", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  const slow = deferred();
  const failing = deferred();
  const started: string[] = [];
  removals.push(registerPendingSaves(() => (started.push("slow"), slow.promise)));
  removals.push(registerPendingSaves(() => (started.push("failing"), failing.promise)));
  removals.push(
    registerPendingSaves(() => {
      started.push("throwing");
      throw new Error("broken");
    }),
  );
  let done = false;
  const finishing = finishPendingSaves().then(() => (done = true));
  expect(started).toEqual(["slow", "failing", "throwing"]);
  failing.reject("Failed to update project notes: disk I/O error");
  await Promise.resolve();
  await Promise.resolve();
  expect(done).toBe(false);
  slow.resolve();
  await finishing;
  expect(done).toBe(true);
  expect(console.error).toHaveBeenCalledWith("[app] finishing saves failed", "Failed to update project notes: disk I/O error");
});

it("leaves out a group once its registration is removed, also when the same function was registered twice", async () => {
  const finish = vi.fn(() => Promise.resolve());
  const first = registerPendingSaves(finish);
  removals.push(registerPendingSaves(finish));
  first();
  await finishPendingSaves();
  expect(finish).toHaveBeenCalledTimes(1);
});
