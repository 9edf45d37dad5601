// Opening a card's file: a file that is there but has no application gets an alert with the reason,
// and only a file that is really gone gets the "File Not Found" dialog.
import assert from "node:assert/strict";
import { mkdtemp, rm, unlink } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { chooseMenuItem, clickAt, openBoard, screenOfBoard } from "../lib/boardControls.mjs";
import { nextAlert, recordAlerts } from "../lib/nativeDialogs.mjs";
import { withQuillory } from "../lib/quillory.mjs";

const dialogShown = (app, title) =>
  app.browser.execute(
    (title) => [...document.querySelectorAll('[role="dialog"] h2')].some((heading) => heading.textContent === title),
    title,
  );

test("the opener's reason is alerted for a file that exists; a missing file shows File Not Found", async () => {
  // No application is registered for any type: the system's data folders, where the applications
  // are listed, are left out of the search; GTK's settings schemas are named directly.
  const noApplications = await mkdtemp(path.join(tmpdir(), "quillory-e2e-no-apps-"));
  try {
    await withQuillory(
      "opener-failures",
      async (app) => {
        const { nodes } = await openBoard(app, [
          { name: "notes.txt", posX: 100, posY: 100 },
          { name: "gone.txt", posX: 500, posY: 100 },
        ]);
        await recordAlerts(app);
        const screen = await screenOfBoard(app);

        await clickAt(await screen({ x: 200, y: 140 }), 3);
        await chooseMenuItem(app, "Open");
        assert.equal(await nextAlert(app), "No application is set to open notes.txt.");
        assert.equal(await dialogShown(app, "File Not Found"), false);

        await clickAt(await screen({ x: 200, y: 140 }), 3);
        await chooseMenuItem(app, "Show in File Manager");
        assert.equal(await nextAlert(app), "No application is set to open case files.");
        assert.equal(await dialogShown(app, "File Not Found"), false);

        // Deleted after the board was loaded, so the card does not know yet.
        await unlink(nodes[1].filePath);
        await clickAt(await screen({ x: 600, y: 140 }), 3);
        await chooseMenuItem(app, "Open");
        await app.browser.waitUntil(() => dialogShown(app, "File Not Found"), { timeoutMsg: "no File Not Found dialog" });
        assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
      },
      {
        env: {
          // The opener opens files under the home folder only; the board's files are in a temporary folder.
          HOME: tmpdir(),
          XDG_DATA_DIRS: noApplications,
          GSETTINGS_SCHEMA_DIR: "/usr/share/glib-2.0/schemas",
          XDG_CONFIG_HOME: path.join(noApplications, "config"),
        },
      },
    );
  } finally {
    await rm(noApplications, { recursive: true, force: true });
  }
});
