// Helpers of the board-controls and inspector suites: a project whose cards lie where the test puts
// them, points of the board on the X screen for xdotool, and the page controls over the board.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { windowGeometry } from "./quillory.mjs";

const run = promisify(execFile);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const xdotool = (...args) => run("xdotool", args.map(String));

export function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

/** The view the suites set, so cards lie clear of the toolbar and the corner buttons. */
export const VIEW = { zoom: 0.7, pan: { x: 20, y: 80 }, gridVisible: true };

// A project with one card per entry ({ name, folder?, posX, posY }), its files made under the data
// folder; the page is loaded again to open it and the view is set to VIEW.
export async function openBoard(app, entries, relationships = []) {
  const folder = path.join(app.dataHome, "case files");
  await mkdir(folder, { recursive: true });
  const project = ok(await app.call("create_project", { payload: { name: "Controls case", description: null } }));
  const inputs = [];
  for (const entry of entries) {
    const file = path.join(folder, entry.name);
    if (entry.folder) await mkdir(file, { recursive: true });
    else await writeFile(file, "x");
    inputs.push({ path: file, posX: entry.posX, posY: entry.posY, displayName: null });
  }
  const nodes = ok(await app.call("add_nodes", { payload: { projectId: project.id, nodes: inputs } }));
  for (const [from, to, fields] of relationships) {
    ok(
      await app.call("create_relationship", {
        projectId: project.id, sourceId: nodes[from].id, targetId: nodes[to].id, type: "", bidirectional: false,
        controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0, ...fields,
      }),
    );
  }
  await app.browser.refresh();
  await app.browser.waitUntil(
    () =>
      app.browser.execute(
        (cards, arrows) =>
          window.__quilloryBoard?.cards().length === cards && window.__quilloryBoard.arrows().length === arrows,
        entries.length,
        relationships.length,
      ),
    { timeout: 10000, timeoutMsg: "the board did not show the cards" },
  );
  await app.browser.execute((view) => window.__quilloryBoard.setView(view), VIEW);
  await app.browser.waitUntil(
    () => app.browser.execute(() => window.__quilloryBoard.view().pan.y === 80),
    { timeout: 5000, timeoutMsg: "the view was not set" },
  );
  return { project, nodes };
}

// Turns a board point into a point of the X screen.
export async function screenOfBoard(app) {
  const window = await windowGeometry(app.window);
  const top = await app.browser.execute(() => window.outerHeight - window.innerHeight);
  return async (board) => {
    const client = await app.browser.execute((p) => window.__quilloryBoard.toClient(p), board);
    return { x: Math.round(window.x + client.x), y: Math.round(window.y + top + client.y) };
  };
}

/** Moves the pointer to the screen point and clicks `button` (1 left, 3 right). */
export async function clickAt(point, button = 1) {
  await xdotool("mousemove", "--sync", point.x, point.y);
  await sleep(100);
  await xdotool("click", button);
}

/** The texts of the open context menu's items and separators ("---"), or null when none is open. */
export const menuEntries = (app) =>
  app.browser.execute(() => {
    const menu = document.querySelector("[data-testid=board-context-menu]");
    if (!menu) return null;
    return [...menu.children].map((child) => (child.getAttribute("role") === "separator" ? "---" : child.textContent));
  });

export async function chooseMenuItem(app, text) {
  const item = await app.browser.$("[data-testid=board-context-menu]").$(`button=${text}`);
  await item.waitForDisplayed({ timeout: 5000 });
  await item.click();
}

/** Waits until `read` answers a value for which `predicate` holds; the message shows the last value. */
export async function waitFor(app, read, predicate, what, timeout = 10000) {
  let last;
  try {
    await app.browser.waitUntil(async () => predicate((last = await read())), { timeout });
  } catch {
    throw new Error(`${what}: ${JSON.stringify(last)?.slice(0, 800)}`);
  }
  return last;
}

export const toolbarButton = (app, label) => app.browser.$(`[role=toolbar] button[aria-label="${label}"]`);
