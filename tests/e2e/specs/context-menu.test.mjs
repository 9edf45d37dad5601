// The web view's own right-click menu: nowhere Back, Forward, Stop, Reload or Inspect; in a text field
// only the editing items. The test build reports what WebKit offered and what was shown.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { clickAt, xdotool } from "../lib/boardControls.mjs";
import { windowGeometry, withQuillory } from "../lib/quillory.mjs";

const EDITING = new Set(["cut", "copy", "paste", "select-all", "spelling-guess", "no-guesses-found", "ignore-spelling",
  "learn-spelling"]);
const NAVIGATION = ["back", "forward", "stop", "reload", "inspect"];

// The X screen point of a client point of the page.
async function screenPoint(app, client) {
  const window = await windowGeometry(app.window);
  const top = await app.browser.execute(() => window.outerHeight - window.innerHeight);
  return { x: Math.round(window.x + client.x), y: Math.round(window.y + top + client.y) };
}

async function rightClickReport(app, client) {
  await app.browser.execute(() => {
    window.__quilloryContextMenu = undefined;
  });
  await clickAt(await screenPoint(app, client), 3);
  let report;
  await app.browser.waitUntil(async () => (report = await app.browser.execute(() => window.__quilloryContextMenu)), {
    timeout: 5000,
    timeoutMsg: "no context menu was asked for",
  });
  return report;
}

test("the context menu holds no navigation items, and only editing items in a text field", () =>
  withQuillory("context-menu", async (app) => {
    // Outside the board and outside any field: WebKit offers its page menu, none of which is shown.
    const blank = await app.browser.execute(() => {
      const point = { x: 4, y: window.innerHeight - 4 };
      const target = document.elementFromPoint(point.x, point.y);
      return target && !target.closest("canvas, input, textarea, [contenteditable]") ? point : null;
    });
    assert.ok(blank, "no blank place at the bottom left of the page");
    const page = await rightClickReport(app, blank);
    assert.ok(page.offered.includes("reload"), JSON.stringify(page));
    assert.deepEqual(page.shown, []);

    // A text field with text in it: only the editing items.
    const search = await app.browser.$('input[placeholder="Search"]');
    await search.setValue("report");
    const field = await app.browser.execute(() => {
      const rect = document.querySelector('input[placeholder="Search"]').getBoundingClientRect();
      return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
    });
    const editing = await rightClickReport(app, field);
    await xdotool("key", "Escape");
    assert.ok(editing.shown.includes("paste") && editing.shown.includes("select-all"), JSON.stringify(editing));
    for (const name of editing.shown) assert.ok(EDITING.has(name), `${name} was shown`);
    for (const name of NAVIGATION) assert.ok(!editing.shown.includes(name), `${name} was shown`);
    assert.ok(editing.offered.length > editing.shown.length, JSON.stringify(editing));
  }));
