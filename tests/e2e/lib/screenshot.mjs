// Screenshots of the whole X screen, saved under tests/e2e/artifacts when a test fails.
import { execFile } from "node:child_process";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
export const artifactsDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../artifacts");

// Saves the screen as <name>-<time>-<pid>.png, so that runs and parallel suites keep each their own
// pictures; answers the file's path. A failed capture is reported, never thrown: the test's own
// failure is the one to see.
export async function screenshot(name) {
  await mkdir(artifactsDir, { recursive: true });
  const stamp = new Date().toISOString().replace(/[:.]/g, "-");
  const file = path.join(artifactsDir, `${name.replace(/[^\w.-]+/g, "_").slice(0, 120)}-${stamp}-${process.pid}.png`);
  await run("import", ["-window", "root", file], { timeout: 60_000 }).catch((error) =>
    console.error(`screenshot failed: ${error.message}`),
  );
  return file;
}
