// The project package in the real program under Xvfb (run through bench/package_bench.sh), on a
// project of 200 cards whose files hold 200 MB together:
//   package_native_export_ms: export_project_bundle through tools/quillory-invoke (the command alone,
//     its answer thrown away), the median of three runs;
//   package_export_ms: the export as the interface runs it from the "Export Project" button (command,
//     serialisation, write), less the time the save dialog stayed open;
//   package_import_ms: the import from the moment both dialogs were answered until the board shows
//     the restored project, into an empty folder;
//   package_export_ratio, package_import_ratio: each against the native export; goal at most 4;
//   package_export_web_peak, package_import_web_peak: the web process's peak resident memory during
//     each, as a multiple of the package file's size (reported, no goal).
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { chooseInFileDialog, fileChooserEnv } from "../tests/e2e/lib/nativeDialogs.mjs";
import { startQuillory } from "../tests/e2e/lib/quillory.mjs";

const FILES = 200;
const FILE_BYTES = 1024 * 1024;
const MAX_RATIO = 4;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The web process of this run's program: a child of the program, which is the driver's child.
function webProcess(driverPid) {
  const children = (pid, pattern) =>
    spawnSync("pgrep", ["-P", String(pid), "-f", pattern], { encoding: "utf8" }).stdout.trim().split("\n").filter(Boolean);
  const [program] = children(driverPid, "quillory");
  const [web] = program ? children(program, "WebKitWebProcess") : [];
  if (!web) throw new Error("no web process");
  return web;
}

// The peak resident memory is counted afresh from here.
async function resetPeak(pid) {
  await writeFile(`/proc/${pid}/clear_refs`, "5");
}

async function peakBytes(pid) {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  return Number(status.match(/^VmHWM:\s+(\d+) kB/m)[1]) * 1024;
}

function nativeExport(dataHome, projectId) {
  const line = `${JSON.stringify({ cmd: "export_project_bundle", args: { projectId, includeLabels: true, includeTags: true, includeNotes: true } })}\n`;
  const begin = process.hrtime.bigint();
  const result = spawnSync(process.env.QUILLORY_INVOKE, {
    input: line,
    stdio: ["pipe", "ignore", "pipe"],
    env: { ...process.env, XDG_DATA_HOME: dataHome },
  });
  if (result.status !== 0) throw new Error(`quillory-invoke failed: ${result.stderr}`);
  return Number(process.hrtime.bigint() - begin) / 1e6;
}

// Records in the page when the busy overlay comes and goes, and how long the save dialog was open.
async function watchPage(app) {
  await app.browser.execute(() => {
    const marks = (window.__benchMarks = { busyFrom: null, busyUntil: null, dialogMs: 0 });
    new MutationObserver(() => {
      const busy = Boolean(document.querySelector('[aria-busy="true"]'));
      if (busy && marks.busyFrom === null) marks.busyFrom = performance.now();
      if (!busy && marks.busyFrom !== null && marks.busyUntil === null) marks.busyUntil = performance.now();
    }).observe(document.body, { childList: true, subtree: true });
    // window.quillory is frozen, so the dialogs are timed where calls leave the page: the script
    // message handler, whose message starts with the command's name.
    if (window.__benchDialogsTimed) return;
    window.__benchDialogsTimed = true;
    const handler = Object.getPrototypeOf(window.webkit.messageHandlers.quillory);
    const post = handler.postMessage;
    handler.postMessage = function (message) {
      const answer = post.call(this, message);
      if (!/^\{"name":"plugin:dialog\|(save|open)"/.test(String(message))) return answer;
      const begin = performance.now();
      const settle = () => (window.__benchMarks.dialogMs += performance.now() - begin);
      answer.then(settle, settle);
      return answer;
    };
  });
}

async function busyTime(app) {
  await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__benchMarks.busyUntil)) !== null, {
    timeout: 600000,
    interval: 100,
    timeoutMsg: "the busy overlay did not go",
  });
  return app.browser.execute(() => window.__benchMarks);
}

const scratch = await mkdtemp(path.join(tmpdir(), "quillory-bench-package-"));
const app = await startQuillory({ env: await fileChooserEnv(scratch) });
try {
  const folder = path.join(scratch, "files");
  await mkdir(folder);
  const paths = [];
  for (let i = 0; i < FILES; ++i) {
    const file = path.join(folder, `exhibit ${i}.bin`);
    await writeFile(file, randomBytes(FILE_BYTES));
    paths.push(file);
  }
  const project = await app.browser.executeAsync((paths, done) => {
    (async () => {
      const invoke = window.quillory.invoke;
      const project = await invoke("create_project", { payload: { name: "Package bench", description: null } });
      const nodes = paths.map((p, i) => ({ path: p, posX: (i % 20) * 260, posY: Math.floor(i / 20) * 140, displayName: null }));
      await invoke("add_nodes", { payload: { projectId: project.id, nodes } });
      return project;
    })().then(done, (failure) => done({ failure: String(failure) }));
  }, paths);
  if (project.failure) throw new Error(project.failure);
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute(() => (window.__quilloryBoard?.cards().length ?? 0) === 200), {
    timeout: 20000,
  });

  const native = median([0, 1, 2].map(() => nativeExport(app.dataHome, project.id)));

  const web = webProcess(app.driver.pid);
  const packagePath = path.join(scratch, "Package bench.quillory");
  await watchPage(app);
  await resetPeak(web);
  await app.key("ctrl+shift+e");
  const confirm = await app.browser.$("button=Export Project");
  await confirm.waitForClickable();
  await confirm.click();
  await chooseInFileDialog("Save File", packagePath, { timeout: 600000 });
  const exported = await busyTime(app);
  const exportMs = exported.busyUntil - exported.busyFrom - exported.dialogMs;
  const exportPeak = await peakBytes(web);
  const packageBytes = (await stat(packagePath)).size;

  const restore = path.join(scratch, "restore");
  await mkdir(restore);
  await watchPage(app);
  await resetPeak(web);
  await app.key("ctrl+shift+i");
  await chooseInFileDialog("Open File", packagePath);
  await chooseInFileDialog("Choose a folder to restore project files into", restore);
  const imported = await busyTime(app);
  const importMs = imported.busyUntil - imported.busyFrom;
  const importPeak = await peakBytes(web);
  const restored = await readdir(path.join(restore, "Package bench (Imported)"));
  if (restored.length !== FILES) throw new Error(`restored ${restored.length} files`);

  console.log(`package of ${(packageBytes / 1e6).toFixed(0)} MB; web process peaks ${(exportPeak / 1e6).toFixed(0)} MB, ${(importPeak / 1e6).toFixed(0)} MB; save dialog open ${exported.dialogMs.toFixed(0)} ms`);
  console.log(`BENCH package_native_export_ms ${native.toFixed(0)} ms goal none`);
  console.log(`BENCH package_export_ms ${exportMs.toFixed(0)} ms goal <= ${(native * MAX_RATIO).toFixed(0)}`);
  console.log(`BENCH package_import_ms ${importMs.toFixed(0)} ms goal <= ${(native * MAX_RATIO).toFixed(0)}`);
  console.log(`BENCH package_export_ratio ${(exportMs / native).toFixed(2)} x goal <= ${MAX_RATIO}`);
  console.log(`BENCH package_import_ratio ${(importMs / native).toFixed(2)} x goal <= ${MAX_RATIO}`);
  console.log(`BENCH package_export_web_peak ${(exportPeak / packageBytes).toFixed(2)} x_package goal none`);
  console.log(`BENCH package_import_web_peak ${(importPeak / packageBytes).toFixed(2)} x_package goal none`);
} finally {
  await app.stop();
  await rm(scratch, { recursive: true, force: true });
}
