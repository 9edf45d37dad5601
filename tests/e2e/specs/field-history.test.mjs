// Undo and redo typed in a text field act on the field's own text in the real window: the keys never
// reach the board's history (they would rename a card back or remove it), which still answers them
// outside the fields.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { chooseMenuItem, clickAt, ok, openBoard, screenOfBoard, sleep, waitFor, xdotool } from "../lib/boardControls.mjs";
import { withQuillory } from "../lib/quillory.mjs";

const CARD = { x: 100, y: 40 };

// Presses `key` and waits until the one open menu of the application menu bar is a window other than
// `before`; answers that window. A menu is a window of the program's own besides its main window.
async function menuOpened(app, key, before) {
  if (key === "F10") await app.key(key);
  else await xdotool("key", key);
  const openMenus = async () => {
    const { stdout } = await xdotool("search", "--onlyvisible", "--class", "^com\\.quillory\\.app$").catch(() => ({ stdout: "" }));
    return stdout.split("\n").filter((id) => id && id !== app.window);
  };
  const [menu] = await waitFor(app, openMenus, (open) => open.length === 1 && open[0] !== before, `the menu opened by ${key}`);
  return menu;
}
const EMPTY = { x: 150, y: 420 };

test("Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in the search, notes and rename boxes change only their text", () =>
  withQuillory("field-history", async (app) => {
    const { project, nodes } = await openBoard(app, [{ name: "memo.txt", posX: 0, posY: 0 }]);
    const screen = await screenOfBoard(app);
    const stored = async () => {
      const [node] = ok(await app.call("list_nodes", { projectId: project.id }));
      return { cards: ok(await app.call("list_nodes", { projectId: project.id })).length, name: node?.displayName };
    };
    // One step of board history: undoing it would give the card its file name back.
    await app.browser.execute((id) => window.__quilloryBoard.rename(id, "Renamed"), nodes[0].id);
    await waitFor(app, stored, (s) => s.name === "Renamed", "renamed through the board");
    const boardUntouched = async (what) => {
      await sleep(600);
      assert.deepEqual(await stored(), { cards: 1, name: "Renamed" }, `${what} reached the board`);
    };
    const valueOf = (selector) => () => app.browser.execute((s) => document.querySelector(s)?.value ?? null, selector);
    const typeThenStep = async (selector, typed, before) => {
      await xdotool("type", "--delay", 20, typed);
      await waitFor(app, valueOf(selector), (value) => value === before + typed, `${selector} typed`);
      await app.key("ctrl+z");
      await waitFor(app, valueOf(selector), (value) => value === before, `${selector} Ctrl+Z`);
      await boardUntouched(`Ctrl+Z in ${selector}`);
      await app.key("ctrl+shift+z");
      await waitFor(app, valueOf(selector), (value) => value === before + typed, `${selector} Ctrl+Shift+Z`);
      await app.key("ctrl+z");
      await waitFor(app, valueOf(selector), (value) => value === before, `${selector} Ctrl+Z again`);
      await app.key("ctrl+y");
      await waitFor(app, valueOf(selector), (value) => value === before + typed, `${selector} Ctrl+Y`);
      await boardUntouched(`Ctrl+Shift+Z and Ctrl+Y in ${selector}`);
    };

    await app.key("ctrl+f");
    await typeThenStep("#search-input", "memo", "");
    await app.key("Escape");

    // The card's notes box in the inspector.
    await clickAt(await screen(CARD));
    const notes = await app.browser.$("textarea[aria-label=Notes]");
    await notes.waitForDisplayed({ timeout: 5000 });
    await notes.click();
    await typeThenStep("textarea[aria-label=Notes]", "typo", "");
    // Edit > Undo of the application menu, opened with F10 and walked with the arrows (Quillory, File,
    // Edit), acts on the box as well. The keys go to the open menu, not to the page.
    // Each key waits for the menu it opens to show its own window.
    let menu = await menuOpened(app, "F10", null);
    for (const key of ["Right", "Right"]) menu = await menuOpened(app, key, menu);
    await xdotool("key", "Down", "Return");
    await waitFor(app, valueOf("textarea[aria-label=Notes]"), (value) => value === "", "Edit > Undo in the notes box");
    await boardUntouched("Edit > Undo in the notes box");

    // The board's inline rename box, opened from the card's menu.
    await clickAt(await screen(CARD), 3);
    await chooseMenuItem(app, "Rename");
    await waitFor(app, valueOf("[data-testid=rename-box]"), (value) => value === "Renamed", "rename box open");
    await app.key("End");
    await typeThenStep("[data-testid=rename-box]", " copy", "Renamed");
    await app.key("Escape");

    // Outside the fields the same key still undoes the board's step.
    await clickAt(await screen(EMPTY));
    await app.key("ctrl+z");
    await waitFor(app, stored, (s) => s.name === "memo.txt" && s.cards === 1, "Ctrl+Z on the board");
  }));
