// A backslash is an ordinary character in file names on this platform, also for drops; and an undo
// that cannot go on leaves the history, says so in the status bar, and the next undo goes on below it.
import assert from "node:assert/strict";
import { mkdir, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { hook, ok, openProjectWithCards } from "../lib/boardActions.mjs";
import { dragWithMouse, startDragSource, windowGeometry, withQuillory } from "../lib/quillory.mjs";

async function makeFiles(app, names) {
  const folder = path.join(app.dataHome, "named files");
  await mkdir(folder, { recursive: true });
  const files = names.map((name) => path.join(folder, name));
  for (const file of files) await writeFile(file, "x");
  return files;
}

// Reads until `predicate` holds; on time-out the message shows the last value read.
async function waitFor(app, read, predicate, what, timeout = 10000) {
  let last;
  try {
    await app.browser.waitUntil(async () => predicate((last = await read())), { timeout });
  } catch {
    throw new Error(`${what}: ${JSON.stringify(last)?.slice(0, 800)}`);
  }
  return last;
}

const cardPaths = (app) =>
  app.browser.execute(() => (window.__quilloryBoard?.cards() ?? []).map((card) => card.filePath).sort());

test("a dropped name with a backslash before a dot becomes a card; a dot name holding a backslash is refused", () =>
  withQuillory("backslash-drop", async (app) => {
    await openProjectWithCards(app, []);
    const files = await makeFiles(app, ["a\\.b", ".x\\y"]);
    const window = await windowGeometry(app.window);
    const top = await app.browser.execute(() => window.outerHeight - window.innerHeight);
    const box = await app.browser.execute(() => window.__quilloryBoard.container());
    const source = await startDragSource(files);
    try {
      await dragWithMouse(source.center, {
        x: Math.round(window.x + box.left + 300),
        y: Math.round(window.y + top + box.top + 200),
      });
    } finally {
      await source.stop();
    }
    await waitFor(app, () => cardPaths(app), (paths) => paths.length === 1, "the card of the drop");
    assert.deepEqual(await cardPaths(app), [files[0]]);
    const notice = await app.browser.$("//*[contains(text(), 'Dot files are not supported')]");
    await notice.waitForDisplayed({ timeout: 5000 });
  }));

test("an undo that fails leaves the history, the status bar says so, and the next undo reaches the entry below", () =>
  withQuillory("failed-undo", async (app) => {
    const { project, nodes } = await openProjectWithCards(app, ["kept.txt", "gone.txt"]);
    const [kept, gone] = nodes;
    const status = () => app.browser.execute(() => document.querySelector("[data-testid=status-last-action]")?.textContent ?? null);

    await hook(app, "rename", kept.id, "Renamed");
    await waitFor(app, status, (text) => text === "Node renamed", "the rename in the status bar");
    await hook(app, "requestDelete", [gone.id]);
    const remove = await app.browser.$("button=Remove");
    await remove.waitForDisplayed({ timeout: 5000 });
    await remove.click();
    await waitFor(app, () => cardPaths(app), (paths) => paths.length === 1, "the card deleted");

    // The deleted card's file goes away, so adding it back fails.
    await rm(gone.filePath);
    await app.key("ctrl+z");
    await waitFor(app, status, (text) => text === "Undo failed: Nodes deleted", "the failed undo in the status bar");
    assert.deepEqual(await cardPaths(app), [kept.filePath]);

    await app.key("ctrl+z");
    await waitFor(app, status, (text) => text === "Undone: Node renamed", "the rename undone");
    const [stored] = ok(await app.call("list_nodes", { projectId: project.id }));
    assert.equal(stored.displayName, "kept.txt");
  }));
