// Export figures of the real program under Xvfb (run through bench/export_bench.sh), on a board of
// 2,000 cards (50 to a row; each overlaps its neighbours, so that the image, 12,280 x 4,960 pixels at
// the export's scale of 2, stays within what the web view renders in seconds) and 2,000 arrows, with
// the Critical Path and the Privilege Shield on. Each export runs through the real window: the key opens the export dialog, "Export" is
// clicked, the host's save dialog is answered with Return, and the file is written to the Download
// folder. In the page:
//   png: from the click on "Export" to the end of the file write, less the time the save dialog was
//     open (the user's time): the export overrides, the frames the board waits, the rendering, the
//     transfer of the bytes and the write;
//   floor: the stage's own rendering (its toDataURL) of the same area at the same scale, with the
//     same scene, into a PNG data URL: run inside the PNG export at the moment the export's image is
//     encoded, and taken out of the export's time; so without the overrides and the file write;
//   report: the PDF report of the same board, measured as png.
// Figures: png / floor (goal <= 1.5) and report / png (goal <= 3); the medians of RUNS exports each.
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readdir, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { findWindow, startQuillory } from "../tests/e2e/lib/quillory.mjs";

const run = promisify(execFile);
const RUNS = Number(process.env.QUILLORY_BENCH_EXPORTS ?? 3);
const CARDS = 2000;
const ARROWS = 2000;
const PER_ROW = 50;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function writeFiles(folder, count) {
  const paths = [];
  for (let group = 0; group < count / 50; group += 1) {
    const sub = path.join(folder, `folder ${group}`);
    await mkdir(sub, { recursive: true });
    for (let i = 0; i < 50; i += 1) {
      const file = path.join(sub, i % 7 === 0 ? `privileged memo ${group * 50 + i}.pdf` : `evidence ${group * 50 + i}.txt`);
      await writeFile(file, "x");
      paths.push(file);
    }
  }
  return paths;
}

// One project: the cards in rows and arrows between neighbours, one command after another in the page.
async function seedBoard(app, paths) {
  const answer = await app.browser.executeAsync(
    (paths, arrows, perRow, done) => {
      const invoke = window.quillory.invoke;
      (async () => {
        const project = await invoke("create_project", { payload: { name: "Export bench", description: "A board of 2,000 cards." } });
        const nodes = [];
        for (let at = 0; at < paths.length; at += 500) {
          const batch = paths.slice(at, at + 500).map((p, i) => ({
            path: p,
            posX: ((at + i) % perRow) * 120,
            posY: Math.floor((at + i) / perRow) * 60,
            displayName: null,
          }));
          nodes.push(...(await invoke("add_nodes", { payload: { projectId: project.id, nodes: batch } })));
        }
        for (let i = 0; i < arrows; i += 1) {
          const source = nodes[i % nodes.length];
          const target = i % 2 === 0 ? nodes[(i + 1) % nodes.length] : nodes[(i + perRow) % nodes.length];
          await invoke("create_relationship", {
            projectId: project.id, sourceId: source.id, targetId: target.id,
            type: i % 3 === 0 ? "Related to" : "", bidirectional: i % 5 === 0,
            controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
          });
        }
        return nodes.length;
      })().then((value) => done({ value }), (failure) => done({ failure: String(failure) }));
    },
    paths,
    ARROWS,
    PER_ROW,
  );
  if (answer.failure) throw new Error(`seeding failed: ${answer.failure}`);
}

// Times, in the page, the native calls and the stage's renderings from now on.
function instrument(app, floorSize) {
  return app.browser.execute((floorSize) => {
    const record = (window.__exportBench = { calls: [], clicks: [], phases: {}, floorSize, floor: null, inFloor: false });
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
      // Where the time goes, for the notes: the page's own encoders, decoders and drawings.
      const timed = (owner, method, phase) => {
        const original = owner[method];
        owner[method] = function (...args) {
          const started = performance.now();
          const inFloor = window.__exportBench.inFloor;
          const settle = () => {
            if (inFloor) return;
            const phases = window.__exportBench.phases;
            phases[phase] = (phases[phase] ?? 0) + performance.now() - started;
          };
          const result = original.apply(this, args);
          if (result instanceof Promise) result.then(settle, settle);
          else settle();
          return result;
        };
      };
      timed(HTMLCanvasElement.prototype, "toDataURL", "png encoding");
      // The floor, when the export encodes its image: the stage then holds the export's scene,
      // scale and position.
      const encode = HTMLCanvasElement.prototype.toDataURL;
      HTMLCanvasElement.prototype.toDataURL = function (...args) {
        const bench = window.__exportBench;
        const size = bench.floorSize;
        if (size && bench.floor === null && !bench.inFloor && this.width === size.width && this.height === size.height) {
          bench.inFloor = true;
          const started = performance.now();
          try {
            const url = window.Konva.stages[0].toDataURL({ x: 0, y: 0, width: size.width, height: size.height, pixelRatio: 1 });
            if (url.length < 100) throw new Error("the stage rendered no image");
          } finally {
            bench.floor = performance.now() - started;
            bench.inFloor = false;
          }
        }
        return encode.apply(this, args);
      };
      timed(CanvasRenderingContext2D.prototype, "getImageData", "pixels read back");
      timed(HTMLImageElement.prototype, "decode", "png decoding");
      timed(window.Konva.Layer.prototype, "drawScene", "layer drawings");
      document.addEventListener("click", (event) => {
        if (event.target instanceof Element && event.target.closest("button")?.textContent?.trim() === "Export") {
          window.__exportBench.clicks.push(performance.now());
        }
      }, true);
    }
    return record.calls.length;
  }, floorSize ?? null);
}


// The size of the export's image: the cards' box with the origin and a card's area, at scale 2,
// 60 pixels around.
function exportSize(app) {
  return app.browser.execute(() => {
    const cards = window.__quilloryBoard.cards();
    const left = Math.min(0, ...cards.map((card) => card.posX));
    const top = Math.min(0, ...cards.map((card) => card.posY));
    const right = Math.max(200, ...cards.map((card) => card.posX + 200));
    const bottom = Math.max(80, ...cards.map((card) => card.posY + 80));
    return { width: (right - left) * 2 + 120, height: (bottom - top) * 2 + 120 };
  });
}

// One export through the window; resolves with its milliseconds and, when `floorSize` is given,
// those of the floor.
async function exportOnce(app, keys, title, downloads, floorSize) {
  for (const file of await readdir(downloads)) await rm(path.join(downloads, file));
  await instrument(app, floorSize);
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
  const write = record.calls.find((call) => call.name === "plugin:fs|write_file");
  if (!dialog || !write || write.end === null || record.clicks.length !== 1) {
    throw new Error(`the export did not run as expected: ${JSON.stringify(record)}`);
  }
  const [written] = await readdir(downloads);
  const { size } = await stat(path.join(downloads, written));
  if (floorSize && record.floor === null) throw new Error("the export encoded no image of the export's size");
  const ms = write.end - record.clicks[0] - (dialog.end - dialog.start) - (record.floor ?? 0);
  const phases = Object.entries(record.phases).map(([phase, spent]) => `${phase} ${spent.toFixed(0)} ms`);
  const floor = record.floor === null ? "" : `; the floor ${record.floor.toFixed(0)} ms`;
  console.log(`note: ${title}: ${ms.toFixed(0)} ms (${phases.join(", ")}; the write ${(write.end - write.start).toFixed(0)} ms${floor}), ${written} ${size} bytes`);
  return { ms, floor: record.floor };
}

const config = await mkdtemp(path.join(tmpdir(), "quillory-bench-config-"));
const downloads = path.join(config, "Downloads");
await mkdir(downloads);
await writeFile(path.join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
const app = await startQuillory({ env: { XDG_CONFIG_HOME: config } });
try {
  await app.browser.setTimeout({ script: 600000 });
  const paths = await writeFiles(path.join(app.dataHome, "bench files"), CARDS);
  await seedBoard(app, paths);
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute((count) => window.__quilloryBoard?.cards().length === count, CARDS), {
    timeout: 60000,
    timeoutMsg: "the board did not show its cards",
  });
  await sleep(1000);
  await app.key("ctrl+alt+c");
  await app.key("ctrl+alt+p");
  await sleep(1000);

  const pngs = [];
  const floors = [];
  const reports = [];
  const size = await exportSize(app);
  for (let i = 0; i < RUNS; i += 1) {
    const png = await exportOnce(app, "ctrl+shift+n", "Export as PNG", downloads, size);
    pngs.push(png.ms);
    floors.push(png.floor);
    reports.push((await exportOnce(app, "ctrl+alt+r", "Export PDF Report", downloads)).ms);
  }
  const png = median(pngs);
  const floor = median(floors);
  const report = median(reports);
  console.log(`note: medians of ${RUNS}: png export ${png.toFixed(0)} ms, its floor ${floor.toFixed(0)} ms, report ${report.toFixed(0)} ms`);
  console.log(`BENCH export_png_vs_floor ${(png / floor).toFixed(2)} x goal <= 1.5`);
  console.log(`BENCH export_report_vs_png ${(report / png).toFixed(2)} x goal <= 3`);
} finally {
  await app.stop();
  await rm(config, { recursive: true, force: true });
}
