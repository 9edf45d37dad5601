// The top bar's menus, the search box, the status bar and the "Keyboard Shortcuts" dialog in the
// real program, driven by clicks and by keys typed into the window.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { windowGeometry, withQuillory } from "../lib/quillory.mjs";
import { expectSettled, hook, openProjectWithCards, ok } from "../lib/boardActions.mjs";

const run = promisify(execFile);

const byText = (tag, text) => `//${tag}[normalize-space()="${text}"]`;

async function openMenu(app, title) {
  await (await app.browser.$(byText("button", title))).click();
  const menu = await app.browser.$("[role=menu]");
  await menu.waitForDisplayed({ timeout: 5000 });
  return menu;
}

// The menu items as { text, hint, disabled, checked }.
async function menuItems(app) {
  return app.browser.execute(() =>
    [...document.querySelectorAll("[role=menu] [role^=menuitem]")].map((item) => {
      const hint = item.querySelector("span.ml-auto")?.textContent ?? "";
      return {
        text: item.textContent.slice(0, item.textContent.length - hint.length),
        hint,
        disabled: item.hasAttribute("data-disabled"),
        checked: item.getAttribute("aria-checked"),
      };
    }),
  );
}

async function chooseItem(app, text) {
  const item = await app.browser.$(`//*[starts-with(@role,"menuitem")][starts-with(normalize-space(),"${text}")]`);
  await item.click();
  await app.browser.waitUntil(async () => !(await app.browser.$("[role=menu]").isExisting()), {
    timeout: 5000,
    timeoutMsg: "the menu did not close",
  });
}

async function closeMenu(app) {
  await app.key("Escape");
  await app.browser.waitUntil(async () => !(await app.browser.$("[role=menu]").isExisting()), { timeout: 5000 });
}

const statusText = (app) => () =>
  app.browser.execute(() => ({
    counts: document.querySelector("[data-testid=status-counts]")?.textContent ?? null,
    selected: document.querySelector("[data-testid=status-selected]")?.textContent ?? null,
  }));

const openDialogTitles = (app) => () =>
  app.browser.execute(() => [...document.querySelectorAll("[role=dialog] h2")].map((title) => title.textContent));

test("top bar menus show their hints and states and run their actions once", () =>
  withQuillory("top-bar-menus", async (app) => {
    await openProjectWithCards(app, ["a.txt", "b.txt", "c.txt"]);

    await openMenu(app, "Edit");
    assert.deepEqual(await menuItems(app), [
      { text: "Undo", hint: "CtrlZ", disabled: true, checked: null },
      { text: "Redo", hint: "CtrlShiftZ", disabled: true, checked: null },
    ]);
    await closeMenu(app);

    await openMenu(app, "File");
    const file = await menuItems(app);
    assert.deepEqual(
      file.map((item) => `${item.text} ${item.hint}`),
      ["New Project CtrlN", "PDF CtrlShiftP", "PDF Report CtrlAltR", "PNG CtrlShiftN", "SVG CtrlShiftV",
        "Export Project CtrlShiftE", "Import Project CtrlShiftI", "Search CtrlF"],
    );
    await chooseItem(app, "Search");
    await app.browser.waitUntil(() => app.browser.execute(() => document.activeElement?.id === "search-input"), {
      timeout: 5000,
      timeoutMsg: "File > Search did not put the focus into the search box",
    });
    await app.browser.execute(() => document.activeElement.blur());

    const viewChecks = async () => {
      await openMenu(app, "View");
      const items = await menuItems(app);
      await closeMenu(app);
      const checked = (text) => items.find((item) => item.text === text).checked;
      return { snap: checked("Snap to Grid"), guides: checked("Alignment Guides") };
    };
    assert.deepEqual(await viewChecks(), { snap: "false", guides: "true" });
    await openMenu(app, "View");
    await chooseItem(app, "Snap to Grid");
    assert.deepEqual(await viewChecks(), { snap: "true", guides: "true" });
    // The application menu's accelerators flip the same switches, once per press.
    await app.key("ctrl+alt+g");
    await app.key("ctrl+shift+g");
    await expectSettled(app, viewChecks, { snap: "false", guides: "false" }, "Ctrl+Alt+G and Ctrl+Shift+G");

    // Selecting from the menu and by key, and Escape, show in the status bar.
    await expectSettled(app, statusText(app), { counts: "3 nodes, 0 relationships", selected: null }, "counts");
    await openMenu(app, "View");
    await chooseItem(app, "Select All");
    await expectSettled(app, statusText(app), { counts: "3 nodes, 0 relationships", selected: "3 selected" }, "View > Select All");
    await app.key("Escape");
    await expectSettled(app, statusText(app), { counts: "3 nodes, 0 relationships", selected: null }, "Escape");
    await app.key("ctrl+a");
    await expectSettled(app, statusText(app), { counts: "3 nodes, 0 relationships", selected: "3 selected" }, "Ctrl+A");

    // Zoom In from the menu: one step about the board's centre.
    await hook(app, "setView", { zoom: 1, pan: { x: 0, y: 0 }, gridVisible: true });
    await openMenu(app, "View");
    await chooseItem(app, "Zoom In");
    await expectSettled(app, () => hook(app, "view").then((v) => Math.round(v.zoom * 1000) / 1000), 1.1, "View > Zoom In");

    // Help > Keyboard Shortcuts opens the dialog with its four groups; Escape closes it.
    await openMenu(app, "Help");
    await chooseItem(app, "Keyboard Shortcuts");
    await expectSettled(app, openDialogTitles(app), ["Keyboard Shortcuts"], "Help > Keyboard Shortcuts");
    const groups = await app.browser.execute(() =>
      [...document.querySelectorAll("[role=dialog] section")].map((section) => section.getAttribute("aria-label")),
    );
    assert.deepEqual(groups, ["General", "Canvas", "Edit", "Export / Import"]);
    const reportKeys = await app.browser.execute(() => {
      const row = [...document.querySelectorAll("[role=dialog] li")].find((li) => li.firstChild.textContent === "Export PDF Report");
      return [...row.querySelectorAll("kbd")].map((key) => key.textContent);
    });
    assert.deepEqual(reportKeys, ["Ctrl", "Alt", "R"]);
    await app.key("Escape");
    await expectSettled(app, openDialogTitles(app), [], "Escape closes the dialog");
    // "?" opens it too; Ctrl+Shift+/ opens Search Help and not the shortcuts.
    await app.key("question");
    await expectSettled(app, openDialogTitles(app), ["Keyboard Shortcuts"], "? opens the shortcuts");
    await app.key("Escape");
    await expectSettled(app, openDialogTitles(app), [], "closed again");
    await app.key("ctrl+shift+slash");
    await expectSettled(app, openDialogTitles(app), ["Search Help"], "Ctrl+Shift+/ opens Search Help only");
    await app.key("Escape");
    await expectSettled(app, openDialogTitles(app), [], "Search Help closed");
    await (await app.browser.$("[aria-label='Search help']")).click();
    await expectSettled(app, openDialogTitles(app), ["Search Help"], "the Search help button");
    await app.key("Escape");
    await expectSettled(app, openDialogTitles(app), [], "Search Help closed again");

    // The theme switch highlights the stored choice and shows its palette.
    const theme = () =>
      app.browser.execute(() => ({
        dark: document.documentElement.classList.contains("dark"),
        pressed: [...document.querySelectorAll("button[aria-pressed=true]")].map((b) => b.getAttribute("aria-label")).filter((l) => l.endsWith("Mode") || l.endsWith("Theme")),
      }));
    await (await app.browser.$("[aria-label='Dark Mode']")).click();
    await expectSettled(app, theme, { dark: true, pressed: ["Dark Mode"] }, "Dark Mode");
    await (await app.browser.$("[aria-label='System Theme']")).click();
    await expectSettled(app, theme, { dark: false, pressed: ["System Theme"] }, "System Theme");

    await app.key("ctrl+n");
    await expectSettled(app, openDialogTitles(app), ["Create project"], "Ctrl+N opens the create dialog");
  }));

async function screenMapper(app) {
  const geometry = await windowGeometry(app.window);
  const top = await app.browser.execute(() => window.outerHeight - window.innerHeight);
  return (point) => ({ x: Math.round(geometry.x + point.x), y: Math.round(geometry.y + top + point.y) });
}

test("keys in the search box stay there; Escape and Delete act on the board", () =>
  withQuillory("top-bar-search-keys", async (app) => {
    const { project, nodes } = await openProjectWithCards(app, ["a.txt", "b.txt"]);
    ok(
      await app.call("create_relationship", {
        projectId: project.id, sourceId: nodes[0].id, targetId: nodes[1].id, type: "", bidirectional: false,
        controlX: 0, controlY: 0, startDx: 100, startDy: 0, endDx: -100, endDy: 0,
      }),
    );
    await app.browser.refresh();
    await expectSettled(app, statusText(app), { counts: "2 nodes, 1 relationships", selected: null }, "counts");

    // Backspace in the search box edits the text and removes no card.
    await app.key("ctrl+a");
    await expectSettled(app, statusText(app), { counts: "2 nodes, 1 relationships", selected: "2 selected" }, "Ctrl+A");
    await (await app.browser.$("#search-input")).click();
    await app.key("x");
    await app.key("y");
    await app.key("BackSpace");
    const box = () => app.browser.execute(() => document.getElementById("search-input").value);
    await expectSettled(app, box, "x", "Backspace in the search box");
    assert.equal((await app.browser.$("[role=dialog]").isExisting()), false, "no removal was asked");
    assert.equal((await hook(app, "cards")).length, 2);
    const clear = await app.browser.$("[aria-label='Clear search']");
    assert.equal(await clear.isExisting(), true);

    // A zoom key that the box leaves alone reaches the application menu: one step.
    await hook(app, "setView", { zoom: 1, pan: { x: 0, y: 0 }, gridVisible: true });
    await app.key("ctrl+minus");
    await expectSettled(app, () => hook(app, "view").then((v) => Math.round(v.zoom * 1000) / 1000), 0.909, "Ctrl+- from the box");

    // Escape leaves the box, clears the search and the selection.
    await app.key("ctrl+a");
    await app.key("Escape");
    await expectSettled(
      app,
      () => app.browser.execute(() => ({ focused: document.activeElement?.id ?? "", value: document.getElementById("search-input").value })),
      { focused: "", value: "" },
      "Escape in the box",
    );
    await expectSettled(app, statusText(app), { counts: "2 nodes, 1 relationships", selected: null }, "selection cleared");

    // A selected arrow: Delete removes it, Ctrl+Z brings it back.
    await hook(app, "setView", { zoom: 1, pan: { x: 100, y: 100 }, gridVisible: true });
    await expectSettled(app, () => hook(app, "view").then((v) => v.pan), { x: 100, y: 100 }, "view set");
    const toScreen = await screenMapper(app);
    const onArrow = toScreen(await app.browser.execute(() => window.__quilloryBoard.toClient({ x: 250, y: 40 })));
    await run("xdotool", ["mousemove", "--sync", String(onArrow.x), String(onArrow.y), "click", "1"]);
    await app.key("Delete");
    await expectSettled(app, statusText(app), { counts: "2 nodes, 0 relationships", selected: null }, "Delete removes the arrow");
    assert.deepEqual(ok(await app.call("list_relationships", { projectId: project.id })), []);
    await app.key("ctrl+z");
    await expectSettled(app, statusText(app), { counts: "2 nodes, 1 relationships", selected: null }, "Ctrl+Z brings it back");
    const lastAction = await app.browser.execute(() => document.querySelector("[data-testid=status-last-action]")?.textContent);
    assert.equal(lastAction, "Undone: Relationship deleted");

    // A card dropped on the board counts at once.
    const added = path.join(app.dataHome, "case files", "added.txt");
    await writeFile(added, "x");
    await hook(app, "handleExternalDrop", [added], { x: 600, y: 600 });
    await expectSettled(app, statusText(app), { counts: "3 nodes, 1 relationships", selected: null }, "a dropped card counts");
  }));
