// Keys and application-menu accelerators in the real program: each press acts exactly once.
// Effects are read from the page (panels, the board's scene hook, the stored records), not from events.
import { test } from "../lib/timeLimitedTest.mjs";
import { expectSettled, hook, openProjectWithCards } from "../lib/boardActions.mjs";
import { withQuillory } from "../lib/quillory.mjs";

const exists = (app, selector) => () => app.browser.execute((s) => document.querySelector(s) !== null, selector);
const zoom = (app) => () => hook(app, "view").then((view) => Math.round(view.zoom * 1000) / 1000);

test("panel, history and zoom keys act once each", () =>
  withQuillory("keys-once", async (app) => {
    const { nodes } = await openProjectWithCards(app, ["a.txt", "b.txt"]);
    const sidebarFolded = exists(app, "[aria-label='Expand project sidebar']");
    const inspectorFolded = exists(app, "[aria-label='Expand inspector']");

    await app.key("ctrl+shift+s");
    await expectSettled(app, sidebarFolded, true, "Ctrl+Shift+S folds the sidebar");
    await app.key("ctrl+shift+s");
    await expectSettled(app, sidebarFolded, false, "Ctrl+Shift+S brings it back");
    await app.key("ctrl+i");
    await expectSettled(app, inspectorFolded, true, "Ctrl+I folds the inspector");

    // Two renames, then one Ctrl+Z goes back one step only; Ctrl+Shift+Z redoes it.
    const name = () => hook(app, "cards").then((cards) => cards[0].displayName);
    await hook(app, "rename", nodes[0].id, "First");
    await expectSettled(app, name, "First", "first rename");
    await hook(app, "rename", nodes[0].id, "Second");
    await expectSettled(app, name, "Second", "second rename");
    await app.key("ctrl+z");
    await expectSettled(app, name, "First", "Ctrl+Z undoes one step");
    await app.key("ctrl+shift+z");
    await expectSettled(app, name, "Second", "Ctrl+Shift+Z redoes one step");

    // The zoom keys reach the board first and zoom by one step about the pointer.
    await hook(app, "setView", { zoom: 1, pan: { x: 0, y: 0 }, gridVisible: true });
    await expectSettled(app, zoom(app), 1, "view set");
    await app.key("ctrl+minus");
    await expectSettled(app, zoom(app), 0.909, "Ctrl+- zooms out one step");
    await app.key("ctrl+equal");
    await expectSettled(app, zoom(app), 1, "Ctrl+= zooms in one step");
    await app.key("ctrl+plus");
    await expectSettled(app, zoom(app), 1.1, "Ctrl++ zooms in one step");
    await app.key("ctrl+0");
    await app.browser.waitUntil(async () => (await zoom(app)()) !== 1.1, {
      timeout: 5000,
      timeoutMsg: "Ctrl+0 did not fit the board",
    });
  }));

const pressed = (app, label) => () =>
  app.browser.execute((label) => document.querySelector(`button[aria-label='${label}']`)?.getAttribute("aria-pressed") ?? null, label);
const dialogCount = (app) => () => app.browser.execute(() => document.querySelectorAll("[role=dialog]").length);

test("analysis, search and export accelerators act once each", () =>
  withQuillory("keys-once-features", async (app) => {
    await openProjectWithCards(app, ["a.txt", "b.txt"]);
    const switches = async () => ({
      critical: await pressed(app, "Critical Path")(),
      privilege: await pressed(app, "Privilege Shield")(),
    });
    await app.key("ctrl+alt+c");
    await expectSettled(app, switches, { critical: "true", privilege: "false" }, "Ctrl+Alt+C");
    await app.key("ctrl+alt+p");
    await expectSettled(app, switches, { critical: "true", privilege: "true" }, "Ctrl+Alt+P");
    await app.key("ctrl+alt+c");
    await expectSettled(app, switches, { critical: "false", privilege: "true" }, "Ctrl+Alt+C again");

    await app.key("ctrl+f");
    await expectSettled(app, () => app.browser.execute(() => document.activeElement?.id ?? ""), "search-input", "Ctrl+F");
    await app.key("Escape");
    await expectSettled(app, () => app.browser.execute(() => document.activeElement?.id ?? ""), "", "Escape leaves the box");

    // Each export key opens one dialog (Ctrl+Alt+R is the PDF report).
    for (const keys of ["ctrl+shift+p", "ctrl+alt+r", "ctrl+shift+n", "ctrl+shift+v", "ctrl+shift+e"]) {
      await app.key(keys);
      await expectSettled(app, dialogCount(app), 1, keys);
      await app.key("Escape");
      await expectSettled(app, dialogCount(app), 0, `${keys} dialog closed`);
    }
  }));
