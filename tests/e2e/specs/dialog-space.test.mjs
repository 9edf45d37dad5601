// Space in a dialog presses the focused button; outside dialogs it still holds the board in panning.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { expectSettled, hook, openProjectWithCards } from "../lib/boardActions.mjs";
import { windowGeometry, withQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const openDialogTitles = (app) => () =>
  app.browser.execute(() => [...document.querySelectorAll("[role=dialog] h2")].map((title) => title.textContent));
const focusedLabel = (app) => app.browser.execute(() => document.activeElement?.getAttribute("aria-label") ?? null);

test("Space presses a dialog's focused Close button, and outside dialogs still pans the board", () =>
  withQuillory("dialog-space", async (app) => {
    const { nodes } = await openProjectWithCards(app, ["a.txt", "b.txt"]);

    // "?" opens Keyboard Shortcuts with the focus on its Close button; Space closes it.
    await app.key("question");
    await expectSettled(app, openDialogTitles(app), ["Keyboard Shortcuts"], "? opens the shortcuts");
    assert.equal(await focusedLabel(app), "Close");
    await app.key("space");
    await expectSettled(app, openDialogTitles(app), [], "Space on Close closes the shortcuts");

    // The same for Search Help, opened from the top bar's button.
    await (await app.browser.$("[aria-label='Search help']")).click();
    await expectSettled(app, openDialogTitles(app), ["Search Help"], "the Search help button opens its dialog");
    assert.equal(await focusedLabel(app), "Close");
    await app.key("space");
    await expectSettled(app, openDialogTitles(app), [], "Space on Close closes Search Help");

    // With no dialog open, Space held turns a drag that starts on a card into a pan of the board.
    await hook(app, "setView", { zoom: 1, pan: { x: 0, y: 0 }, gridVisible: true });
    await app.browser.execute(() => document.activeElement?.blur());
    const card = await app.browser.execute((id) => window.__quilloryBoard.cards().find((c) => c.id === id).client, nodes[0].id);
    const geometry = await windowGeometry(app.window);
    const inner = await app.browser.execute(() => window.outerHeight - window.innerHeight);
    const x = Math.round(geometry.x + card.x + card.width / 2);
    const y = Math.round(geometry.y + inner + card.y + card.height / 2);
    await run("xdotool", ["windowfocus", "--sync", app.window]);
    await run("xdotool", ["keydown", "space"]);
    try {
      await sleep(100);
      await run("xdotool", ["mousemove", "--sync", String(x), String(y), "mousedown", "1"]);
      for (let step = 1; step <= 8; step++) {
        await run("xdotool", ["mousemove", "--sync", String(x + step * 10), String(y + step * 5)]);
        await sleep(30);
      }
      await run("xdotool", ["mouseup", "1"]);
    } finally {
      await run("xdotool", ["keyup", "space"]);
    }
    const pan = () => hook(app, "view").then((view) => ({ x: Math.round(view.pan.x), y: Math.round(view.pan.y) }));
    await expectSettled(app, pan, { x: 80, y: 40 }, "Space and a drag pan the board");
    const position = await app.browser.execute(
      (id) => window.__quilloryBoard.cards().find((c) => c.id === id),
      nodes[0].id,
    );
    assert.deepEqual([position.posX, position.posY], [0, 0], "the card under the pointer stays where it was");
  }));
