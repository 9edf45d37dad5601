// File drags from another program onto the window.
import assert from "node:assert/strict";
import { writeFile, mkdir } from "node:fs/promises";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { pathToFileURL } from "node:url";
import { openBoard, waitFor } from "../lib/boardControls.mjs";
import { dragWithMouse, startDragSource, windowGeometry, withQuillory } from "../lib/quillory.mjs";

async function fixtureFiles(folder) {
  const files = [path.join(folder, "evidence one.txt"), path.join(folder, "notes-ü.md")];
  await mkdir(folder, { recursive: true });
  for (const file of files) await writeFile(file, "x");
  return files;
}

test("a drop reports the paths and the position in the web view", () =>
  withQuillory("file-drop", async (app) => {
    const files = await fixtureFiles(path.join(app.dataHome, "drop"));
    for (const event of ["app://file-drop-hover", "app://file-drop", "app://file-drop-cancelled"]) await app.listen(event);
    const window = await windowGeometry(app.window);
    const viewTop = await app.browser.execute(() => window.outerHeight - window.innerHeight);
    const source = await startDragSource(files);
    try {
      await dragWithMouse(source.center, { x: window.x + 400, y: window.y + 300 });
      const [drop] = await app.waitForEvent("app://file-drop");
      assert.deepEqual(drop.payload.paths, files);
      assert.equal(drop.payload.position.x, 400);
      assert.ok(Math.abs(drop.payload.position.y - (300 - viewTop)) <= 30, JSON.stringify(drop.payload.position));

      const hovers = await app.events("app://file-drop-hover");
      assert.deepEqual(hovers[0].payload.paths, files, "the first hover carries the paths");
      assert.ok(hovers.length > 1 && hovers.slice(1).every((hover) => hover.payload.paths.length === 0));
      // GTK leaves the view just before the drop; that is no cancel.
      assert.deepEqual(await app.events("app://file-drop-cancelled"), []);
    } finally {
      await source.stop();
    }
  }));

test("a drag that leaves again is cancelled", () =>
  withQuillory("file-drop-cancel", async (app) => {
    const files = await fixtureFiles(path.join(app.dataHome, "leave"));
    for (const event of ["app://file-drop-hover", "app://file-drop", "app://file-drop-cancelled"]) await app.listen(event);
    const window = await windowGeometry(app.window);
    const source = await startDragSource(files);
    try {
      // In over the view, then back out to the source window, and released there.
      await dragWithMouse(source.center, { x: window.x + 500, y: window.y + 400 }, source.center);
      const cancelled = await app.waitForEvent("app://file-drop-cancelled");
      assert.deepEqual(cancelled, [{ event: "app://file-drop-cancelled", payload: {} }]);
      assert.ok((await app.events("app://file-drop-hover")).length >= 1);
      assert.deepEqual(await app.events("app://file-drop"), []);
    } finally {
      await source.stop();
    }
  }));

test("a dropped file whose name is not valid text is named in a notice; the others become cards", () =>
  withQuillory("file-drop-undecodable", async (app) => {
    await openBoard(app, []);
    const folder = path.join(app.dataHome, "drop");
    const files = await fixtureFiles(folder);
    // "bad-<0xff>.txt": a name that is no UTF-8 text, as a file system may well hold.
    await writeFile(Buffer.concat([Buffer.from(`${folder}/bad-`), Buffer.from([0xff]), Buffer.from(".txt")]), "x");
    const badUri = `${pathToFileURL(folder).href}/bad-%FF.txt`;
    await app.listen("app://file-drop");
    const window = await windowGeometry(app.window);
    const source = await startDragSource([files[0], badUri, files[1]]);
    try {
      await dragWithMouse(source.center, { x: window.x + 500, y: window.y + 400 });
    } finally {
      await source.stop();
    }
    const [drop] = await app.waitForEvent("app://file-drop");
    assert.deepEqual(drop.payload.paths, files);
    assert.deepEqual(drop.payload.skippedPaths, [`${folder}/bad-\uFFFD.txt`]);

    const cards = await waitFor(
      app,
      () => app.browser.execute(() => window.__quilloryBoard.cards().map((card) => card.filePath)),
      (paths) => paths.length === 2,
      "the two other cards",
    );
    assert.deepEqual([...cards].sort(), [...files].sort());
    const notice = await app.browser.$("[role=dialog]");
    await notice.waitForDisplayed({ timeout: 5000 });
    assert.match(await notice.getText(), /Some items were not added/);
    assert.match(await notice.getText(), /1 dropped item was not added: its name is not valid text, so it cannot be stored\./);
    const listed = await app.browser.execute(() =>
      [...document.querySelectorAll("[aria-label='Items not added'] li")].map((item) => item.textContent),
    );
    assert.deepEqual(listed, ["bad-\uFFFD.txt"]);
    assert.equal(await app.browser.execute(() => document.body.textContent.includes("Nodes added")), true);
  }));
