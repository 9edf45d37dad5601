// node:test's `test` with a time limit for each test. Node's own per-test timeout fails the test but
// leaves its body running and takes no screenshot; here the body is raced against the limit, and a
// test that reaches it gets a screenshot of the screen and has the programs it started stopped
// before it fails. Node's timeout stays as a backstop a little later, should that clean-up hang too.
//
//   import { test } from "../lib/timeLimitedTest.mjs";
//   test("name", async (t) => { ... });                          // TEST_LIMIT_MS
//   test("long work", { timeout: 30 * 60_000 }, async () => { ... });
import { AsyncLocalStorage } from "node:async_hooks";
import { test as nodeTest } from "node:test";
import { screenshot } from "./screenshot.mjs";

export { after, afterEach, before, beforeEach, describe } from "node:test";

// Far above any machine's time for a test of this suite; a test that needs longer says so.
export const TEST_LIMIT_MS = 10 * 60_000;
// Time left for the screenshot and the releases once the limit is reached.
const WRAP_UP_MS = 2 * 60_000;

const running = new AsyncLocalStorage();

class TimeLimitReached extends Error {}

// Registers `release` (stops a program, a server...) to be called should the running test reach its
// limit; answers a function that takes it back once the test released it itself.
export function releaseOnTimeLimit(release) {
  const releases = running.getStore();
  releases?.add(release);
  return () => releases?.delete(release);
}

// True while the running test's clean-up after its limit is under way: the body, still pending,
// should not report the failures that the releases cause.
export function timeLimitReached() {
  return running.getStore()?.reached === true;
}

export function test(name, options, body) {
  if (typeof options === "function") [options, body] = [{}, options];
  const limit = options.timeout ?? TEST_LIMIT_MS;
  return nodeTest(name, { ...options, timeout: limit + WRAP_UP_MS }, (context) => runLimited(name, limit, () => body(context)));
}

async function runLimited(name, limit, body) {
  const releases = new Set();
  let timer;
  const reached = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new TimeLimitReached(`the test did not end within ${limit / 1000} s`)), limit);
  });
  try {
    return await Promise.race([running.run(releases, body), reached]);
  } catch (error) {
    if (error instanceof TimeLimitReached) {
      releases.reached = true;
      console.error(`screenshot of the test at its time limit: ${await screenshot(name)}`);
      await Promise.allSettled([...releases].map((release) => release()));
    }
    throw error;
  } finally {
    clearTimeout(timer);
  }
}
