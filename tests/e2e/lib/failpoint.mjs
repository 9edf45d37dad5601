// Holding the program at a named step of the test build (src/app/testing/pause_point.hpp), so that a
// test kills or interrupts it at the same step on every machine instead of racing it:
//
//   const marker = path.join(folder, "paused");
//   const app = await startQuillory({ env: pauseAt("import-restore-file", 5, marker) });
//   ...
//   const pid = await waitForPause(marker, "the restore's fifth file");  // held there from now on
//   process.kill(pid, "SIGKILL");                                       // or rm(marker) to let it go on
import { readFile } from "node:fs/promises";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The program's environment for a pause at the `count`-th reach of `step`, marked by the file `marker`.
export const pauseAt = (step, count, marker) => ({ QUILLORY_PAUSE_AT: `${step}:${count}`, QUILLORY_PAUSE_MARKER: marker });

// Waits until the program is held at its step, that is until the marker exists; gives the process id
// that the marker holds. The limit is far above the time any machine takes to get there.
export async function waitForPause(marker, what, timeout = 180000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const text = await readFile(marker, "utf8").catch(() => null);
    if (text !== null) return Number(text.trim());
    await sleep(20);
  }
  throw new Error(`the program was not held at ${what} within ${timeout / 1000} s`);
}
