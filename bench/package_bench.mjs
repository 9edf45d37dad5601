// The project package in the real program under Xvfb (run through bench/package_bench.sh), on a
// project of 200 files of 1 MiB (200 MB) and on one of 400 files of 5 MiB (2 GB, names with "_2gb"):
//   package_export_ratio: the export as the interface runs it from the "Export Project" button, less
//     the time the save dialog stayed open, against bench/package_floor reading each file and writing
//     its Base64 into one file; goal at most 1.5;
//   package_import_ratio: the import from the moment both dialogs were answered until the overlay
//     goes, against package_floor reading the package, writing each decoded file and flushing each
//     file and the folder to disk as the import does; goal at most 1.5;
//   package_export_peak_mib, package_import_peak_mib: the largest growth of resident memory of the
//     program and its web process during each (the sum of each process's peak less its size before);
//     goal at most 256 MiB, that is, not growing with the package;
//   package_check_1m_entries_peak_mib: the same growth while the import checks a package of 1,000,000
//     tiny file entries (57 MB), whose records the page then refuses, so that only the check runs;
//     goal at most 256 MiB;
//   package_check_hostile_peak_mib: the highest of the same growths over six hostile packages: one
//     node id holding an array of ten million empty objects (30 MB), the same at 99 MB, ten million
//     empty entries (30 MB), a folder and an empty file of one name in turn (99 MB), entries that all
//     name one card (99 MB) and entries each of a card of its own (99 MB, refused past the check's
//     budget); each is refused or checked and the program goes on; goal at most 256 MiB.
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, open, readdir, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { chooseInFileDialog, fileChooserEnv, nextAlert, recordAlerts } from "../tests/e2e/lib/nativeDialogs.mjs";
import { startQuillory } from "../tests/e2e/lib/quillory.mjs";
import { peakGrowthMib, programProcesses, startPeaks } from "./process_memory.mjs";

const MIB = 1024 * 1024;
const SIZES = [
  { files: 200, fileBytes: MIB, suffix: "" },
  { files: 400, fileBytes: 5 * MIB, suffix: "_2gb" },
];
const MAX_RATIO = 1.5;
const MAX_PEAK_MIB = 256;


function floor(...args) {
  const result = spawnSync(process.env.QUILLORY_PACKAGE_FLOOR, args, { encoding: "utf8", maxBuffer: 1 << 20 });
  if (result.status !== 0) throw new Error(`package_floor failed: ${result.stderr}`);
  return Number(result.stdout.trim());
}

// Records in the page when the busy overlay comes and goes, and how long the dialogs were open.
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
    timeout: 1800000,
    interval: 100,
    timeoutMsg: "the busy overlay did not go",
  });
  return app.browser.execute(() => window.__benchMarks);
}

async function measure(app, scratch, { files, fileBytes, suffix }) {
  const work = path.join(scratch, `size${suffix || "_200mb"}`);
  const folder = path.join(work, "files");
  await mkdir(folder, { recursive: true });
  const paths = [];
  for (let i = 0; i < files; ++i) {
    const file = path.join(folder, `exhibit ${i}.bin`);
    await writeFile(file, randomBytes(fileBytes));
    paths.push(file);
  }
  const name = `Package bench${suffix}`;
  const project = await app.browser.executeAsync((paths, name, done) => {
    (async () => {
      const invoke = window.quillory.invoke;
      const project = await invoke("create_project", { payload: { name, description: null } });
      const nodes = paths.map((p, i) => ({ path: p, posX: (i % 20) * 260, posY: Math.floor(i / 20) * 140, displayName: null }));
      await invoke("add_nodes", { payload: { projectId: project.id, nodes } });
      await invoke("list_projects", {});
      return project;
    })().then(done, (failure) => done({ failure: String(failure) }));
  }, paths, name);
  if (project.failure) throw new Error(project.failure);
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.cards().length ?? 0).then((n) => n === files), {
    timeout: 60000,
  });

  const pids = Object.values(programProcesses(app.driver.pid));
  const packagePath = path.join(work, `${name}.quillory`);
  await watchPage(app);
  let before = await startPeaks(pids);
  await app.key("ctrl+shift+e");
  const confirm = await app.browser.$("button=Export Project");
  await confirm.waitForClickable();
  await confirm.click();
  await chooseInFileDialog("Save File", packagePath, { timeout: 600000 });
  const exported = await busyTime(app);
  const exportMs = exported.busyUntil - exported.busyFrom - exported.dialogMs;
  const exportPeak = await peakGrowthMib(pids, before);
  const packageBytes = (await stat(packagePath)).size;
  const exportFloor = floor("export", path.join(work, "floor.b64"), ...paths);
  await rm(path.join(work, "floor.b64"));

  const restore = path.join(work, "restore");
  await mkdir(restore);
  await watchPage(app);
  before = await startPeaks(pids);
  await app.key("ctrl+shift+i");
  await chooseInFileDialog("Open File", packagePath);
  await chooseInFileDialog("Choose a folder to restore project files into", restore);
  const imported = await busyTime(app);
  const importMs = imported.busyUntil - imported.busyFrom;
  const importPeak = await peakGrowthMib(pids, before);
  const restored = await readdir(path.join(restore, `${name} (Imported)`));
  if (restored.length !== files) throw new Error(`restored ${restored.length} files`);
  const floorFolder = path.join(work, "floor-restore");
  await mkdir(floorFolder);
  const importFloor = floor("import", packagePath, floorFolder);

  console.log(
    `package of ${(packageBytes / 1e6).toFixed(0)} MB: export ${exportMs.toFixed(0)} ms (floor ${exportFloor.toFixed(0)} ms), ` +
      `import ${importMs.toFixed(0)} ms (floor ${importFloor.toFixed(0)} ms)`,
  );
  console.log(`BENCH package_export_ratio${suffix} ${(exportMs / exportFloor).toFixed(2)} x goal <= ${MAX_RATIO}`);
  console.log(`BENCH package_import_ratio${suffix} ${(importMs / importFloor).toFixed(2)} x goal <= ${MAX_RATIO}`);
  console.log(`BENCH package_export_peak_mib${suffix} ${exportPeak.toFixed(0)} MiB goal <= ${MAX_PEAK_MIB}`);
  console.log(`BENCH package_import_peak_mib${suffix} ${importPeak.toFixed(0)} MiB goal <= ${MAX_PEAK_MIB}`);
  await rm(work, { recursive: true, force: true });
}

const CHECKED_ENTRIES = 1000000;

async function measureCheck(app, scratch) {
  const work = path.join(scratch, "check");
  const restore = path.join(work, "restore");
  await mkdir(restore, { recursive: true });
  const packagePath = path.join(work, "entries.quillory");
  // A node record the page refuses: the import ends after the check, with nothing restored.
  const parts = ['{"version":1,"project":{"name":"Entries"},"nodes":[0],"relationships":[],"files":['];
  for (let i = 0; i < CHECKED_ENTRIES; ++i) parts.push(`${i ? "," : ""}{"nodeId":${i},"path":"/c/f${i}","contentBase64":""}`);
  parts.push("]}");
  await writeFile(packagePath, parts.join(""));
  const packageBytes = (await stat(packagePath)).size;

  const pids = Object.values(programProcesses(app.driver.pid));
  await recordAlerts(app);
  const before = await startPeaks(pids);
  await app.key("ctrl+shift+i");
  await chooseInFileDialog("Open File", packagePath);
  await chooseInFileDialog("Choose a folder to restore project files into", restore);
  const alert = await nextAlert(app, { timeout: 600000 });
  if (!alert.endsWith("Invalid project export")) throw new Error(`unexpected alert: ${alert}`);
  const peak = await peakGrowthMib(pids, before);
  if ((await readdir(restore)).length !== 0) throw new Error("the refused import wrote files");
  console.log(`check of ${CHECKED_ENTRIES} entries (${(packageBytes / 1e6).toFixed(0)} MB): peak growth ${peak.toFixed(0)} MiB`);
  console.log(`BENCH package_check_1m_entries_peak_mib ${peak.toFixed(0)} MiB goal <= ${MAX_PEAK_MIB}`);
  await rm(work, { recursive: true, force: true });
}

// Each hostile package: its files array is `head`, `count` units (empty objects unless named) and `tail`.
const HOSTILE = [
  { name: "30 MB of objects in one node id", head: '[{"nodeId":[', count: 10_000_000, tail: "]}]" },
  { name: "99 MB of objects in one node id", head: '[{"nodeId":[', count: 33_000_000, tail: "]}]" },
  { name: "ten million empty entries", head: "[", count: 10_000_000, tail: "]" },
  { name: "99 MB of a folder and an empty file of one name", head: "[", unit: '{"isDir":true},{}', count: 5_500_000, tail: "]" },
  { name: "99 MB of entries for one card", head: "[", unit: '{"nodeId":0}', count: 7_600_000, tail: "]" },
  // Each entry restores a file of its own card: the check refuses the package once they outgrow its budget.
  {
    name: "99 MB of entries of cards of their own",
    head: "[",
    unitAt: (i) => `{"nodeId":${i}}`,
    count: 5_250_000,
    tail: "]",
    refusal: "more than 128 MiB",
  },
];

async function writeHostile(file, { head, unit = "{}", unitAt, count, tail }) {
  const out = await open(file, "w");
  try {
    // A node record the page refuses: an import whose check passes ends there too.
    await out.write(`{"version":1,"project":{"name":"Hostile"},"nodes":[0],"relationships":[],"files":${head}`);
    const perBlock = 1_000_000;
    const step = unit.length + 1;
    for (let written = 0; written < count; written += perBlock) {
      const now = Math.min(perBlock, count - written);
      const last = written + now === count;
      if (unitAt) {
        const units = Array.from({ length: now }, (_, i) => unitAt(written + i));
        await out.write(units.join(",") + (last ? "" : ","));
        continue;
      }
      await out.write(Buffer.alloc(now * step - (last ? 1 : 0), `${unit},`));
    }
    await out.write(`${tail}}`);
  } finally {
    await out.close();
  }
}

async function measureHostile(app, scratch) {
  const work = path.join(scratch, "hostile");
  const restore = path.join(work, "restore");
  await mkdir(restore, { recursive: true });
  const pids = Object.values(programProcesses(app.driver.pid));
  // The alerts are recorded since measureCheck.
  let highest = 0;
  for (const hostile of HOSTILE) {
    const packagePath = path.join(work, "hostile.quillory");
    await writeHostile(packagePath, hostile);
    const before = await startPeaks(pids);
    await app.key("ctrl+shift+i");
    await chooseInFileDialog("Open File", packagePath);
    await chooseInFileDialog("Choose a folder to restore project files into", restore);
    const alert = await nextAlert(app, { timeout: 600000 });
    if (!alert.endsWith(hostile.refusal ?? "Invalid project export")) throw new Error(`unexpected alert for ${hostile.name}: ${alert}`);
    const peak = await peakGrowthMib(pids, before);
    if ((await readdir(restore)).length !== 0) throw new Error(`the refused import of ${hostile.name} wrote files`);
    // The program goes on: it answers a command after each.
    await app.browser.executeAsync((done) => window.quillory.invoke("list_projects", {}).then(() => done(), done));
    console.log(`${hostile.name} (${((await stat(packagePath)).size / 1e6).toFixed(0)} MB): peak growth ${peak.toFixed(0)} MiB`);
    highest = Math.max(highest, peak);
    await rm(packagePath);
  }
  console.log(`BENCH package_check_hostile_peak_mib ${highest.toFixed(0)} MiB goal <= ${MAX_PEAK_MIB}`);
  await rm(work, { recursive: true, force: true });
}

const scratch = await mkdtemp(path.join(tmpdir(), "quillory-bench-package-"));
const app = await startQuillory({ env: await fileChooserEnv(scratch) });
try {
  await measureCheck(app, scratch);
  await measureHostile(app, scratch);
  for (const size of SIZES) await measure(app, scratch, size);
} finally {
  await app.stop();
  await rm(scratch, { recursive: true, force: true });
}
