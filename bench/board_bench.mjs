// Board figures of the real program under Xvfb (run through bench/board_bench.sh), on a project of
// 2,000 cards and 2,000 arrows opened at its stored view (zoom 0.7):
//   board_pan_fps, board_zoom_fps: animation frames per second while the page's own frame loop moves
//     the view every frame for 3 s (a pan of 0.4 px/ms; a zoom swinging between 0.5 and 1.5 times);
//   board_switch_ms: from the click on the project in the sidebar to the first frame drawn after all
//     2,000 cards are on the board.
// The same frame rates with the whole board in view (after zoom to fit) are printed as notes.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { startQuillory } from "../tests/e2e/lib/quillory.mjs";

const CARDS = 2000;
const ARROWS = 2000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function seed(app) {
  const folder = path.join(app.dataHome, "bench files");
  const paths = [];
  for (let group = 0; group < CARDS / 50; group += 1) {
    const sub = path.join(folder, `folder ${group}`);
    await mkdir(sub, { recursive: true });
    for (let i = 0; i < 50; i += 1) {
      const file = path.join(sub, `evidence ${group * 50 + i}.txt`);
      await writeFile(file, "x");
      paths.push(file);
    }
  }
  // In the page, one command after another, without a WebDriver round trip each.
  const answer = await app.browser.executeAsync(
    (paths, arrows, done) => {
      const invoke = window.quillory.invoke;
      (async () => {
        const big = await invoke("create_project", { payload: { name: "Big board", description: null } });
        const nodes = [];
        for (let at = 0; at < paths.length; at += 500) {
          const batch = paths.slice(at, at + 500).map((p, i) => ({
            path: p,
            posX: ((at + i) % 50) * 260,
            posY: Math.floor((at + i) / 50) * 140,
            displayName: null,
          }));
          nodes.push(...(await invoke("add_nodes", { payload: { projectId: big.id, nodes: batch } })));
        }
        for (let i = 0; i < arrows; i += 1) {
          const source = nodes[i];
          const target = i % 2 === 0 ? nodes[(i + 1) % nodes.length] : nodes[Math.min(nodes.length - 1, i + 50)];
          await invoke("create_relationship", {
            projectId: big.id, sourceId: source.id, targetId: target.id === source.id ? nodes[0].id : target.id,
            type: i % 3 === 0 ? "Related to" : "", bidirectional: i % 5 === 0,
            controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
          });
        }
        const small = await invoke("create_project", { payload: { name: "Small board", description: null } });
        return { big: big.id, small: small.id, nodes: nodes.length };
      })().then((value) => done({ value }), (failure) => done({ failure: String(failure) }));
    },
    paths,
    ARROWS,
  );
  if (answer.failure) throw new Error(`seeding failed: ${answer.failure}`);
  return answer.value;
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
      // Time the canvas scene takes to draw its layers meanwhile.
      const layer = window.Konva?.Layer?.prototype;
      const drawScene = layer?.drawScene;
      let draws = 0;
      let drawMs = 0;
      if (layer && drawScene) {
        layer.drawScene = function (...args) {
          const began = performance.now();
          try {
            return drawScene.apply(this, args);
          } finally {
            draws += 1;
            drawMs += performance.now() - began;
          }
        };
      }
      const frame = (now) => {
        first ??= now;
        if (previous !== null) gaps.push(now - previous);
        previous = now;
        const t = now - first;
        if (t >= ms) {
          if (layer && drawScene) layer.drawScene = drawScene;
          board.setView(start);
          gaps.sort((a, b) => a - b);
          const at = (share) => gaps[Math.min(gaps.length - 1, Math.floor(share * gaps.length))] ?? 0;
          done({ fps: (frames * 1000) / t, median: at(0.5), p90: at(0.9), longest: at(1), draws, drawMs });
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

const app = await startQuillory();
try {
  const seeded = await seed(app);
  if (seeded.nodes !== CARDS) throw new Error(`seeded ${seeded.nodes} cards`);
  await app.browser.refresh();
  await app.browser.waitUntil(() => app.browser.execute(() => Boolean(window.__quilloryBoard)), { timeout: 15000 });
  await sleep(1500);
  const switched = await switchTo(app, "Big board", CARDS);
  if (switched.failure) throw new Error(switched.failure);
  await sleep(1500);
  const still = await animate(app, "still", 2000);
  const pan = await animate(app, "pan", 3000);
  await sleep(500);
  const zoom = await animate(app, "zoom", 3000);
  await app.browser.execute(() => window.__quilloryBoard.zoomToFit());
  await sleep(1500);
  const fitZoom = await app.browser.execute(() => window.__quilloryBoard.view().zoom);
  const panAll = await animate(app, "pan", 3000);
  const zoomAll = await animate(app, "zoom", 3000);
  for (const [name, run] of [["pan", pan], ["zoom", zoom], ["pan, whole board", panAll], ["zoom, whole board", zoomAll]]) {
    console.log(
      `note: ${name}: frame gaps median ${run.median.toFixed(1)} ms, 90th percentile ${run.p90.toFixed(1)} ms, ` +
        `longest ${run.longest.toFixed(1)} ms; ${run.draws} layer drawings took ${Math.round(run.drawMs)} ms`,
    );
  }
  console.log(`note: with nothing moving the page shows ${still.fps.toFixed(1)} frames per second`);
  console.log(`note: with the whole board in view (zoom ${fitZoom.toFixed(3)}): pan ${panAll.fps.toFixed(1)} fps, zoom ${zoomAll.fps.toFixed(1)} fps`);
  console.log(`BENCH board_pan_fps ${pan.fps.toFixed(1)} fps goal >= 30`);
  console.log(`BENCH board_zoom_fps ${zoom.fps.toFixed(1)} fps goal >= 30`);
  console.log(`BENCH board_switch_ms ${Math.round(switched.ms)} ms goal <= 1500`);
} finally {
  await app.stop();
}
