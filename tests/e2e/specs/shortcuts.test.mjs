// Keys and application-menu accelerators in the real program: each press acts exactly once.
// Effects are read from the page (panels, the board's scene hook, the stored records), not from events.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { withQuillory } from "../lib/quillory.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// A project with one card per name, made through the commands; the page is loaded again to open it.
export async function openProjectWithCards(app, names) {
  const folder = path.join(app.dataHome, "case files");
  await mkdir(folder, { recursive: true });
  const project = ok(await app.call("create_project", { payload: { name: "Keys case", description: null } }));
  const cards = [];
  for (const [i, name] of names.entries()) {
    const file = path.join(folder, name);
    await writeFile(file, "x");
    cards.push({ path: file, posX: i * 300, posY: 0, displayName: null });
  }
  const nodes = cards.length ? ok(await app.call("add_nodes", { payload: { projectId: project.id, nodes: cards } })) : [];
  await app.browser.refresh();
  await app.browser.waitUntil(
    () => app.browser.execute((n) => window.__quilloryBoard?.cards().length === n, names.length),
    { timeout: 10000, timeoutMsg: "the board did not show the cards" },
  );
  return { project, nodes };
}

export const hook = (app, method, ...args) =>
  app.browser.execute((method, args) => window.__quilloryBoard[method](...args), method, args);

// Waits until `read` answers `expected`, then checks that it stays so for a moment (a second run of
// the same action would change it again).
export async function expectSettled(app, read, expected, what) {
  let last;
  await app.browser
    .waitUntil(async () => JSON.stringify((last = await read())) === JSON.stringify(expected), { timeout: 8000 })
    .catch(() => {
      throw new Error(`${what}: expected ${JSON.stringify(expected)}, last ${JSON.stringify(last)}`);
    });
  await sleep(600);
  assert.deepEqual(await read(), expected, `${what} changed again`);
}

const exists = (app, selector) => () => app.browser.execute((s) => document.querySelector(s) !== null, selector);
const zoom = (app) => () => hook(app, "view").then((view) => Math.round(view.zoom * 1000) / 1000);

test("panel, history and zoom keys act once each", () =>
  withQuillory("keys-once", async (app) => {
    const { nodes } = await openProjectWithCards(app, ["a.txt", "b.txt"]);
    const sidebarFolded = exists(app, "[aria-label='Expand project sidebar']");
    const inspectorFolded = exists(app, "[aria-label='Expand inspector']");

    await app.key("ctrl+shift+s");
    await expectSettled(app, sidebarFolded, true, "Ctrl+Shift+S folds the sidebar");
    await app.key("ctrl+shift+s");
    await expectSettled(app, sidebarFolded, false, "Ctrl+Shift+S brings it back");
    await app.key("ctrl+i");
    await expectSettled(app, inspectorFolded, true, "Ctrl+I folds the inspector");

    // Two renames, then one Ctrl+Z goes back one step only; Ctrl+Shift+Z redoes it.
    const name = () => hook(app, "cards").then((cards) => cards[0].displayName);
    await hook(app, "rename", nodes[0].id, "First");
    await expectSettled(app, name, "First", "first rename");
    await hook(app, "rename", nodes[0].id, "Second");
    await expectSettled(app, name, "Second", "second rename");
    await app.key("ctrl+z");
    await expectSettled(app, name, "First", "Ctrl+Z undoes one step");
    await app.key("ctrl+shift+z");
    await expectSettled(app, name, "Second", "Ctrl+Shift+Z redoes one step");

    // The zoom keys reach the board first and zoom by one step about the pointer.
    await hook(app, "setView", { zoom: 1, pan: { x: 0, y: 0 }, gridVisible: true });
    await expectSettled(app, zoom(app), 1, "view set");
    await app.key("ctrl+minus");
    await expectSettled(app, zoom(app), 0.909, "Ctrl+- zooms out one step");
    await app.key("ctrl+equal");
    await expectSettled(app, zoom(app), 1, "Ctrl+= zooms in one step");
    await app.key("ctrl+plus");
    await expectSettled(app, zoom(app), 1.1, "Ctrl++ zooms in one step");
    await app.key("ctrl+0");
    await app.browser.waitUntil(async () => (await zoom(app)()) !== 1.1, {
      timeout: 5000,
      timeoutMsg: "Ctrl+0 did not fit the board",
    });
  }));
