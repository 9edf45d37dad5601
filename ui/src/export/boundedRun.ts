// Running a list of tasks with a few of them in flight at once, so that each one's trip to the
// host overlaps the preparation of the next.

/**
 * Runs `run` for each item, at most `width` at a time, starting them in list order. After the first
 * failure no further item is started; once those already running have settled, that failure is thrown.
 */
export async function runBounded<T>(items: readonly T[], width: number, run: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  let failed = false;
  let failure: unknown;
  const lane = async () => {
    while (!failed && next < items.length) {
      const item = items[next++];
      try {
        await run(item);
      } catch (error) {
        if (!failed) {
          failed = true;
          failure = error;
        }
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(width, items.length)) }, lane));
  if (failed) throw failure;
}
