// Export figures of the real program under Xvfb (run through bench/export_bench.sh). Each export runs
// through the real window: the key opens the export dialog, "Export" is clicked, the host's save
// dialog is answered with Return, and the file is written to the Download folder. The time of an
// export runs from the click on "Export" to the end of the host's save of the file, less the time
// the save dialog was open (the user's time).
//
// A board of 2,000 cards (50 to a row; each overlaps its neighbours: 12,280 x 4,960 pixels at the
// export's scale of 2) and 2,000 arrows, with the Critical Path and the Privilege Shield on:
//   export_png_vs_floor: the PNG export against the stage's own rendering (its toDataURL) of the
//     same area at the same scale with the same scene, run inside the export when its first band is
//     read back and taken out of the export's time (goal <= 1.5);
//   export_report_vs_png: the PDF report against the PNG export (goal <= 3).
// A board of 5,000 cards (100 to a row, 24,280 x 6,160 pixels) and 5,000 arrows:
//   export_png_large_ratio: the PNG export against bench/png_floor, which compresses the same
//     pixels with zlib at level 1 on one thread and writes them (goal <= 4);
//   export_png_large_peak_mib: the web process's peak above its size before that export, the largest
//     of the runs (<= 256);
//   export_longest_frame_gap_ms: the longest stretch without a frame painted, from the click to the
//     file written (the save dialog's time left out), for that PNG and for a board of two cards too
//     wide for one image (goal <= 250 each);
//   report_longest_frame_gap_ms: the same for the report of the 5,000-card board (goal <= 250).
// A tree of a generated folder of about 3,700 files and folders in the shape of a library folder
// (deep and wide), grown by the folder card's tree view; its PNG is drawn reduced:
//   export_png_tree_ratio: the PNG export against bench/png_floor on its pixels (goal <= 4);
//   export_png_tree_peak_mib: the web process's peak above its size before the export, the largest
//     of the runs (<= 256);
//   export_after_mib: the web process above its size before the export, 2 s after the file is
//     written, the largest of the runs (<= 64).
// The medians of RUNS exports each. QUILLORY_BENCH_BOARDS picks boards by name (a comma list of
// small, large, wide and tree; all by default).
import { execFile, spawnSync } from "node:child_process";
import { mkdir, mkdtemp, open, readdir, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { nextAlert, recordAlerts } from "../tests/e2e/lib/nativeDialogs.mjs";
import { findWindow, startQuillory } from "../tests/e2e/lib/quillory.mjs";
import { cpuMs } from "./process_cpu.mjs";
import { peakGrowthMib, programProcesses, startPeaks } from "./process_memory.mjs";

const run = promisify(execFile);
const RUNS = Number(process.env.QUILLORY_BENCH_EXPORTS ?? 3);
const MAX_FRAME_GAP_MS = 250;
const MAX_PEAK_MIB = 256;
const MAX_AFTER_MIB = 64;
const MAX_FLOOR_RATIO = 4;
const BOARDS = new Set((process.env.QUILLORY_BENCH_BOARDS ?? "small,large,wide,tree").split(","));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function writeFiles(folder, count) {
  const paths = [];
  for (let i = 0; i < count; i += 1) {
    const sub = path.join(folder, `folder ${Math.floor(i / 50)}`);
    await mkdir(sub, { recursive: true });
    const file = path.join(sub, i % 7 === 0 ? `privileged memo ${i}.pdf` : `evidence ${i}.txt`);
    await writeFile(file, "x");
    paths.push(file);
  }
  return paths;
}

// Runs the native commands `calls` ([name, arguments] each) one after another in the page; answers
// their results. The seeding is cut into such calls, so that no one call outlasts the driver's wait
// for an answer on a busy machine.
async function runCommands(app, calls) {
  const answer = await app.browser.executeAsync((calls, done) => {
    (async () => {
      const results = [];
      for (const [name, args] of calls) results.push(await window.quillory.invoke(name, args));
      return results;
    })().then((value) => done({ value }), (failure) => done({ failure: String(failure) }));
  }, calls);
  if (answer.failure) throw new Error(`seeding failed: ${answer.failure}`);
  return answer.value;
}

// One project: the cards in rows and arrows between neighbours.
async function seedBoard(app, paths, arrows, perRow) {
  const [project] = await runCommands(app, [["create_project", { payload: { name: "Export bench", description: `A board of ${paths.length} cards.` } }]]);
  const nodes = [];
  for (let at = 0; at < paths.length; at += 500) {
    const batch = paths.slice(at, at + 500).map((p, i) => ({
      path: p,
      posX: ((at + i) % perRow) * 120,
      posY: Math.floor((at + i) / perRow) * 60,
      displayName: null,
    }));
    const [added] = await runCommands(app, [["add_nodes", { payload: { projectId: project.id, nodes: batch } }]]);
    nodes.push(...added);
  }
  const calls = [];
  for (let i = 0; i < arrows; i += 1) {
    const source = nodes[i % nodes.length];
    const target = i % 2 === 0 ? nodes[(i + 1) % nodes.length] : nodes[(i + perRow) % nodes.length];
    calls.push(["create_relationship", {
      projectId: project.id, sourceId: source.id, targetId: target.id,
      type: i % 3 === 0 ? "Related to" : "", bidirectional: i % 5 === 0,
      controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
    }]);
  }
  for (let at = 0; at < calls.length; at += 250) await runCommands(app, calls.slice(at, at + 250));
}

// Times, in the page, the native calls, the frames painted and (when `floor` is given) the stage's
// own rendering of the export's area, from now on.
function instrument(app, floor) {
  return app.browser.execute((floor) => {
    const record = (window.__exportBench = { calls: [], clicks: [], frames: [], phases: {}, floorArea: floor, floor: null, inFloor: false });
    if (!window.__exportBenchInstalled) {
      window.__exportBenchInstalled = true;
      // Native calls leave the page through the script message handler; its name leads the message.
      const handler = Object.getPrototypeOf(window.webkit.messageHandlers.quillory);
      const post = handler.postMessage;
      handler.postMessage = function (message) {
        const name = /^\{"name":"([^"]*)"/.exec(String(message))?.[1] ?? null;
        const call = { name, start: performance.now(), end: null };
        window.__exportBench.calls.push(call);
        const settle = () => (call.end = performance.now());
        const answer = post.call(this, message);
        answer.then(settle, settle);
        return answer;
      };
      // Where the time goes, for the notes: the bands read back and the layers' drawings.
      // A call inside another of the same phase (a group in a group) is counted with the outer one.
      const depth = {};
      const timed = (owner, method, phase) => {
        const original = owner[method];
        owner[method] = function (...args) {
          const started = performance.now();
          const inFloor = window.__exportBench.inFloor;
          depth[phase] = (depth[phase] ?? 0) + 1;
          try {
            return original.apply(this, args);
          } finally {
            depth[phase] -= 1;
            if (!inFloor && depth[phase] === 0) {
              const phases = window.__exportBench.phases;
              phases[phase] = (phases[phase] ?? 0) + performance.now() - started;
            }
          }
        };
      };
      timed(window.Konva.Layer.prototype, "drawScene", "layer drawings");
      timed(window.Konva.Group.prototype, "drawScene", "cards and arrows drawn");
      timed(CanvasRenderingContext2D.prototype, "getImageData", "bands read back");
      // The floor, when the export reads its first band back: the layers then draw the export's
      // scene. The stage is drawn at the export's scale and position for it, then put back.
      const readBack = CanvasRenderingContext2D.prototype.getImageData;
      CanvasRenderingContext2D.prototype.getImageData = function (...args) {
        const bench = window.__exportBench;
        const area = bench.floorArea;
        if (area && bench.floor === null && !bench.inFloor && this.canvas.width === area.width) {
          bench.inFloor = true;
          const stage = window.Konva.stages[0];
          const [scale, position] = [stage.scale(), stage.position()];
          const started = performance.now();
          try {
            stage.scale({ x: 2, y: 2 });
            stage.position({ x: area.stageX, y: area.stageY });
            const url = stage.toDataURL({ x: 0, y: 0, width: area.width, height: area.height, pixelRatio: 1 });
            if (url.length < 100) throw new Error("the stage rendered no image");
          } finally {
            bench.floor = performance.now() - started;
            stage.scale(scale);
            stage.position(position);
            bench.inFloor = false;
          }
        }
        return readBack.apply(this, args);
      };
      const frame = (at) => {
        window.__exportBench.frames.push(at);
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      document.addEventListener("click", (event) => {
        if (event.target instanceof Element && event.target.closest("button")?.textContent?.trim() === "Export") {
          window.__exportBench.clicks.push(performance.now());
        }
      }, true);
    }
    return record.calls.length;
  }, floor ?? null);
}

// The export's image area: the cards' box with the origin and a card's area, at scale 2, 60 pixels
// around, and where the stage stands for it.
function exportArea(app) {
  return app.browser.execute(() => {
    const cards = window.__quilloryBoard.cards();
    const left = Math.min(0, ...cards.map((card) => card.posX));
    const top = Math.min(0, ...cards.map((card) => card.posY));
    const right = Math.max(200, ...cards.map((card) => card.posX + 200));
    const bottom = Math.max(80, ...cards.map((card) => card.posY + 80));
    return { width: (right - left) * 2 + 120, height: (bottom - top) * 2 + 120, stageX: 60 - left * 2, stageY: 60 - top * 2 };
  });
}

// The longest stretch between `from` and `to` without a painted frame, the time of `skip` (an
// interval) left out of each stretch.
function longestFrameGap(frames, from, to, skip) {
  const times = [from, ...frames.filter((at) => at > from && at < to), to];
  let longest = 0;
  for (let i = 1; i < times.length; i += 1) {
    const overlap = Math.max(0, Math.min(times[i], skip.end) - Math.max(times[i - 1], skip.start));
    longest = Math.max(longest, times[i] - times[i - 1] - overlap);
  }
  return longest;
}

// One export through the window; resolves with its milliseconds, its longest frame gap, the file
// written and, when `floor` (the export's area) is given, the milliseconds of the stage's rendering.
async function exportOnce(app, keys, title, downloads, floor) {
  for (const file of await readdir(downloads)) await rm(path.join(downloads, file));
  await instrument(app, floor);
  await app.key(keys);
  await app.browser.waitUntil(
    () => app.browser.execute((title) => document.querySelector("[role=dialog] h2")?.textContent === title, title),
    { timeout: 10000, timeoutMsg: `no dialog ${title}` },
  );
  await (await app.browser.$("//button[normalize-space(.)='Export']")).click();
  const save = await findWindow("^Save File$", { timeout: 600000 });
  await run("xdotool", ["windowfocus", "--sync", save]);
  await sleep(200);
  await run("xdotool", ["key", "Return"]);
  await app.browser.waitUntil(() => app.browser.execute(() => !document.querySelector("[aria-busy=true]")), {
    timeout: 600000,
    interval: 250,
    timeoutMsg: "the export did not end",
  });
  const record = await app.browser.execute(() => window.__exportBench);
  const dialog = record.calls.find((call) => call.name === "plugin:dialog|save");
  const write = record.calls.find((call) => call.name === "plugin:export_file|save");
  if (!dialog || !write || write.end === null || record.clicks.length !== 1) {
    throw new Error(`the export did not run as expected: ${JSON.stringify({ ...record, frames: record.frames.length })}`);
  }
  const [written] = await readdir(downloads);
  const file = path.join(downloads, written);
  const { size } = await stat(file);
  // A PNG's width and height follow its signature and the header chunk's length and type.
  const header = Buffer.alloc(24);
  const handle = await open(file);
  await handle.read(header, 0, 24, 0).finally(() => handle.close());
  const pixels = written.endsWith(".png") ? ` (${header.readUInt32BE(16)} x ${header.readUInt32BE(20)} pixels)` : "";
  if (floor && record.floor === null) throw new Error("the export read back no band of the export's width");
  const ms = write.end - record.clicks[0] - (dialog.end - dialog.start) - (record.floor ?? 0);
  const gap = longestFrameGap(record.frames, record.clicks[0], write.end, dialog);
  const phases = Object.entries(record.phases).map(([phase, spent]) => `${phase} ${spent.toFixed(0)} ms`);
  const floorNote = record.floor === null ? "" : `; the stage's rendering ${record.floor.toFixed(0)} ms`;
  console.log(
    `note: ${title}: ${ms.toFixed(0)} ms (${phases.join(", ")}; the save ${(write.end - write.start).toFixed(0)} ms${floorNote}), ` +
      `longest frame gap ${gap.toFixed(0)} ms, ${written} ${size} bytes${pixels}`,
  );
  return { ms, gap, file, floor: record.floor };
}

// The program with a Download folder of its own; `body` runs with it.
async function withProgram(body) {
  const config = await mkdtemp(path.join(tmpdir(), "quillory-bench-config-"));
  const downloads = path.join(config, "Downloads");
  await mkdir(downloads);
  await writeFile(path.join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const app = await startQuillory({ env: { XDG_CONFIG_HOME: config } });
  try {
    await app.browser.setTimeout({ script: 600000 });
    await body(app, downloads);
  } finally {
    await app.stop();
    await rm(config, { recursive: true, force: true });
  }
}

// A program with one project of `cards` cards, `perRow` to a row (120 x 60 board units apart), and
// `arrows` arrows between neighbours, its overlays on; `body` runs with it.
function withBoard(cards, arrows, perRow, body) {
  return withProgram(async (app, downloads) => {
    const paths = await writeFiles(path.join(app.dataHome, "bench files"), cards);
    await seedBoard(app, paths, arrows, perRow);
    await app.browser.refresh();
    await app.browser.waitUntil(() => app.browser.execute((count) => window.__quilloryBoard?.cards().length === count, cards), {
      timeout: 120000,
      timeoutMsg: "the board did not show its cards",
    });
    await sleep(1000);
    await app.key("ctrl+alt+c");
    await app.key("ctrl+alt+p");
    await sleep(1000);
    await body(app, downloads);
  });
}

const pngFloorMs = (png, output) => {
  const result = spawnSync(process.env.QUILLORY_PNG_FLOOR, [png, output], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`png_floor failed: ${result.stderr}`);
  return Number(result.stdout.trim());
};

const gaps = [];

if (BOARDS.has("small")) await withBoard(2000, 2000, 50, async (app, downloads) => {
  const pngs = [];
  const floors = [];
  const reports = [];
  const area = await exportArea(app);
  for (let i = 0; i < RUNS; i += 1) {
    const png = await exportOnce(app, "ctrl+shift+n", "Export as PNG", downloads, area);
    pngs.push(png.ms);
    floors.push(png.floor);
    reports.push((await exportOnce(app, "ctrl+alt+r", "Export PDF Report", downloads)).ms);
  }
  const [png, floor, report] = [median(pngs), median(floors), median(reports)];
  console.log(`note: 2,000 cards, medians of ${RUNS}: png export ${png.toFixed(0)} ms, the stage's rendering ${floor.toFixed(0)} ms, report ${report.toFixed(0)} ms`);
  console.log(`BENCH export_png_vs_floor ${(png / floor).toFixed(2)} x goal <= 1.5`);
  console.log(`BENCH export_report_vs_png ${(report / png).toFixed(2)} x goal <= 3`);
});

if (BOARDS.has("large")) await withBoard(5000, 5000, 100, async (app, downloads) => {
  const { web } = programProcesses(app.driver.pid);
  const ratios = [];
  const peaks = [];
  const reportGaps = [];
  const floorFile = path.join(app.dataHome, "floor.zlib");
  for (let i = 0; i < RUNS; i += 1) {
    const before = await startPeaks([web]);
    const cpuBefore = await cpuMs(web);
    const png = await exportOnce(app, "ctrl+shift+n", "Export as PNG", downloads);
    peaks.push(await peakGrowthMib([web], before));
    console.log(
      `note: 5,000 cards: the web process grew ${peaks.at(-1).toFixed(0)} MiB above its ${(before[0] / 1024).toFixed(0)} MiB before the export ` +
        `and used ${(await cpuMs(web)) - cpuBefore} ms of processor time`,
    );
    const floor = pngFloorMs(png.file, floorFile);
    await rm(floorFile);
    console.log(`note: 5,000 cards: png export ${png.ms.toFixed(0)} ms, its native floor ${floor.toFixed(0)} ms`);
    ratios.push(png.ms / floor);
    gaps.push(png.gap);
    reportGaps.push((await exportOnce(app, "ctrl+alt+r", "Export PDF Report", downloads)).gap);
  }
  console.log(`BENCH export_png_large_ratio ${median(ratios).toFixed(2)} x goal <= ${MAX_FLOOR_RATIO}`);
  // The largest growth, not the median: an export that follows another starts from a web process
  // that kept the memory of the one before, and then seems to grow by little or nothing.
  console.log(`BENCH export_png_large_peak_mib ${Math.max(...peaks).toFixed(0)} MiB goal <= ${MAX_PEAK_MIB}`);
  console.log(`BENCH report_longest_frame_gap_ms ${median(reportGaps).toFixed(0)} ms goal <= ${MAX_FRAME_GAP_MS}`);
});

// Two cards 20,000 board units apart: too wide for one image, drawn reduced.
if (BOARDS.has("wide")) await withBoard(2, 0, 1, async (app, downloads) => {
  await app.browser.execute(() => {
    const [, last] = window.__quilloryBoard.cards();
    return window.quillory.invoke("update_node_position", { id: last.id, x: 20000, y: 4000 });
  });
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.cards().some((card) => card.posX === 20000)), {
    timeout: 60000,
    timeoutMsg: "the board did not show the moved card",
  });
  // Each export ends with the note that the image was reduced, closed before the next one.
  await recordAlerts(app);
  const wide = [];
  for (let i = 0; i < RUNS; i += 1) {
    wide.push((await exportOnce(app, "ctrl+shift+n", "Export as PNG", downloads)).gap);
    await nextAlert(app);
  }
  console.log(`note: longest frame gaps, medians of ${RUNS}: 5,000 cards ${median(gaps).toFixed(0)} ms, the wide board ${median(wide).toFixed(0)} ms`);
  console.log(`BENCH export_longest_frame_gap_ms ${Math.max(median(gaps.length ? gaps : wide), median(wide)).toFixed(0)} ms goal <= ${MAX_FRAME_GAP_MS}`);
});

// A folder in the shape of a library folder: a few dozen packages, each a few levels deep, with
// folders of a handful to a few dozen modules, until `entries` files and folders are written. The
// same folder every run (a fixed sequence of numbers).
async function writeLibraryFolder(root, entries) {
  let seed = 41;
  const next = (below) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % below;
  };
  let written = 0;
  const grow = async (folder, depth) => {
    for (let file = 0, files = 3 + next(depth === 1 ? 30 : 14); file < files && written < entries; file += 1) {
      await writeFile(path.join(folder, file === 0 ? "__init__.py" : `module_${depth}_${file}.py`), "x");
      written += 1;
    }
    const folders = depth >= 5 ? 0 : next(depth === 1 ? 6 : 4);
    for (let sub = 0; sub < folders && written < entries; sub += 1) {
      const child = path.join(folder, `sub${depth}_${sub}`);
      await mkdir(child);
      written += 1;
      await grow(child, depth + 1);
    }
  };
  for (let pkg = 0; written < entries; pkg += 1) {
    const child = path.join(root, `package_${pkg}`);
    await mkdir(child);
    written += 1;
    await grow(child, 1);
  }
  return written;
}

// The tree of a library folder of about 3,700 entries, grown from its folder card, exported reduced.
if (BOARDS.has("tree")) await withProgram(async (app, downloads) => {
  const folder = path.join(app.dataHome, "library");
  await mkdir(folder);
  const entries = await writeLibraryFolder(folder, 3700);
  const [project] = await runCommands(app, [["create_project", { payload: { name: "Tree bench", description: null } }]]);
  const [[card]] = await runCommands(app, [["add_nodes", { payload: { projectId: project.id, nodes: [{ path: folder, posX: 0, posY: 0, displayName: null }] } }]]);
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.cards().length === 1), {
    timeout: 60000,
    timeoutMsg: "the board did not show the folder card",
  });
  await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), card.id);
  await (await app.browser.$("button=Generate Tree")).click();
  await app.browser.waitUntil(() => app.browser.execute((count) => window.__quilloryBoard.cards().length >= count, entries), {
    timeout: 300000,
    interval: 500,
    timeoutMsg: "the tree did not grow",
  });
  await sleep(2000);
  const cards = await app.browser.execute(() => window.__quilloryBoard.cards().length);
  const { web } = programProcesses(app.driver.pid);
  const [ratios, peaks, afters] = [[], [], []];
  const floorFile = path.join(app.dataHome, "floor.zlib");
  await recordAlerts(app);
  for (let i = 0; i < RUNS; i += 1) {
    const before = await startPeaks([web]);
    const cpuBefore = await cpuMs(web);
    const png = await exportOnce(app, "ctrl+shift+n", "Export as PNG", downloads);
    peaks.push(await peakGrowthMib([web], before));
    const cpu = (await cpuMs(web)) - cpuBefore;
    await nextAlert(app);
    await sleep(2000);
    const [after] = await startPeaks([web]);
    afters.push(Math.max(0, after - before[0]) / 1024);
    const floor = pngFloorMs(png.file, floorFile);
    await rm(floorFile);
    ratios.push(png.ms / floor);
    console.log(
      `note: tree of ${cards} cards: png export ${png.ms.toFixed(0)} ms, its native floor ${floor.toFixed(0)} ms; the web process ` +
        `grew ${peaks.at(-1).toFixed(0)} MiB above its ${(before[0] / 1024).toFixed(0)} MiB and held ${afters.at(-1).toFixed(0)} MiB more 2 s after; ` +
        `it used ${cpu} ms of processor time`,
    );
  }
  console.log(`BENCH export_png_tree_ratio ${median(ratios).toFixed(2)} x goal <= ${MAX_FLOOR_RATIO}`);
  console.log(`BENCH export_png_tree_peak_mib ${Math.max(...peaks).toFixed(0)} MiB goal <= ${MAX_PEAK_MIB}`);
  console.log(`BENCH export_after_mib ${Math.max(...afters).toFixed(0)} MiB goal <= ${MAX_AFTER_MIB}`);
});
