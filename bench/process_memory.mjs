// The resident memory of the program under a benchmark and of its web process: the growth of each
// process's peak over its size when counting started.
import { spawnSync } from "node:child_process";
import { readFile, writeFile } from "node:fs/promises";

const children = (pid, pattern) =>
  spawnSync("pgrep", ["-P", String(pid), "-f", pattern], { encoding: "utf8" }).stdout.trim().split("\n").filter(Boolean);

// The program of this run (the driver's child) and its web process.
export function programProcesses(driverPid) {
  const [program] = children(driverPid, "quillory");
  const [web] = program ? children(program, "WebKitWebProcess") : [];
  if (!web) throw new Error("no web process");
  return { program, web };
}

async function statusKb(pid, field) {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  return Number(status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, "m"))[1]);
}

// Starts counting the peaks of `pids` afresh; answers their resident sizes before.
export async function startPeaks(pids) {
  const before = [];
  for (const pid of pids) {
    await writeFile(`/proc/${pid}/clear_refs`, "5");
    before.push(await statusKb(pid, "VmRSS"));
  }
  return before;
}

// The sum of each process's peak since startPeaks less its size then, in MiB.
export async function peakGrowthMib(pids, before) {
  let growth = 0;
  for (const [index, pid] of pids.entries()) growth += Math.max(0, (await statusKb(pid, "VmHWM")) - before[index]);
  return growth / 1024;
}
