// The board search through the top bar's box, the "project:" filter of the sidebar, and the two
// analysis overlays (Critical Path by its key, Privilege Shield from the View menu). How the cards
// are drawn is read from the board's scene through the page's automation hook.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { ok, openProjectWithCards } from "../lib/boardActions.mjs";
import { withQuillory } from "../lib/quillory.mjs";

// A list read from the scene hook; empty while the page loads again.
const sceneList = (app, method) => app.browser.execute((method) => window.__quilloryBoard?.[method]() ?? [], method);

// How each card in the scene is drawn, by id.
const drawn = async (app) => Object.fromEntries((await sceneList(app, "drawnCards")).map((card) => [card.id, card]));

// Reads until `predicate` holds; on time-out the message shows the last value read.
async function waitFor(app, read, predicate, what, timeout = 10000) {
  let last;
  await app.browser.waitUntil(async () => predicate((last = await read())), { timeout }).catch(() => {
    throw new Error(`${what}: last ${JSON.stringify(last)?.slice(0, 800)}`);
  });
  return last;
}

const status = (app) =>
  app.browser.execute(() => document.querySelector("[data-testid=search-status]")?.textContent?.trim() ?? null);

async function typeInSearch(app, text) {
  const box = await app.browser.$("#search-input");
  await box.click();
  await box.setValue(text);
}

// The distance in pixels from the card's centre to the board's centre.
async function offCentre(app, id) {
  return app.browser.execute((id) => {
    const board = window.__quilloryBoard;
    const box = board.container();
    const card = board.cards().find((c) => c.id === id).client;
    return Math.hypot(card.x + card.width / 2 - (box.left + box.width / 2), card.y + card.height / 2 - (box.top + box.height / 2));
  }, id);
}

async function addArrows(app, project, pairs) {
  for (const [source, target, label = ""] of pairs) {
    ok(
      await app.call("create_relationship", {
        projectId: project.id,
        sourceId: source.id,
        targetId: target.id,
        type: label,
        bidirectional: false,
        controlX: 0,
        controlY: 0,
        startDx: 0,
        startDy: 0,
        endDx: 0,
        endDy: 0,
      }),
    );
  }
  await app.browser.refresh();
  await waitFor(app, () => sceneList(app, "arrows"), (arrows) => arrows.length === pairs.length, "arrows on the board");
}

test("a word steps through its matches with Enter, pans to each, and Escape clears; a label lights its arrows", () =>
  withQuillory("search-matches", async (app) => {
    const { project, nodes } = await openProjectWithCards(app, ["memo b.txt", "photo.png", "Memo a.txt"]);
    await addArrows(app, project, [[nodes[0], nodes[1], "Reply to"]]);
    const [memoB, photo, memoA] = nodes.map((node) => node.id);
    await typeInSearch(app, "memo");
    await waitFor(app, () => status(app), (text) => text === "1 of 2", "the counter after typing");
    // the first match by name is outlined; the card that does not match is dimmed
    let cards = await waitFor(app, () => drawn(app), (c) => c[memoA]?.outline === "#8b5cf6", "the outlined match");
    assert.deepEqual([cards[memoA].outlineWidth, cards[memoB].opacity, cards[photo].opacity], [4, 1, 0.35]);

    await app.key("Return");
    await waitFor(app, () => status(app), (text) => text === "2 of 2", "the counter after Enter");
    await waitFor(app, () => offCentre(app, memoB), (distance) => distance < 2, "the board centred on the second match");
    cards = await drawn(app);
    assert.equal(cards[memoB].outline, "#8b5cf6");

    await app.key("Escape");
    await waitFor(app, () => status(app), (text) => text === null, "the counter after Escape");
    cards = await waitFor(app, () => drawn(app), (c) => c[photo].opacity === 1, "the cards undimmed");
    assert.equal(await app.browser.execute(() => document.getElementById("search-input").value), "");
    assert.notEqual(cards[memoB].outline, "#8b5cf6");

    // both ends of the matching arrow stay lit, the arrow is drawn thicker, and there is no counter
    const arrowWidth = async () => (await sceneList(app, "drawnArrows"))[0]?.width;
    const plainWidth = await arrowWidth();
    await typeInSearch(app, "label:reply");
    cards = await waitFor(app, () => drawn(app), (c) => c[memoA].opacity === 0.35, "the card off the arrow dimmed");
    assert.deepEqual([cards[memoB].opacity, cards[photo].opacity, await status(app)], [1, 1, null]);
    assert.equal(await arrowWidth(), plainWidth + 1);
  }));

test("a project: query filters the sidebar and one that matches nothing says so", () =>
  withQuillory("search-projects", async (app) => {
    for (const name of ["Alpha case", "Beta matter"]) {
      ok(await app.call("create_project", { payload: { name, description: null } }));
    }
    await app.browser.refresh();
    const listed = () =>
      app.browser.execute((names) => {
        const text = document.querySelector("aside[aria-label=Projects]")?.textContent ?? "";
        return names.filter((name) => text.includes(name));
      }, ["Alpha case", "Beta matter"]);
    await waitFor(app, listed, (names) => names.length === 2, "both projects listed");
    await typeInSearch(app, "project:alp");
    await waitFor(app, listed, (names) => names.join() === "Alpha case", "the filtered sidebar");
    await typeInSearch(app, "project:zzz");
    await waitFor(app, listed, (names) => names.length === 0, "the empty sidebar");
    assert.equal(await status(app), "No matches found");
  }));

test("Ctrl+Alt+C colours the card headers by their scores", () =>
  withQuillory("search-critical", async (app) => {
    const { project, nodes } = await openProjectWithCards(app, ["hub.txt", "one.txt", "two.txt", "alone.txt"]);
    const [hub, one, two, alone] = nodes;
    await addArrows(app, project, [
      [hub, one],
      [hub, two],
    ]);
    await app.key("ctrl+alt+c");
    const cards = await waitFor(app, () => drawn(app), (c) => c[hub.id]?.score === "100%", "the scored headers");
    assert.deepEqual(
      [hub, one, alone].map((node) => [cards[node.id].headerFill, cards[node.id].score]),
      [
        ["rgb(239, 68, 68)", "100%"],
        ["rgb(250, 204, 21)", "50%"],
        ["rgb(203, 213, 225)", "0%"],
      ],
    );
    await app.key("ctrl+alt+c");
    await waitFor(app, () => drawn(app), (c) => c[hub.id].score === null, "the headers back without scores");
  }));

test("a file under a folder named Internal Memos gets a shield", () =>
  withQuillory("search-shield", async (app) => {
    const folder = path.join(app.dataHome, "Internal Memos");
    await mkdir(folder, { recursive: true });
    const flagged = path.join(folder, "note.txt");
    await writeFile(flagged, "x");
    const { project, nodes } = await openProjectWithCards(app, ["plain.txt"]);
    const [added] = ok(
      await app.call("add_nodes", { payload: { projectId: project.id, nodes: [{ path: flagged, posX: 0, posY: 200, displayName: null }] } }),
    );
    await app.browser.refresh();
    await waitFor(app, () => sceneList(app, "cards"), (cards) => cards.length === 2, "both cards");

    await (await app.browser.$("//nav[@aria-label='Menus']//button[normalize-space()='View']")).click();
    await (await app.browser.$("//*[starts-with(@role,'menuitem')][starts-with(normalize-space(),'Toggle Privilege Shield')]")).click();
    const cards = await waitFor(app, () => drawn(app), (c) => c[added.id]?.shield === true, "the shield");
    assert.equal(cards[nodes[0].id].shield, false);
  }));
