// The processes that run a program from a folder, found by their executable or their command line,
// never by a name that another process could share: a test ends those that the program itself started
// (the program an update restarts, detached from the test) along with everything else it made.
import { readFile, readdir, readlink } from "node:fs/promises";
import path from "node:path";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether `file` lies below `folder`. A replaced executable reads "<path> (deleted)".
const isBelow = (file, folder) => file.startsWith(folder + path.sep);

// The ids of the processes whose executable or command line names a file below `folder`.
export async function programsRunningFrom(folder) {
  const found = [];
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    const exe = await readlink(path.join("/proc", name, "exe")).catch(() => "");
    const args = (await readFile(path.join("/proc", name, "cmdline"), "utf8").catch(() => "")).split("\0");
    if (isBelow(exe, folder) || args.some((arg) => isBelow(arg, folder))) found.push(Number(name));
  }
  return found;
}

// Ends every process that runs a program from `folder`, with SIGKILL; waits until none is left.
export async function endProgramsRunningFrom(folder) {
  for (let round = 0; round < 100; round += 1) {
    const running = await programsRunningFrom(folder);
    if (running.length === 0) return;
    for (const pid of running) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended meanwhile
      }
    }
    await sleep(50);
  }
  throw new Error(`programs from ${folder} keep running: ${(await programsRunningFrom(folder)).join(", ")}`);
}
