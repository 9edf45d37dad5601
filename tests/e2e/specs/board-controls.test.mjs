// The controls over the board in the real program: the card and arrow menus, the inline rename box,
// the floating toolbar and the corner buttons.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import {
  chooseMenuItem,
  clickAt,
  menuEntries,
  ok,
  openBoard,
  screenOfBoard,
  sleep,
  toolbarButton,
  waitFor,
  xdotool,
} from "../lib/boardControls.mjs";
import { withQuillory } from "../lib/quillory.mjs";

const CARD_CENTRE = { x: 100, y: 40 };
const centreOf = (card) => ({ x: card.posX + CARD_CENTRE.x, y: card.posY + CARD_CENTRE.y });
// An empty spot of the board in the suites' view.
const EMPTY = { x: 150, y: 420 };

const storedNodes = (app, project) => app.call("list_nodes", { projectId: project.id }).then(ok);
const undoDisabled = (app) => toolbarButton(app, "Undo (Ctrl+Z)").then((button) => button.getProperty("disabled"));

test("a file card's menu and a folder card's menu; a click on the empty board closes it", () =>
  withQuillory("controls-card-menu", async (app) => {
    await openBoard(app, [
      { name: "memo.txt", posX: 0, posY: 0 },
      // low on the board, so that its long menu must move up to stay whole
      { name: "evidence", folder: true, posX: 260, posY: 560 },
    ]);
    const screen = await screenOfBoard(app);

    await clickAt(await screen(centreOf({ posX: 0, posY: 0 })), 3);
    const fileItems = await waitFor(app, () => menuEntries(app), (items) => items !== null, "file card menu");
    assert.deepEqual(fileItems, ["Open", "Show in File Manager", "Rename", "---", "Remove from project"]);
    const colours = await app.browser.execute(() =>
      [...document.querySelectorAll("[data-testid=board-context-menu] [role=menuitem]")].map((item) => getComputedStyle(item).color),
    );
    assert.equal(colours.at(-1), "rgb(220, 38, 38)");
    assert.notEqual(colours[0], "rgb(220, 38, 38)");

    // A right-click on another card replaces the menu.
    await clickAt(await screen(centreOf({ posX: 260, posY: 560 })), 3);
    const folderItems = await waitFor(app, () => menuEntries(app), (items) => items?.length > 5, "folder card menu");
    assert.deepEqual(folderItems, [
      "Open",
      "Show in File Manager",
      "Rename",
      "Generate timeline view",
      "Generate tree view",
      "---",
      "Clear timeline view",
      "Clear tree view",
      "---",
      "Clear auto view",
      "---",
      "Remove from project",
    ]);
    const inside = await app.browser.execute(() => {
      const menu = document.querySelector("[data-testid=board-context-menu]").getBoundingClientRect();
      const board = document.querySelector("[data-testid=board]").getBoundingClientRect();
      return menu.bottom <= board.bottom && menu.right <= board.right && menu.top >= board.top;
    });
    assert.equal(inside, true);

    await clickAt(await screen(EMPTY));
    await waitFor(app, () => menuEntries(app), (items) => items === null, "menu closed by a click on the board");
  }));

test("Rename, typing and Enter, then a click elsewhere, renames once with one undo step; Escape keeps the name", () =>
  withQuillory("controls-rename", async (app) => {
    const { project } = await openBoard(app, [{ name: "draft.txt", posX: 0, posY: 0 }]);
    const screen = await screenOfBoard(app);
    const box = () => app.browser.execute(() => document.querySelector("[data-testid=rename-box]") !== null);
    assert.equal(await undoDisabled(app), true);

    await clickAt(await screen(centreOf({ posX: 0, posY: 0 })), 3);
    await chooseMenuItem(app, "Rename");
    await waitFor(app, box, (shown) => shown, "rename box open");
    const focused = await app.browser.execute(() => document.activeElement?.dataset.testid ?? null);
    assert.equal(focused, "rename-box");
    // The box opens over the card, 10 px right and 30 px down of its corner.
    const placed = await app.browser.execute(() => {
      const field = document.querySelector("[data-testid=rename-box]").getBoundingClientRect();
      const card = window.__quilloryBoard.cards()[0].client;
      return { dx: field.left - card.x, dy: field.top - card.y };
    });
    assert.ok(Math.abs(placed.dx - 10) <= 1 && Math.abs(placed.dy - 30) <= 1, JSON.stringify(placed));

    await app.key("ctrl+a");
    await xdotool("type", "--delay", 20, "Key exhibit");
    await app.key("Return");
    await clickAt(await screen(EMPTY));
    await waitFor(app, box, (shown) => !shown, "rename box closed");
    const renamed = await waitFor(app, () => storedNodes(app, project), (n) => n[0].displayName === "Key exhibit", "renamed");
    assert.equal(renamed.length, 1);

    // One undo step: undoing it once brings the old name back and leaves nothing to undo.
    await waitFor(app, () => undoDisabled(app), (disabled) => disabled === false, "undo enabled");
    await (await toolbarButton(app, "Undo (Ctrl+Z)")).click();
    await waitFor(app, () => storedNodes(app, project), (n) => n[0].displayName === "draft.txt", "rename undone");
    await waitFor(app, () => undoDisabled(app), (disabled) => disabled === true, "nothing left to undo");
    await (await toolbarButton(app, "Redo (Ctrl+Shift+Z)")).click();
    await waitFor(app, () => storedNodes(app, project), (n) => n[0].displayName === "Key exhibit", "rename redone");

    // Escape closes the box and renames nothing.
    await clickAt(await screen(centreOf({ posX: 0, posY: 0 })), 3);
    await chooseMenuItem(app, "Rename");
    await waitFor(app, box, (shown) => shown, "rename box open again");
    await xdotool("type", "--delay", 20, "Discarded");
    await app.key("Escape");
    await waitFor(app, box, (shown) => !shown, "rename box closed by Escape");
    await sleep(500);
    assert.equal((await storedNodes(app, project))[0].displayName, "Key exhibit");
  }));

test("Remove from project with three cards selected asks for and removes only the right-clicked card", () =>
  withQuillory("controls-remove", async (app) => {
    const { project, nodes } = await openBoard(app, [
      { name: "one.txt", posX: 0, posY: 0 },
      { name: "two.txt", posX: 260, posY: 0 },
      { name: "three.txt", posX: 0, posY: 180 },
    ]);
    const screen = await screenOfBoard(app);
    await clickAt(await screen(EMPTY));
    await app.key("ctrl+a");
    const inspectorSubtitle = () =>
      app.browser.execute(() => document.querySelector("[aria-label=Inspector] header p")?.textContent ?? "");
    await waitFor(app, inspectorSubtitle, (text) => text === "3 selected", "three cards selected");

    await clickAt(await screen(centreOf({ posX: 260, posY: 0 })), 3);
    await chooseMenuItem(app, "Remove from project");
    const dialog = await app.browser.$("[role=alertdialog], [role=dialog]");
    await dialog.waitForDisplayed({ timeout: 5000 });
    const question = await dialog.getText();
    assert.match(question, /Remove nodes/);
    assert.match(question, /Original files on disk won't be affected\./);
    await (await dialog.$("button=Remove")).click();
    const left = await waitFor(app, () => storedNodes(app, project), (list) => list.length === 2, "one card removed");
    assert.deepEqual(left.map((node) => node.id).sort(), [nodes[0].id, nodes[2].id].sort());
  }));

test("the arrow menu flips the heads at once and deletes the arrow without an undo step", () =>
  withQuillory("controls-arrow-menu", async (app) => {
    const { project } = await openBoard(
      app,
      [
        { name: "a.txt", posX: 0, posY: 0 },
        { name: "b.txt", posX: 360, posY: 0 },
      ],
      [[0, 1]],
    );
    const screen = await screenOfBoard(app);
    const stored = () => app.call("list_relationships", { projectId: project.id }).then(ok);
    // Beside the middle, where the selected arrow shows its curve handle.
    const onArrow = await screen({ x: 240, y: 40 });

    await clickAt(onArrow, 3);
    const items = await waitFor(app, () => menuEntries(app), (list) => list !== null, "arrow menu");
    assert.deepEqual(items, ["Make bidirectional", "---", "Delete Relationship"]);
    await chooseMenuItem(app, "Make bidirectional");
    // The board shows the second head at once, and the store follows.
    const drawn = await app.browser.execute(() => window.__quilloryBoard.arrows()[0].bidirectional);
    assert.equal(drawn, true);
    await waitFor(app, stored, (list) => list[0]?.bidirectional === true, "stored two-way");
    assert.equal(await menuEntries(app), null);

    await clickAt(onArrow, 3);
    await waitFor(app, () => menuEntries(app), (list) => list?.[0] === "Make unidirectional", "menu of a two-way arrow");
    await chooseMenuItem(app, "Delete Relationship");
    await waitFor(app, () => app.browser.execute(() => window.__quilloryBoard.arrows().length), (n) => n === 0, "arrow gone");
    await waitFor(app, stored, (list) => list.length === 0, "arrow deleted");
    assert.equal(await undoDisabled(app), true);
  }));

test("the toolbar's direction, zoom and undo buttons, and the corner buttons", () =>
  withQuillory("controls-toolbar", async (app) => {
    const { project } = await openBoard(app, [
      { name: "a.txt", posX: 0, posY: 0 },
      { name: "b.txt", posX: 360, posY: 0 },
    ]);
    const view = () => app.browser.execute(() => window.__quilloryBoard.view());
    assert.equal(await undoDisabled(app), true);
    const undoLook = await app.browser.execute(() => {
      const button = document.querySelector('[role=toolbar] button[aria-label="Undo (Ctrl+Z)"]');
      return { colour: getComputedStyle(button).color, cursor: getComputedStyle(button).cursor };
    });
    assert.deepEqual(undoLook, { colour: "rgb(203, 213, 225)", cursor: "not-allowed" });

    const pressed = (label) => toolbarButton(app, label).then((button) => button.getAttribute("aria-pressed"));
    assert.deepEqual([await pressed("Unidirectional"), await pressed("Bidirectional")], ["true", "false"]);
    await (await toolbarButton(app, "Bidirectional")).click();
    assert.deepEqual([await pressed("Unidirectional"), await pressed("Bidirectional")], ["false", "true"]);

    // An arrow drawn now from the first card's right anchor to the second card is two-way.
    const screen = await screenOfBoard(app);
    const anchor = await screen({ x: 212, y: 40 });
    const end = await screen({ x: 460, y: 40 });
    await xdotool("mousemove", "--sync", (await screen({ x: 100, y: 40 })).x, anchor.y);
    await sleep(300);
    await xdotool("mousemove", "--sync", anchor.x, anchor.y);
    await sleep(300);
    await xdotool("mousedown", 1);
    for (let step = 1; step <= 10; step += 1) {
      await xdotool("mousemove", "--sync", Math.round(anchor.x + ((end.x - anchor.x) * step) / 10), anchor.y);
      await sleep(40);
    }
    await sleep(200);
    await xdotool("mouseup", 1);
    const arrows = () => app.call("list_relationships", { projectId: project.id }).then(ok);
    const [drawn] = await waitFor(app, arrows, (list) => list.length === 1, "arrow drawn");
    assert.equal(drawn.bidirectional, true);

    await (await toolbarButton(app, "Zoom In (Ctrl++)")).click();
    await waitFor(app, view, (v) => Math.abs(v.zoom - 0.77) < 1e-9, "zoomed in");
    await (await toolbarButton(app, "Zoom Out (Ctrl+-)")).click();
    await waitFor(app, view, (v) => Math.abs(v.zoom - 0.7) < 1e-9, "zoomed out");
    await (await toolbarButton(app, "Zoom to Fit (Ctrl+0)")).click();
    await waitFor(app, view, (v) => Math.abs(v.zoom - 0.7) > 1e-6 || v.pan.y !== 80, "fitted");
    // The fit animates; the grid is switched once it has ended. Only then does the board hand the
    // view it rests at to the application, which stores it: the stored view catches up with the board's.
    const storedView = async () => ok(await app.call("list_projects", {})).find((stored) => stored.id === project.id);
    const close = (a, b) => Math.abs(a - b) < 1e-9;
    await waitFor(
      app,
      async () => ({ shown: await view(), stored: await storedView() }),
      ({ shown, stored }) =>
        close(shown.zoom, stored.zoom) && close(shown.pan.x, stored.pan.x) && close(shown.pan.y, stored.pan.y),
      "the fitted view stored after its animation",
    );

    const grid = await app.browser.$("button=Hide grid");
    await grid.click();
    await app.browser.$("button=Show grid").waitForDisplayed({ timeout: 5000 });
    await waitFor(app, view, (v) => v.gridVisible === false, "grid hidden");
    await app.browser.execute((v) => window.__quilloryBoard.setView(v), { zoom: 2, pan: { x: 500, y: 500 }, gridVisible: false });
    await (await app.browser.$("button=Zoom to fit")).click();
    await waitFor(app, view, (v) => v.zoom !== 2, "corner zoom to fit");
  }));

test("a double-click on the middle of the selected arrow near the board's bottom opens the label picker whole", () =>
  withQuillory("controls-arrow-label-picker", async (app) => {
    await openBoard(app, [{ name: "a.txt", posX: 0, posY: 0 }, { name: "b.txt", posX: 360, posY: 0 }], [[0, 1]]);
    // The arrow's middle, where the selected arrow shows its curve handle, 30 px above the board's bottom.
    const middle = { x: 280, y: 40 };
    const board = await app.browser.execute(() => window.__quilloryBoard.container());
    const view = { zoom: 0.7, pan: { x: 20, y: board.height - 30 - middle.y * 0.7 }, gridVisible: true };
    await app.browser.execute((v) => window.__quilloryBoard.setView(v), view);
    await waitFor(app, () => app.browser.execute(() => window.__quilloryBoard.view().pan.y), (y) => y === view.pan.y, "view set");
    const screen = await screenOfBoard(app);
    const onMiddle = await screen(middle);

    // The first click selects the arrow and puts its handle under the pointer; the second lands on it.
    await xdotool("mousemove", "--sync", onMiddle.x, onMiddle.y);
    await sleep(100);
    await xdotool("click", "--repeat", 2, "--delay", 80, 1);
    const picker = await app.browser.$("[data-testid=label-picker]");
    await picker.waitForDisplayed({ timeout: 5000 });

    const boxes = await app.browser.execute(() => {
      const rect = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      const pickerBox = document.querySelector("[data-testid=label-picker]");
      const buttons = [...pickerBox.querySelectorAll("button")].filter((b) => ["Cancel", "Save"].includes(b.textContent));
      return {
        board: rect(document.querySelector("[data-testid=board]")),
        picker: rect(pickerBox),
        buttons: buttons.map((button) => ({ text: button.textContent, ...rect(button) })),
      };
    });
    assert.equal(boxes.buttons.length, 2, JSON.stringify(boxes));
    for (const box of [boxes.picker, ...boxes.buttons]) {
      assert.ok(
        box.left >= boxes.board.left && box.right <= boxes.board.right && box.top >= boxes.board.top && box.bottom <= boxes.board.bottom,
        `not inside the board: ${JSON.stringify({ box, board: boxes.board })}`,
      );
    }
    const cancel = await picker.$("button=Cancel");
    await cancel.click();
    await waitFor(app, () => app.browser.$("[data-testid=label-picker]").isExisting(), (shown) => !shown, "picker closed by Cancel");
  }));

test("Escape closes an arrow's menu and a card's menu", () =>
  withQuillory("controls-menu-escape", async (app) => {
    await openBoard(app, [{ name: "a.txt", posX: 0, posY: 0 }, { name: "b.txt", posX: 360, posY: 0 }], [[0, 1]]);
    const screen = await screenOfBoard(app);
    for (const [what, point] of [
      ["arrow", { x: 240, y: 40 }],
      ["card", CARD_CENTRE],
    ]) {
      await clickAt(await screen(point), 3);
      await waitFor(app, () => menuEntries(app), (list) => list !== null, `${what} menu open`);
      await app.key("Escape");
      await waitFor(app, () => menuEntries(app), (list) => list === null, `${what} menu closed by Escape`);
    }
  }));
