// The board in the real program: drops, card drags, arrows, labels and the undo history.
// The scene is read through the page's automation hook (window.__quilloryBoard), not from pixels.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { dragWithMouse, startDragSource, windowGeometry, withQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function makeFiles(app, names) {
  const folder = path.join(app.dataHome, "case files");
  await mkdir(folder, { recursive: true });
  const files = names.map((name) => path.join(folder, name));
  for (const file of files) await writeFile(file, "x");
  return files;
}

function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// A project made through the commands, then the page loaded again so the root opens it.
async function openProject(app, cards = []) {
  const project = ok(await app.call("create_project", { payload: { name: "Board case", description: null } }));
  const nodes = cards.length
    ? ok(await app.call("add_nodes", { payload: { projectId: project.id, nodes: cards.map((c) => ({ displayName: null, ...c })) } }))
    : [];
  await app.browser.refresh();
  await waitForScene(app, (scene) => scene.cards.length === cards.length);
  await settled(app);
  return { project, nodes };
}

// Waits until the board has kept its place on the page for a moment (fonts and panels settle).
async function settled(app) {
  const place = () => app.browser.execute(() => JSON.stringify(window.__quilloryBoard.container()));
  let before = await place();
  for (let tries = 0; tries < 20; tries += 1) {
    await sleep(400);
    const now = await place();
    if (now === before) return;
    before = now;
  }
}

async function scene(app) {
  return app.browser.execute(() => {
    const hook = window.__quilloryBoard;
    return hook ? { view: hook.view(), cards: hook.cards(), arrows: hook.arrows() } : null;
  });
}

// Reads until `predicate` holds; on time-out the message shows the last value read.
async function waitForStore(app, read, predicate, what, timeout = 10000) {
  let last;
  try {
    await app.browser.waitUntil(
      async () => {
        try {
          last = await read();
        } catch (error) {
          last = `read failed: ${error.message}`;
          return false;
        }
        return predicate(last);
      },
      { timeout },
    );
  } catch {
    throw new Error(`${what}: ${JSON.stringify(last)?.slice(0, 800)}`);
  }
  return last;
}

const waitForScene = (app, predicate, what = "board scene") =>
  waitForStore(app, () => scene(app), (s) => s !== null && predicate(s), what);


// Screen coordinates of a point in the page, for xdotool.
async function screenMapper(app) {
  const window = await windowGeometry(app.window);
  const top = await app.browser.execute(() => window.outerHeight - window.innerHeight);
  return (point) => ({ x: Math.round(window.x + point.x), y: Math.round(window.y + top + point.y) });
}

async function boardToScreen(app, toScreen, board) {
  const client = await app.browser.execute((p) => window.__quilloryBoard.toClient(p), board);
  return toScreen(client);
}

async function mouse(...args) {
  await run("xdotool", args.map(String));
}

test("dropped files become cards with the first corner under the pointer", () =>
  withQuillory("board-drop", async (app) => {
    await openProject(app);
    const files = await makeFiles(app, ["one.txt", "two.pdf"]);
    const toScreen = await screenMapper(app);
    const box = await app.browser.execute(() => window.__quilloryBoard.container());
    const target = { x: box.left + 300, y: box.top + 200 };
    const source = await startDragSource(files);
    try {
      await dragWithMouse(source.center, toScreen(target));
    } finally {
      await source.stop();
    }
    const { cards, view } = await waitForScene(app, (s) => s.cards.length === 2);
    const [first, second] = [...cards].sort((a, b) => a.posX - b.posX);
    assert.deepEqual([first.filePath, second.filePath], files);
    // the drop point (within the harness's few pixels of window decoration) is the first card's corner
    assert.ok(Math.abs(first.client.x - target.x) <= 2, JSON.stringify({ first, target }));
    assert.ok(Math.abs(first.client.y - target.y) <= 30, JSON.stringify({ first, target }));
    assert.equal(second.posX - first.posX, 26);
    assert.equal(second.posY - first.posY, 26);
    assert.equal(view.zoom, 0.7);
  }));

test("dragging a card stores its position at release only, kept after a restart", () =>
  withQuillory("board-drag", async (app) => {
    const [file] = await makeFiles(app, ["moved.txt"]);
    const { project } = await openProject(app, [{ path: file, posX: 100, posY: 100 }]);
    const stored = async () => (await app.call("list_nodes", { projectId: project.id }).then(ok))[0];
    const toScreen = await screenMapper(app);
    const from = await boardToScreen(app, toScreen, { x: 200, y: 140 });
    await mouse("mousemove", "--sync", from.x, from.y, "mousedown", 1);
    for (let step = 1; step <= 10; step += 1) {
      await mouse("mousemove", "--sync", from.x + 7 * step, from.y + 3.5 * step);
      await sleep(30);
    }
    // the card follows the pointer on screen while the database still holds the start
    await waitForScene(app, (s) => s.cards[0].posX > 150);
    const during = await stored();
    assert.deepEqual([during.posX, during.posY], [100, 100]);
    await mouse("mouseup", 1);
    const { cards } = await waitForScene(app, (s) => s.cards[0].posX > 190);
    const after = await waitForStore(app, stored, (n) => n.posX !== 100, "position stored at release");
    assert.deepEqual([after.posX, after.posY], [cards[0].posX, cards[0].posY]);
    assert.ok(Math.abs(cards[0].posX - 200) <= 2 && Math.abs(cards[0].posY - 150) <= 2, JSON.stringify(cards[0]));

    await app.browser.reloadSession();
    const restarted = await waitForScene(app, (s) => s.cards.length === 1);
    assert.deepEqual([restarted.cards[0].posX, restarted.cards[0].posY], [after.posX, after.posY]);
  }));

test("the wheel zooms about the pointer, a press on the empty board pans, and the card is hit where it shows", () =>
  withQuillory("board-view", async (app) => {
    const [file] = await makeFiles(app, ["seen.txt"]);
    await openProject(app, [{ path: file, posX: 100, posY: 100 }]);
    const toScreen = await screenMapper(app);
    const clientOf = (board) => app.browser.execute((p) => window.__quilloryBoard.toClient(p), board);
    const stageTransform = () =>
      app.browser.execute(() => document.querySelector("[data-testid=board] .konvajs-content").parentElement.style.transform);

    // Three wheel steps up over an empty spot: the board point under the pointer stays there.
    const spot = { x: 500, y: 320 };
    const pointer = toScreen(await clientOf(spot));
    await mouse("mousemove", "--sync", pointer.x, pointer.y);
    await sleep(200);
    for (let i = 0; i < 3; i += 1) await mouse("click", 4);
    const zoomed = (await waitForScene(app, (s) => s.view.zoom > 0.7, "zoomed in")).view;
    const steps = Math.round(Math.log(zoomed.zoom / 0.7) / Math.log(1.05));
    assert.ok(steps >= 1, JSON.stringify(zoomed));
    assert.ok(Math.abs(zoomed.zoom - 0.7 * 1.05 ** steps) < 1e-9, JSON.stringify(zoomed));
    const under = toScreen(await clientOf(spot));
    assert.ok(Math.abs(under.x - pointer.x) <= 1 && Math.abs(under.y - pointer.y) <= 1, JSON.stringify({ under, pointer }));

    // At once, before the board has drawn the zoom again: a pan by (120, 60) with the mouse.
    const before = (await scene(app)).view;
    await mouse("mousedown", 1);
    for (let step = 1; step <= 6; step += 1) {
      await mouse("mousemove", "--sync", pointer.x + 20 * step, pointer.y + 10 * step);
    }
    await mouse("mouseup", 1);
    const panned = (await waitForScene(app, (s) => s.view.pan.x !== before.pan.x, "panned")).view;
    assert.equal(panned.zoom, before.zoom);
    assert.ok(Math.abs(panned.pan.x - before.pan.x - 120) < 1e-6, JSON.stringify({ before, panned }));
    assert.ok(Math.abs(panned.pan.y - before.pan.y - 60) < 1e-6, JSON.stringify({ before, panned }));

    // The card is pressed and dragged where it now shows, straight after the gesture.
    const from = toScreen(await clientOf({ x: 200, y: 140 }));
    await mouse("mousemove", "--sync", from.x, from.y);
    await mouse("mousedown", 1);
    for (let step = 1; step <= 5; step += 1) await mouse("mousemove", "--sync", from.x + 14 * step, from.y);
    await mouse("mouseup", 1);
    // The scene follows the card while it moves, so wait for where the whole drag leaves it.
    const dropped = 100 + 70 / panned.zoom;
    const { cards } = await waitForScene(app, (s) => Math.abs(s.cards[0].posX - dropped) <= 1, "card dragged");
    assert.ok(Math.abs(cards[0].posX - dropped) <= 1, JSON.stringify({ card: cards[0], panned }));
    assert.ok(Math.abs(cards[0].posY - 100) < 1e-6, JSON.stringify(cards[0]));

    // Once the view rests, the scene is drawn for it and no longer moved on the screen.
    await waitForStore(app, stageTransform, (transform) => transform === "", "stage drawn for the view");
  }));

test("a sideways scroll (tilt buttons, Shift+wheel) leaves the zoom as it is", () =>
  withQuillory("board-sideways-wheel", async (app) => {
    const [file] = await makeFiles(app, ["seen.txt"]);
    await openProject(app, [{ path: file, posX: 100, posY: 100 }]);
    const toScreen = await screenMapper(app);
    const before = (await scene(app)).view;
    // The wheel events that reach the page, to show that the sideways ones did.
    await app.browser.execute(() => {
      window.__wheels = [];
      window.addEventListener("wheel", (event) => window.__wheels.push({ x: event.deltaX, y: event.deltaY }), true);
    });
    const spot = toScreen(await app.browser.execute((p) => window.__quilloryBoard.toClient(p), { x: 500, y: 320 }));
    await mouse("mousemove", "--sync", spot.x, spot.y);
    await sleep(200);
    for (const button of [6, 7, 6, 7]) await mouse("click", button);
    await mouse("keydown", "shift", "click", 4, "click", 5, "keyup", "shift");
    const sideways = await waitForStore(
      app,
      () => app.browser.execute(() => window.__wheels),
      (wheels) => wheels.filter((wheel) => wheel.y === 0 && wheel.x !== 0).length >= 6,
      "sideways wheel events in the page",
    );
    await sleep(500);
    assert.deepEqual((await scene(app)).view, before, JSON.stringify(sideways));

    // An upward wheel step still zooms in.
    await mouse("click", 4);
    await waitForScene(app, (s) => s.view.zoom > before.zoom, "zoomed in by the wheel");
  }));

test("an arrow drawn from an anchor joins two cards; a release on the empty board or a duplicate adds none", () =>
  withQuillory("board-arrow", async (app) => {
    const files = await makeFiles(app, ["a.txt", "b.txt"]);
    const { project, nodes } = await openProject(app, [
      { path: files[0], posX: 0, posY: 0 },
      { path: files[1], posX: 400, posY: 0 },
    ]);
    const toScreen = await screenMapper(app);
    // Hover the card so its anchors show, press on the right anchor, move in steps, release.
    const drawFromRightAnchor = async (to) => {
      const centre = await boardToScreen(app, toScreen, { x: 100, y: 40 });
      const anchor = await boardToScreen(app, toScreen, { x: 212, y: 40 });
      const end = await boardToScreen(app, toScreen, to);
      await mouse("mousemove", "--sync", centre.x, centre.y);
      await sleep(300);
      await mouse("mousemove", "--sync", anchor.x, anchor.y);
      await sleep(300);
      await mouse("mousedown", 1);
      await sleep(100);
      for (let step = 1; step <= 10; step += 1) {
        const x = anchor.x + ((end.x - anchor.x) * step) / 10;
        const y = anchor.y + ((end.y - anchor.y) * step) / 10;
        await mouse("mousemove", "--sync", Math.round(x), Math.round(y));
        await sleep(50);
      }
      await sleep(300);
      await mouse("mouseup", 1);
      await sleep(300);
    };
    const relationships = () => app.call("list_relationships", { projectId: project.id }).then(ok);

    await drawFromRightAnchor({ x: 500, y: 40 });
    const [arrow] = await waitForStore(app, relationships, (list) => list.length === 1, "one arrow");
    assert.deepEqual([arrow.sourceId, arrow.targetId, arrow.type, arrow.bidirectional], [nodes[0].id, nodes[1].id, "", false]);
    assert.ok(Math.abs(arrow.startDx - 100) < 1e-6 && Math.abs(arrow.endDx + 100) < 1e-6, JSON.stringify(arrow));
    await waitForScene(app, (s) => s.arrows.length === 1 && s.arrows[0].drawn);

    await drawFromRightAnchor({ x: 250, y: 400 });
    await drawFromRightAnchor({ x: 500, y: 40 });
    await sleep(500);
    assert.equal((await relationships()).length, 1);
  }));

test("double-clicking an arrow and choosing a preset sets its label", () =>
  withQuillory("board-label", async (app) => {
    const files = await makeFiles(app, ["a.txt", "b.txt"]);
    const { project, nodes } = await openProject(app, [
      { path: files[0], posX: 0, posY: 0 },
      { path: files[1], posX: 400, posY: 0 },
    ]);
    const created = ok(
      await app.call("create_relationship", {
        projectId: project.id, sourceId: nodes[0].id, targetId: nodes[1].id, type: "", bidirectional: false,
        controlX: 0, controlY: 0, startDx: 100, startDy: 0, endDx: -100, endDy: 0,
      }),
    );
    await app.browser.refresh();
    await waitForScene(app, (s) => s.arrows.length === 1);
    const toScreen = await screenMapper(app);
    const onArrow = await boardToScreen(app, toScreen, { x: 260, y: 40 });
    await mouse("mousemove", "--sync", onArrow.x, onArrow.y);
    await mouse("click", "--repeat", 2, "--delay", 80, 1);
    const preset = await app.browser.$("[data-testid=label-picker]").$("button=Related to");
    await preset.waitForDisplayed({ timeout: 5000 });
    await preset.click();
    const relationships = () => app.call("list_relationships", { projectId: project.id }).then(ok);
    const [labelled] = await waitForStore(app, relationships, (list) => list[0]?.type === "Related to", "label stored");
    assert.equal(labelled.id, created.id);
    const recent = await app.browser.execute(() => localStorage.getItem("quillory_recent_labels"));
    assert.deepEqual(JSON.parse(recent), ["Related to"]);
    assert.equal(await app.browser.$("[data-testid=label-picker]").isExisting(), false);
    await waitForScene(app, (s) => s.arrows[0].type === "Related to");
  }));

test("add, move, rename and delete are undone and redone through the store and the database", () =>
  withQuillory("board-undo", async (app) => {
    const { project } = await openProject(app);
    const [file] = await makeFiles(app, ["history.txt"]);
    const listed = () => app.call("list_nodes", { projectId: project.id }).then(ok);
    const state = async () => {
      const [stored, shown] = await Promise.all([listed(), scene(app)]);
      const pick = (n) => n && { name: n.displayName, x: n.posX, y: n.posY };
      return { stored: stored.map(pick), shown: shown.cards.map(pick) };
    };
    const expectState = (expected, what) =>
      waitForStore(app, state, (s) => JSON.stringify(s.stored) === JSON.stringify(expected) && JSON.stringify(s.shown) === JSON.stringify(expected), what);
    const hook = (method, ...args) => app.browser.execute((method, args) => window.__quilloryBoard[method](...args), method, args);

    // add: a native drop at the board's point (70, 35)
    const dropAt = await app.browser.execute(() => {
      const box = window.__quilloryBoard.container();
      const p = window.__quilloryBoard.toClient({ x: 70, y: 35 });
      return { x: p.x * devicePixelRatio, y: p.y * devicePixelRatio, box };
    });
    await hook("handleExternalDrop", [file], { x: dropAt.x, y: dropAt.y });
    const added = [{ name: "history.txt", x: 70, y: 35 }];
    await expectState(added, "added");

    // move by dragging the card
    const toScreen = await screenMapper(app);
    const from = await boardToScreen(app, toScreen, { x: 170, y: 75 });
    await mouse("mousemove", "--sync", from.x, from.y);
    await sleep(300);
    await dragWithMouse(from, { x: from.x + 70, y: from.y + 70 });
    const moved = (await waitForStore(app, state, (s) => s.stored[0]?.x !== 70, "moved")).stored;

    // rename and delete through the root's handlers
    const [card] = await listed();
    await hook("rename", card.id, "Renamed");
    const renamed = [{ ...moved[0], name: "Renamed" }];
    await expectState(renamed, "renamed");
    await hook("requestDelete", [card.id]);
    const remove = await app.browser.$("button=Remove");
    await remove.waitForDisplayed({ timeout: 5000 });
    await remove.click();
    await expectState([], "deleted");

    const steps = [renamed, moved, added, []];
    for (const [i, expected] of steps.entries()) {
      await hook("undo");
      await expectState(expected, `undo ${i + 1}`);
    }
    for (const [i, expected] of [added, moved, renamed, []].entries()) {
      await hook("redo");
      await expectState(expected, `redo ${i + 1}`);
    }
  }));
