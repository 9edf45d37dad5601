// The processor time a process has used, all its threads together: on a busy machine it tells the
// work a step cost where the wall-clock time also counts the waits for other programs.
import { readFile } from "node:fs/promises";

const TICKS_PER_SECOND = 100;

// The user and system time of `pid` so far, in milliseconds.
export async function cpuMs(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8");
  // The fields after the command's name, which is in parentheses and may hold spaces.
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
}
