// Board figures of the real program under Xvfb (run through bench/board_bench.sh), on two projects:
// 5,000 cards with 5,000 arrows and, for comparison, 2,000 cards with 2,000 arrows. For each board:
//   <board>_switch_ms: from the click on the project in the sidebar to the first frame drawn after all
//     its cards are on the board;
//   <board>_<where>_<gesture>_fps: animation frames per second while the page's own frame loop moves
//     the view every frame for 3 s (a pan of 0.4 px/ms; a zoom swinging between 0.5 and 1.5 times),
//     where is "stored" (the project's stored view, zoom 0.7) or "fit" (after zoom to fit, the whole
//     board in view);
//   <board>_<where>_<gesture>_p90_ms: the 90th percentile of the gaps between those frames.
// BENCH_SUFFIX is appended to every name and BENCH_MIN_FPS / BENCH_MAX_P90_MS replace the goals; the
// script runs a second time with them pinned to two cores.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { startQuillory } from "../tests/e2e/lib/quillory.mjs";

const BOARDS = [
  { name: "board5000", title: "Board of 5000", cards: 5000, arrows: 5000 },
  { name: "board2000", title: "Board of 2000", cards: 2000, arrows: 2000 },
];
const SUFFIX = process.env.BENCH_SUFFIX ?? "";
const MIN_FPS = Number(process.env.BENCH_MIN_FPS ?? 45);
const MAX_P90_MS = Number(process.env.BENCH_MAX_P90_MS ?? 33);
const MAX_SWITCH_MS = 1500;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function writeFiles(app, count) {
  const folder = path.join(app.dataHome, "bench files");
  const paths = [];
  for (let group = 0; group < count / 50; group += 1) {
    const sub = path.join(folder, `folder ${group}`);
    await mkdir(sub, { recursive: true });
    for (let i = 0; i < 50; i += 1) {
      const file = path.join(sub, `evidence ${group * 50 + i}.txt`);
      await writeFile(file, "x");
      paths.push(file);
    }
  }
  return paths;
}

// In the page, with the program's invoke, without a WebDriver round trip for each command.
async function inPage(app, script, ...args) {
  const answer = await app.browser.executeAsync(
    (script, args, done) => {
      window.__benchSeeding[script](window.quillory.invoke, ...args).then(
        (value) => done({ value }),
        (failure) => done({ failure: String(failure) }),
      );
    },
    script,
    args,
  );
  if (answer.failure) throw new Error(`seeding failed: ${answer.failure}`);
  return answer.value;
}

// Puts the seeding steps into the page, each short enough for one WebDriver call.
function installSeeding(app) {
  return app.browser.execute(() => {
    window.__benchSeeding = {
      async cards(invoke, title, paths) {
        const project = await invoke("create_project", { payload: { name: title, description: null } });
        const nodes = [];
        for (let at = 0; at < paths.length; at += 500) {
          const batch = paths.slice(at, at + 500).map((p, i) => ({
            path: p,
            posX: ((at + i) % 50) * 260,
            posY: Math.floor((at + i) / 50) * 140,
            displayName: null,
          }));
          nodes.push(...(await invoke("add_nodes", { payload: { projectId: project.id, nodes: batch } })));
        }
        return { projectId: project.id, ids: nodes.map((node) => node.id) };
      },
      async arrows(invoke, projectId, ids, from, to) {
        const arrow = (i) => {
          const target = i % 2 === 0 ? ids[(i + 1) % ids.length] : ids[Math.min(ids.length - 1, i + 50)];
          return invoke("create_relationship", {
            projectId, sourceId: ids[i], targetId: target === ids[i] ? ids[0] : target,
            type: i % 3 === 0 ? "Related to" : "", bidirectional: i % 5 === 0,
            controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
          });
        };
        // a hundred calls in flight at a time: the program answers them in turn without waiting for the page
        for (let at = from; at < to; at += 100) {
          await Promise.all(Array.from({ length: Math.min(100, to - at) }, (_, k) => arrow(at + k)));
        }
      },
    };
  });
}

// One project of `paths.length` cards, 50 to a row, and `arrows` arrows.
async function seedBoard(app, title, paths, arrows) {
  const { projectId, ids } = await inPage(app, "cards", title, paths);
  if (ids.length !== paths.length) throw new Error(`seeded ${ids.length} cards`);
  for (let from = 0; from < arrows; from += 1000) {
    await inPage(app, "arrows", projectId, ids, from, Math.min(arrows, from + 1000));
  }
}

// Clicks the sidebar entry named `name`; resolves with the ms to the first frame after `cards` cards are shown.
function switchTo(app, name, cards) {
  return app.browser.executeAsync(
    (name, cards, done) => {
      const entry = [...document.querySelectorAll("aside[aria-label=Projects] *")].find(
        (element) => element.textContent?.trim() === name && element.children.length === 0,
      );
      if (!entry) return done({ failure: `no sidebar entry ${name}` });
      const started = performance.now();
      entry.click();
      const wait = () => {
        if ((window.__quilloryBoard?.cards().length ?? -1) === cards) {
          // the frame that draws them, then the frame after it
          requestAnimationFrame(() => requestAnimationFrame(() => done({ ms: performance.now() - started })));
        } else {
          requestAnimationFrame(wait);
        }
      };
      requestAnimationFrame(wait);
    },
    name,
    cards,
  );
}

// Moves the view on every animation frame for `ms`; resolves with the frames per second.
function animate(app, kind, ms) {
  return app.browser.executeAsync(
    (kind, ms, done) => {
      const board = window.__quilloryBoard;
      const start = board.view();
      const box = board.container();
      const cx = box.width / 2;
      const cy = box.height / 2;
      let frames = 0;
      let first = null;
      let previous = null;
      const gaps = [];
      // Time the canvas scene takes to draw its layers and their hit canvases meanwhile.
      const layer = window.Konva?.Layer?.prototype;
      const drawScene = layer?.drawScene;
      const drawHit = layer?.drawHit;
      let draws = 0;
      let drawMs = 0;
      let hitMs = 0;
      if (layer && drawScene && drawHit) {
        layer.drawScene = function (...args) {
          const began = performance.now();
          try {
            return drawScene.apply(this, args);
          } finally {
            draws += 1;
            drawMs += performance.now() - began;
          }
        };
        layer.drawHit = function (...args) {
          const began = performance.now();
          try {
            return drawHit.apply(this, args);
          } finally {
            hitMs += performance.now() - began;
          }
        };
      }
      const frame = (now) => {
        first ??= now;
        if (previous !== null) gaps.push(now - previous);
        previous = now;
        const t = now - first;
        if (t >= ms) {
          if (layer && drawScene && drawHit) {
            layer.drawScene = drawScene;
            layer.drawHit = drawHit;
          }
          board.setView(start);
          gaps.sort((a, b) => a - b);
          const at = (share) => gaps[Math.min(gaps.length - 1, Math.floor(share * gaps.length))] ?? 0;
          done({ fps: (frames * 1000) / t, median: at(0.5), p90: at(0.9), longest: at(1), draws, drawMs, hitMs });
          return;
        }
        frames += 1;
        if (kind === "still") {
          // the frame rate of the page with nothing moving: the ceiling of the other figures
        } else if (kind === "pan") {
          board.setView({ ...start, pan: { x: start.pan.x - 0.4 * t, y: start.pan.y - 0.2 * t } });
        } else {
          const zoom = start.zoom * (1 + 0.5 * Math.sin(t / 600));
          const bx = (cx - start.pan.x) / start.zoom;
          const by = (cy - start.pan.y) / start.zoom;
          board.setView({ ...start, zoom, pan: { x: cx - bx * zoom, y: cy - by * zoom } });
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    },
    kind,
    ms,
  );
}

function report(board, where, gesture, run) {
  const name = `${board.name}_${where}_${gesture}`;
  console.log(
    `note: ${name}: frame gaps median ${run.median.toFixed(1)} ms, 90th percentile ${run.p90.toFixed(1)} ms, ` +
      `longest ${run.longest.toFixed(1)} ms; ${run.draws} layer drawings took ${Math.round(run.drawMs)} ms, ` +
      `their hit canvases ${Math.round(run.hitMs)} ms`,
  );
  console.log(`BENCH ${name}_fps${SUFFIX} ${run.fps.toFixed(1)} fps goal >= ${MIN_FPS}`);
  console.log(`BENCH ${name}_p90_ms${SUFFIX} ${run.p90.toFixed(1)} ms goal <= ${MAX_P90_MS}`);
}

async function measure(board) {
  const switched = await switchTo(app, board.title, board.cards);
  if (switched.failure) throw new Error(switched.failure);
  await sleep(1500);
  const still = await animate(app, "still", 2000);
  console.log(`note: ${board.name}: with nothing moving the page shows ${still.fps.toFixed(1)} frames per second`);
  report(board, "stored", "pan", await animate(app, "pan", 3000));
  await sleep(500);
  report(board, "stored", "zoom", await animate(app, "zoom", 3000));
  await app.browser.execute(() => window.__quilloryBoard.zoomToFit());
  await sleep(1500);
  const fitZoom = await app.browser.execute(() => window.__quilloryBoard.view().zoom);
  console.log(`note: ${board.name}: zoom to fit gives zoom ${fitZoom.toFixed(3)}`);
  report(board, "fit", "pan", await animate(app, "pan", 3000));
  await sleep(500);
  report(board, "fit", "zoom", await animate(app, "zoom", 3000));
  console.log(`BENCH ${board.name}_switch_ms${SUFFIX} ${Math.round(switched.ms)} ms goal <= ${MAX_SWITCH_MS}`);
}

const app = await startQuillory();
try {
  await app.browser.setTimeout({ script: 300000 });
  const seeding = performance.now();
  const paths = await writeFiles(app, Math.max(...BOARDS.map((board) => board.cards)));
  await installSeeding(app);
  for (const board of BOARDS) await seedBoard(app, board.title, paths.slice(0, board.cards), board.arrows);
  await app.browser.execute((title) => window.quillory.invoke("create_project", { payload: { name: title, description: null } }), "Small board");
  console.log(`note: seeding took ${Math.round(performance.now() - seeding)} ms`);
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute(() => Boolean(window.__quilloryBoard)), { timeout: 15000 });
  await sleep(1500);
  for (const board of BOARDS) {
    await measure(board);
    // every switch starts from the small board
    const back = await switchTo(app, "Small board", 0);
    if (back.failure) throw new Error(back.failure);
    await sleep(1000);
  }
} finally {
  await app.stop();
}
