// Ending the processes a test started, each within a limit: a child of the test runner with SIGTERM,
// then SIGKILL; a program started by another process (the program the driver starts) found under its
// parent and recognised by its executable, never by a name that other processes could share.
import { readdir, readFile, readlink, realpath } from "node:fs/promises";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long a process is given to end after it was asked to.
export const END_LIMIT_MS = 10_000;

async function parentsByPid() {
  const parents = new Map();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => null);
    // The command name in parentheses may hold spaces and parentheses; the fields after it do not.
    if (stat) parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
  }
  return parents;
}

// The executable a process runs, or null once it has ended. A file replaced since it started
// (an update moves new files over the program) reads back as its path.
export async function executableOf(pid) {
  const target = await readlink(`/proc/${pid}/exe`).catch(() => null);
  return target?.replace(/ \(deleted\)$/, "") ?? null;
}

// The processes below `pid` (children, their children...) that run one of `executables`.
export async function descendantsRunning(pid, executables) {
  const wanted = new Set(await Promise.all(executables.map((file) => realpath(file).catch(() => file))));
  const parents = await parentsByPid();
  const below = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [child, parent] of parents) {
      if (below.has(parent) && !below.has(child)) {
        below.add(child);
        grew = true;
      }
    }
  }
  below.delete(pid);
  const found = [];
  for (const child of below) if (wanted.has(await executableOf(child))) found.push({ pid: child, executable: await executableOf(child) });
  return found;
}

// Ends a child process of the runner: SIGTERM, then SIGKILL when it is still there after `limit` ms.
export async function endChild(child, limit = END_LIMIT_MS) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(() => resolve("late"), limit)));
  const outcome = await Promise.race([exited, late]);
  clearTimeout(timer);
  if (outcome !== "late") return;
  child.kill("SIGKILL");
  await exited;
}

// Waits up to `limit` ms for each process of `found` (from descendantsRunning) to end by itself, then
// kills those still running the same executable (a pid taken again by another program is left alone).
export async function endFound(found, limit = END_LIMIT_MS) {
  const deadline = Date.now() + limit;
  let left = found;
  while (left.length > 0) {
    const running = [];
    for (const entry of left) if ((await executableOf(entry.pid)) === entry.executable) running.push(entry);
    left = running;
    if (left.length === 0 || Date.now() >= deadline) break;
    await sleep(50);
  }
  for (const { pid } of left) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // ended meanwhile
    }
  }
}
