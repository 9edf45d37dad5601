// A folder card grows a tree and a timeline of its contents through the dialogs, grows them again
// in place of the old ones, and loses them again through the three clear operations; entries whose
// names cannot be stored are left out and told; a tree card removed and brought back by undo stays
// in its tree, and a removal that a regrown or cleared tree outdated is not undone.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { chooseMenuItem, clickAt, openBoard, screenOfBoard, toolbarButton } from "../lib/boardControls.mjs";
import { withQuillory } from "../lib/quillory.mjs";

function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const boardIds = (app) =>
  app.browser.execute(() => (window.__quilloryBoard?.cards() ?? []).map((card) => card.id).sort((a, b) => a - b));
const arrowCount = (app) => app.browser.execute(() => window.__quilloryBoard.arrows().filter((arrow) => arrow.drawn).length);

// The board's cards by the kind of view they belong to, as the store lists them.
async function cardsByView(app, projectId) {
  const nodes = ok(await app.call("list_nodes", { projectId }));
  const of = (prefix) => nodes.filter((node) => node.generatedTag?.startsWith(prefix)).map((node) => node.id).sort((a, b) => a - b);
  return { tree: of("tree://"), timeline: of("timeline://"), all: nodes.map((node) => node.id).sort((a, b) => a - b) };
}

async function waitForBoard(app, projectId, predicate, timeoutMsg) {
  await app.browser.waitUntil(
    async () => {
      const views = await cardsByView(app, projectId);
      return predicate(views) && JSON.stringify(await boardIds(app)) === JSON.stringify(views.all);
    },
    { timeout: 10000, timeoutMsg },
  );
  return cardsByView(app, projectId);
}

const dialogShown = (app, title) =>
  app.browser.execute((title) => Boolean(document.querySelector(`[role="dialog"][aria-label="${title}"]`)), title);

async function clickButton(app, text) {
  const button = await app.browser.$(`button=${text}`);
  await button.waitForClickable();
  await button.click();
}

test("a folder card grows, regrows and clears its tree and timeline", async () => {
  const folder = await mkdtemp(path.join(tmpdir(), "quillory-e2e-views-"));
  try {
    await mkdir(path.join(folder, "sub"));
    for (const name of ["a.txt", "b.txt", "sub/c.txt"]) await writeFile(path.join(folder, name), name);

    await withQuillory("generated-views", async (app) => {
      const project = ok(await app.call("create_project", { payload: { name: "Views", description: null } }));
      const [card] = ok(
        await app.call("add_nodes", { payload: { projectId: project.id, nodes: [{ path: folder, posX: 0, posY: 0, displayName: null }] } }),
      );
      await app.browser.refresh();
      await app.browser.waitUntil(async () => (await boardIds(app)).length === 1, { timeoutMsg: "the folder card did not show" });

      // Tree, grown upwards.
      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), card.id);
      await clickButton(app, "Up ↑");
      assert.equal(await app.browser.$("button=Up ↑").getAttribute("aria-pressed"), "true");
      await clickButton(app, "Generate Tree");
      const first = await waitForBoard(app, project.id, (views) => views.tree.length >= 3, "no tree cards appeared");
      assert.equal(await dialogShown(app, "Generate Tree View"), false);
      assert.ok((await arrowCount(app)) >= 3);

      // Again: the old tree's cards give way to new ones, as many as before.
      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), card.id);
      assert.equal(await app.browser.$("button=Down ↓").getAttribute("aria-pressed"), "true");
      await clickButton(app, "Generate Tree");
      const second = await waitForBoard(
        app,
        project.id,
        (views) => views.tree.length === first.tree.length && views.tree.every((id) => !first.tree.includes(id)),
        "the tree was not replaced",
      );

      // Timeline by creation date; a later opening shows the defaults again, and a press outside closes it.
      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTimelineDialog(id), card.id);
      await (await app.browser.$("#sort-by")).selectByAttribute("value", "created");
      await clickButton(app, "Down ↓");
      await clickButton(app, "Generate Timeline");
      const withTimeline = await waitForBoard(app, project.id, (views) => views.timeline.length >= 3, "no timeline cards appeared");
      assert.deepEqual(withTimeline.tree, second.tree);
      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTimelineDialog(id), card.id);
      assert.equal(await (await app.browser.$("#sort-by")).getValue(), "modified");
      assert.equal(await app.browser.$("button=Right →").getAttribute("aria-pressed"), "true");
      await app.browser.action("pointer").move({ x: 5, y: 5 }).down().up().perform();
      await app.browser.waitUntil(async () => !(await dialogShown(app, "Generate Timeline View")), {
        timeoutMsg: "a press outside did not close the dialog",
      });

      // Clearing the tree keeps the timeline; "Clear auto view" takes the rest.
      await app.browser.execute((id) => window.__quilloryGeneratedViews.clearTreeView(id), card.id);
      const cleared = await waitForBoard(app, project.id, (views) => views.tree.length === 0, "the tree was not cleared");
      assert.deepEqual(cleared.timeline, withTimeline.timeline);
      await app.browser.execute((id) => window.__quilloryGeneratedViews.clearTreeView(id), card.id);
      await app.browser.execute((id) => window.__quilloryGeneratedViews.clearAutoView(id), card.id);
      await waitForBoard(app, project.id, (views) => views.all.length === 1, "the auto view was not cleared");
      assert.equal(await arrowCount(app), 0);
    });
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

test("the folder card's own menu grows a tree and clears the auto view", () =>
  withQuillory("generated-views-menu", async (app) => {
    const { project, nodes } = await openBoard(app, [{ name: "case", folder: true, posX: 100, posY: 100 }]);
    for (const name of ["a.txt", "b.txt"]) await writeFile(path.join(nodes[0].filePath, name), name);
    const screen = await screenOfBoard(app);
    const folderCard = await screen({ x: 200, y: 140 });

    await clickAt(folderCard, 3);
    await chooseMenuItem(app, "Generate tree view");
    await clickButton(app, "Generate Tree");
    await waitForBoard(app, project.id, (views) => views.tree.length === 2, "the menu's tree did not appear");

    await clickAt(folderCard, 3);
    await chooseMenuItem(app, "Clear auto view");
    await waitForBoard(app, project.id, (views) => views.all.length === 1, "the menu's clear did not take the tree");
  }));

test("cards that a regrown or cleared view takes away leave the selection, so Backspace offers nothing", () =>
  withQuillory("generated-views-selection", async (app) => {
    const { project, nodes } = await openBoard(app, [{ name: "case", folder: true, posX: 100, posY: 100 }]);
    for (const name of ["a.txt", "b.txt"]) await writeFile(path.join(nodes[0].filePath, name), name);
    const screen = await screenOfBoard(app);
    const folderCard = await screen({ x: 200, y: 140 });
    const selectedText = () =>
      app.browser.execute(() => document.querySelector("[data-testid=status-selected]")?.textContent ?? null);
    const selectTreeCard = async (views) => {
      const card = (await app.browser.execute(() => window.__quilloryBoard.cards())).find((c) => c.id === views.tree[0]);
      await clickAt(await screen({ x: card.posX + 100, y: card.posY + 40 }));
      await app.browser.waitUntil(async () => (await selectedText()) === "1 selected", { timeoutMsg: "the tree card was not selected" });
    };
    const selectionGone = async (what) => {
      await app.browser.waitUntil(async () => (await selectedText()) === null, { timeoutMsg: `${what}: still selected` });
      await app.key("BackSpace");
      await new Promise((resolve) => setTimeout(resolve, 600));
      assert.equal(await app.browser.execute(() => document.querySelectorAll("[role=alertdialog], [role=dialog]").length), 0, what);
    };

    await clickAt(folderCard, 3);
    await chooseMenuItem(app, "Generate tree view");
    await clickButton(app, "Generate Tree");
    const first = await waitForBoard(app, project.id, (views) => views.tree.length === 2, "no tree");
    await selectTreeCard(first);

    // Grown again: the selected card gives way to a new one.
    await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), nodes[0].id);
    await clickButton(app, "Generate Tree");
    const second = await waitForBoard(
      app,
      project.id,
      (views) => views.tree.length === 2 && !views.tree.includes(first.tree[0]),
      "the tree was not replaced",
    );
    await selectionGone("regrown tree");

    // Cleared without the folder's menu, whose right click would select the folder card itself.
    await selectTreeCard(second);
    await app.browser.execute((id) => window.__quilloryGeneratedViews.clearAutoView(id), nodes[0].id);
    await waitForBoard(app, project.id, (views) => views.all.length === 1, "the auto view was not cleared");
    await selectionGone("cleared auto view");
    assert.equal(ok(await app.call("list_nodes", { projectId: project.id })).length, 1);
  }));

// The texts of the notice's title, description and list, or null while none is shown.
const noticeShown = (app) =>
  app.browser.execute(() => {
    const dialog = [...document.querySelectorAll("[role=dialog]")].find((d) => d.querySelector("[aria-label='Items not added']"));
    if (!dialog) return null;
    return {
      title: dialog.querySelector("h2")?.textContent,
      description: dialog.querySelector("p")?.textContent,
      items: [...dialog.querySelectorAll("li")].map((item) => item.textContent).sort(),
    };
  });

test("entries of the folder whose names are not valid text are left out of the tree and told; the others grow", () =>
  withQuillory("generated-views-bad-names", async (app) => {
    const { project, nodes } = await openBoard(app, [{ name: "case", folder: true, posX: 100, posY: 100 }]);
    const folder = nodes[0].filePath;
    await mkdir(path.join(folder, "sub"));
    // Names that Linux allows but that are not UTF-8, made from their bytes.
    const named = (...parts) => Buffer.concat(parts.map((part) => Buffer.from(part)));
    await writeFile(named(folder, "/bad ", [0xc3, 0x28], ".txt"), "bad");
    await writeFile(named(folder, "/sub/deep ", [0xff], ".txt"), "deep");
    for (const name of ["good.txt", "sub/fine.txt"]) await writeFile(path.join(folder, name), name);

    await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), nodes[0].id);
    await clickButton(app, "Generate Tree");
    const grown = await waitForBoard(app, project.id, (views) => views.tree.length === 3, "the other entries did not grow");
    const stored = ok(await app.call("list_nodes", { projectId: project.id }));
    assert.deepEqual(
      stored.filter((node) => grown.tree.includes(node.id)).map((node) => path.relative(folder, node.filePath)).sort(),
      ["good.txt", "sub", "sub/fine.txt"],
    );
    const notice = await app.browser.waitUntil(() => noticeShown(app), { timeout: 10000, timeoutMsg: "no notice was shown" });
    assert.deepEqual(notice, {
      title: "Some items were not added",
      description: "2 items of the folder were not added to the view: their names are not valid text, so they cannot be stored.",
      // Each by where it lies below the grown folder.
      items: ["bad \uFFFD(.txt", "sub/deep \uFFFD.txt"],
    });
    await clickButton(app, "Got it");
    await app.browser.waitUntil(async () => (await noticeShown(app)) === null, { timeoutMsg: "the notice did not close" });
  }));

test("a tree card removed and brought back by undo stays in its tree: regrowing adds no copy, clearing leaves nothing", () =>
  withQuillory("generated-views-undo", async (app) => {
    const { project, nodes } = await openBoard(app, [{ name: "case", folder: true, posX: 100, posY: 100 }]);
    await mkdir(path.join(nodes[0].filePath, "sub"));
    for (const name of ["a.txt", "b.txt", "sub/c.txt"]) await writeFile(path.join(nodes[0].filePath, name), name);
    const screen = await screenOfBoard(app);
    const tag = `tree://${project.id}::${nodes[0].filePath}`;
    const arrows = async () => ok(await app.call("list_relationships", { projectId: project.id }));

    await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), nodes[0].id);
    await clickButton(app, "Generate Tree");
    const grown = await waitForBoard(app, project.id, (views) => views.tree.length === 4, "no tree");

    // The sub-folder's card goes with its two arrows, the one from the folder and the one to c.txt.
    const sub = (await app.browser.execute(() => window.__quilloryBoard.cards())).find((card) => card.fileName === "sub");
    await clickAt(await screen({ x: sub.posX + 100, y: sub.posY + 40 }));
    await app.browser.waitUntil(
      () => app.browser.execute(() => document.querySelector("[data-testid=status-selected]")?.textContent === "1 selected"),
      { timeoutMsg: "the tree card was not selected" },
    );
    await app.key("Delete");
    await clickButton(app, "Remove");
    await waitForBoard(app, project.id, (views) => views.all.length === 4 && !views.all.includes(sub.id), "the card was not removed");
    assert.equal((await arrows()).length, 2);

    await app.key("ctrl+z");
    const back = await waitForBoard(app, project.id, (views) => views.tree.length === 4, "undo did not bring the card back into its tree");
    assert.equal(back.all.length, 5);
    assert.deepEqual((await arrows()).map((arrow) => arrow.generatedTag), [tag, tag, tag, tag]);

    await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), nodes[0].id);
    await clickButton(app, "Generate Tree");
    const regrown = await waitForBoard(
      app,
      project.id,
      (views) => views.tree.length === 4 && views.tree.every((id) => !back.tree.includes(id)),
      "the tree was not replaced",
    );
    assert.equal(regrown.all.length, grown.all.length, "the regrown tree holds no copy");
    assert.equal((await arrows()).length, 4);

    await app.browser.execute((id) => window.__quilloryGeneratedViews.clearTreeView(id), nodes[0].id);
    await waitForBoard(app, project.id, (views) => views.all.length === 1, "the tree was not cleared");
    assert.deepEqual(await arrows(), []);
    assert.equal(await arrowCount(app), 0);
  }));

test("undo after a Regrow or a Clear brings back no card of the tree and goes on with the entries below", () =>
  withQuillory("generated-views-undo-outdated", async (app) => {
    const { project, nodes } = await openBoard(app, [
      { name: "case", folder: true, posX: 100, posY: 100 },
      { name: "memo.txt", posX: 340, posY: 100 },
    ]);
    for (const name of ["a.txt", "b.txt"]) await writeFile(path.join(nodes[0].filePath, name), name);
    const screen = await screenOfBoard(app);
    const lastAction = () => app.browser.execute(() => document.querySelector("[data-testid=status-last-action]")?.textContent ?? null);
    const remove = async (card) => {
      await clickAt(await screen({ x: card.posX + 100, y: card.posY + 40 }));
      await app.browser.waitUntil(
        () => app.browser.execute(() => document.querySelector("[data-testid=status-selected]")?.textContent === "1 selected"),
        { timeoutMsg: `${card.fileName} was not selected` },
      );
      await app.key("Delete");
      await clickButton(app, "Remove");
      await waitForBoard(app, project.id, (views) => !views.all.includes(card.id), `${card.fileName} was not removed`);
    };
    const treeCard = async (name) => (await app.browser.execute(() => window.__quilloryBoard.cards())).find((card) => card.fileName === name);
    const memo = async () => (await app.browser.execute(() => window.__quilloryBoard.cards())).find((card) => card.fileName === "memo.txt");
    const paths = async () => ok(await app.call("list_nodes", { projectId: project.id })).map((node) => node.filePath).sort();

    await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), nodes[0].id);
    await clickButton(app, "Generate Tree");
    await waitForBoard(app, project.id, (views) => views.tree.length === 2, "no tree");
    const grownPaths = await paths();

    for (const change of ["regrow", "clear"]) {
      // The memo's removal is the entry below the tree card's.
      await remove(await memo());
      await remove(await treeCard("a.txt"));
      if (change === "regrow") {
        await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), nodes[0].id);
        await clickButton(app, "Generate Tree");
        await waitForBoard(app, project.id, (views) => views.tree.length === 2 && views.all.length === 3, "the tree was not regrown");
      } else {
        await app.browser.execute((id) => window.__quilloryGeneratedViews.clearTreeView(id), nodes[0].id);
        await waitForBoard(app, project.id, (views) => views.all.length === 1, "the tree was not cleared");
      }

      await app.key("ctrl+z");
      await app.browser.waitUntil(async () => (await memo()) !== undefined, { timeoutMsg: `${change}: undo did not bring the memo back` });
      assert.equal(await lastAction(), "Undone: Nodes deleted", change);
      const expected = change === "regrow" ? grownPaths : grownPaths.filter((file) => !file.startsWith(`${nodes[0].filePath}/`));
      await waitForBoard(app, project.id, (views) => views.all.length === expected.length, `${change}: the board`);
      assert.deepEqual(await paths(), expected, `${change}: each card once, no card of the tree brought back`);
      // Every arrow joins cards that exist: the tree's own, none left half made.
      const arrows = ok(await app.call("list_relationships", { projectId: project.id }));
      assert.equal(arrows.length, change === "regrow" ? 2 : 0, change);
      assert.equal(await (await toolbarButton(app, "Undo (Ctrl+Z)")).getProperty("disabled"), true, `${change}: nothing more to undo`);
    }
  }));
