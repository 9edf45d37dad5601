// The interface shell in the real program: project sidebar and dialogs, drops, preferences and theme.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import {
  dragWithMouse,
  screenshot,
  startDragSource,
  startQuillory,
  windowGeometry,
  withQuillory,
} from "../lib/quillory.mjs";

const sidebarNames = (app) =>
  app.browser.execute(() =>
    [...document.querySelectorAll("aside [data-project-id]")].map((entry) => entry.querySelector("span.font-semibold").textContent),
  );
const currentName = (app) =>
  app.browser.execute(() => document.querySelector('aside [aria-current="true"] span.font-semibold')?.textContent ?? null);

async function waitFor(app, read, expected, message) {
  let last;
  await app.browser.waitUntil(
    async () => {
      last = await read();
      return JSON.stringify(last) === JSON.stringify(expected);
    },
    { timeout: 5000, timeoutMsg: `${message}: got ${JSON.stringify(last)}, wanted ${JSON.stringify(expected)}` },
  );
}

async function fillProjectForm(app, name, submit) {
  const field = await app.browser.$('input[placeholder="e.g. Discovery Responses"]');
  await field.waitForDisplayed();
  await field.clearValue();
  await field.setValue(name);
  await (await app.browser.$(`button=${submit}`)).click();
}

// The sidebar entry of the project with this name, as a selector.
async function entryOf(app, name) {
  const id = await app.browser.execute(
    (name) =>
      [...document.querySelectorAll("aside [data-project-id]")]
        .find((entry) => entry.textContent.includes(name))
        ?.getAttribute("data-project-id"),
    name,
  );
  assert.ok(id, `no sidebar entry for ${name}`);
  return `aside [data-project-id="${id}"]`;
}

async function openEntryMenu(app, name, item) {
  await (await app.browser.$(`${await entryOf(app, name)} [aria-label="Project actions"]`)).click();
  const choice = await app.browser.$(`[role="menuitem"]=${item}`);
  await choice.waitForDisplayed();
  await choice.click();
}

test("projects are created, renamed, switched and deleted from the sidebar", () =>
  withQuillory("shell-projects", async (app) => {
    const empty = await app.browser.$("aside*=No projects yet. Create one to start mapping.");
    await empty.waitForDisplayed({ timeout: 5000 });

    await (await app.browser.$("button=New project")).click();
    await fillProjectForm(app, "    ", "Create");
    await (await app.browser.$("p=Project name is required")).waitForDisplayed();
    assert.deepEqual((await app.call("list_projects")).value, [], "a blank name sends nothing");

    await fillProjectForm(app, "  Harbor Street  ", "Create");
    await waitFor(app, () => sidebarNames(app), ["Harbor Street"], "the trimmed name is listed");
    assert.equal(await currentName(app), "Harbor Street");

    await openEntryMenu(app, "Harbor Street", "Rename");
    await fillProjectForm(app, "Harbor Street Fraud", "Save");
    await waitFor(app, () => sidebarNames(app), ["Harbor Street Fraud"], "the new name replaces the old");

    await (await app.browser.$("button=New project")).click();
    await fillProjectForm(app, "Keller Estate", "Create");
    await waitFor(app, () => sidebarNames(app), ["Keller Estate", "Harbor Street Fraud"], "newest first");
    assert.equal(await currentName(app), "Keller Estate");

    await (await app.browser.$(await entryOf(app, "Harbor Street Fraud"))).click();
    await waitFor(app, () => currentName(app), "Harbor Street Fraud", "a click switches the project");

    // Deleting the current project makes the most recently updated remaining one current.
    await openEntryMenu(app, "Harbor Street Fraud", "Delete");
    await (await (await app.browser.$('[role="dialog"]')).$("button=Delete")).click();
    await waitFor(app, () => sidebarNames(app), ["Keller Estate"], "the deleted project leaves the list");
    assert.equal(await currentName(app), "Keller Estate");
    const stored = (await app.call("list_projects")).value.map((project) => project.name);
    assert.deepEqual(stored, ["Keller Estate"]);
  }));

test("files dropped on the window become cards of the current project", () =>
  withQuillory("shell-drop", async (app) => {
    const folder = path.join(app.dataHome, "evidence");
    await mkdir(folder, { recursive: true });
    const files = [path.join(folder, "invoice.pdf"), path.join(folder, "statement.txt")];
    for (const file of files) await writeFile(file, "evidence");

    await app.call("create_project", { payload: { name: "Other" } });
    const project = (await app.call("create_project", { payload: { name: "Drop target" } })).value;
    await app.browser.refresh();
    await waitFor(app, () => currentName(app), "Drop target", "the newest project is current");

    const geometry = await windowGeometry(app.window);
    const viewTop = await app.browser.execute(() => window.outerHeight - window.innerHeight);
    const source = await startDragSource(files);
    const target = { x: geometry.x + 700, y: geometry.y + 400 };
    try {
      await dragWithMouse(source.center, target);
    } finally {
      await source.stop();
    }

    let nodes = [];
    await app.browser.waitUntil(
      async () => {
        nodes = (await app.call("list_nodes", { projectId: project.id })).value;
        return nodes.length === 2;
      },
      { timeout: 5000, timeoutMsg: "the dropped files did not become nodes" },
    );
    assert.deepEqual(nodes.map((node) => node.filePath), files);
    // The first card's corner lies under the pointer; the second cascades by 26 units.
    const view = await app.browser.execute(() => window.__quilloryBoard?.view() ?? null);
    const frame = await app.browser.execute(() => window.__quilloryBoard?.container() ?? null);
    assert.ok(view && frame, "the board's scene reader is present under automation");
    const expectedX = (700 - frame.left - view.pan.x) / view.zoom;
    const expectedY = (400 - viewTop - frame.top - view.pan.y) / view.zoom;
    assert.ok(Math.abs(nodes[0].posX - expectedX) < 3 / view.zoom, `x ${nodes[0].posX} vs ${expectedX}`);
    assert.ok(Math.abs(nodes[0].posY - expectedY) < 3 / view.zoom, `y ${nodes[0].posY} vs ${expectedY}`);
    assert.equal(nodes[1].posX - nodes[0].posX, 26);
    assert.equal(nodes[1].posY - nodes[0].posY, 26);
    const other = (await app.call("list_projects")).value.find((p) => p.name === "Other");
    assert.deepEqual((await app.call("list_nodes", { projectId: other.id })).value, []);
  }));

test("a stored preference survives a restart and the theme follows it", async () => {
  const dataHome = await mkdtemp(path.join(tmpdir(), "quillory-e2e-shell-"));
  const isDark = (app) => app.browser.execute(() => document.documentElement.classList.contains("dark"));
  try {
    let app = await startQuillory({ env: { XDG_DATA_HOME: dataHome } });
    try {
      assert.equal(await isDark(app), false, "light before anything is stored");
      const written = await app.call("set_app_preference", { key: "theme", value: "dark" });
      assert.equal(written.ok, true);
    } finally {
      await app.stop();
    }

    app = await startQuillory({ env: { XDG_DATA_HOME: dataHome } });
    try {
      await app.browser.waitUntil(() => isDark(app), { timeout: 5000, timeoutMsg: "the dark palette did not load" });
      assert.equal((await app.call("get_app_preference", { key: "theme" })).value, "dark");
      const background = await app.browser.execute(() => getComputedStyle(document.body).backgroundImage);
      assert.match(background, /linear-gradient/, "the dark page background is drawn");
    } catch (error) {
      await screenshot("shell-theme");
      throw error;
    } finally {
      await app.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});
