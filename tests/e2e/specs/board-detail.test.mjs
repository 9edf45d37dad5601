// The board drawn with little detail when zoomed far out: cards still take hover, clicks, drags and
// right-clicks at zoom 0.1, and full detail comes back at a zoom where text can be read.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { withQuillory } from "../lib/quillory.mjs";
import { ok, openBoard, screenOfBoard, sleep, waitFor, xdotool as mouse } from "../lib/boardControls.mjs";

// What the canvas scene holds: the plain shapes, and each card that is a scene node of its own with
// its outline colour.
const drawn = (app) =>
  app.browser.execute(() => {
    const stage = window.Konva.stages.find((candidate) => candidate.container().closest("[data-testid=board]"));
    const cards = stage.find(".card").map((card) => {
      const body = card.findOne((node) => node.getClassName() === "Rect" && node.width() === 200 && node.height() === 80);
      return { id: Number(card.id().replace("card-", "")), outline: body?.stroke() ?? null };
    });
    return {
      plainCards: stage.find(".plain-cards").length,
      plainArrows: stage.find(".plain-arrows").length,
      arrows: stage.find(".arrow").length,
      cards,
      transform: stage.container().style.transform,
      view: window.__quilloryBoard.view(),
    };
  });

test("at zoom 0.1 the cards are plain, and a card is still hovered, selected, dragged and right-clicked", () =>
  withQuillory("board-detail", async (app) => {
    const { project, nodes } = await openBoard(
      app,
      [
        { name: "a.txt", posX: 0, posY: 0 },
        { name: "b.txt", posX: 600, posY: 0 },
        { name: "c.txt", posX: 0, posY: 600 },
      ],
      [[0, 1, { type: "Related to" }]],
    );
    const [, b, c] = nodes;

    // Far out: plain shapes only, nothing of its own in the scene.
    await app.browser.execute(() =>
      window.__quilloryBoard.setView({ zoom: 0.1, pan: { x: 300, y: 250 }, gridVisible: true }),
    );
    await waitFor(
      app,
      () => drawn(app),
      (s) => s.view.zoom === 0.1 && s.transform === "" && s.plainCards === 1 && s.plainArrows === 1 && s.cards.length === 0 && s.arrows === 0,
      "plain scene at zoom 0.1",
    );

    const screenOf = await screenOfBoard(app);

    // The pointer over card B puts it into the scene; a click selects it (yellow outline).
    const overB = await screenOf({ x: 700, y: 40 });
    await mouse("mousemove", "--sync", overB.x - 5, overB.y);
    await sleep(100);
    await mouse("mousemove", "--sync", overB.x, overB.y);
    await waitFor(app, () => drawn(app), (s) => s.cards.some((card) => card.id === b.id), "card under the pointer in the scene");
    await mouse("click", 1);
    await waitFor(
      app,
      () => drawn(app),
      (s) => s.cards.find((card) => card.id === b.id)?.outline === "#facc15",
      "card B selected",
    );

    // A drag of 40 pixels moves it 400 board units; the position is stored at release. (The press
    // waits out the double-click time, which would open the file.)
    await sleep(800);
    await mouse("mousedown", 1);
    for (let step = 1; step <= 8; step += 1) {
      await mouse("mousemove", "--sync", overB.x + 5 * step, overB.y);
      await sleep(20);
    }
    await mouse("mouseup", 1);
    const stored = await waitFor(
      app,
      async () => ok(await app.call("list_nodes", { projectId: project.id })).find((node) => node.id === b.id),
      (node) => node.posX !== 600,
      "dragged card stored",
    );
    assert.ok(Math.abs(stored.posX - 1000) <= 10, JSON.stringify(stored));
    assert.ok(Math.abs(stored.posY) <= 10, JSON.stringify(stored));

    // A right-click on card C without moving there first: C becomes the selected card.
    const overC = await screenOf({ x: 100, y: 640 });
    await mouse("mousemove", "--sync", overC.x, overC.y, "click", 3);
    await waitFor(
      app,
      () => drawn(app),
      (s) => s.cards.find((card) => card.id === c.id)?.outline === "#facc15" && !s.cards.some((card) => card.id === b.id && card.outline === "#facc15"),
      "card C selected by the right-click",
    );
    await app.key("Escape");

    // Close enough to read: every card and arrow is a scene node again.
    await app.browser.execute(() => window.__quilloryBoard.setView({ zoom: 0.5, pan: { x: 20, y: 20 }, gridVisible: true }));
    await waitFor(
      app,
      () => drawn(app),
      (s) => s.transform === "" && s.plainCards === 0 && s.plainArrows === 0 && s.cards.length === 3 && s.arrows === 1,
      "full detail at zoom 0.5",
    );
  }));
