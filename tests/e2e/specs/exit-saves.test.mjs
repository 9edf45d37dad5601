// Ending the program keeps what was typed: notes typed into a card's or the project's notes box and
// followed at once by Ctrl+Q, the window's close button or quit_app are stored before the program
// ends; requests made meanwhile do not stack, and a page that does not answer does not keep it from
// ending.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import path from "node:path";
import { test, timeLimitReached } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { clickAt, openBoard, screenOfBoard, toolbarButton, waitFor, xdotool } from "../lib/boardControls.mjs";
import { exitRecorder, pressCloseButton, screenshot, startQuillory } from "../lib/quillory.mjs";
import { recordTexts } from "../lib/textRecorder.mjs";

const run = promisify(execFile);

// Runs `body` with a program whose ending is recorded; the data folder stays until body has read it.
async function withEndingProgram(name, body) {
  const recorder = await exitRecorder();
  const app = await startQuillory({ program: recorder.program });
  try {
    await body(app, recorder);
  } catch (error) {
    if (!timeLimitReached()) console.error(`screenshot of the failure: ${await screenshot(name)}`);
    throw error;
  } finally {
    await app.stop();
    await recorder.remove();
  }
}

// Reads the stored database of the ended program.
async function query(app, sql) {
  const database = path.join(app.dataHome, "Quillory/Quillory/data/quillory.db");
  const { stdout } = await run("sqlite3", ["-json", database, sql]);
  return stdout.trim() ? JSON.parse(stdout) : [];
}

const TYPED = "Seen at the scene";

// The program's command to end it, called from the page without waiting for its answer.
const invokeQuitApp = (app) =>
  app.browser
    .execute(() => {
      window.quillory.invoke("quit_app", {});
    })
    .catch(() => {});

// Waits until the page shows the typed text in the box, the save line having announced its save.
async function typedTextShown(app, notes, saveLine) {
  await waitFor(app, () => app.browser.execute((box) => document.querySelector(box).value, notes.box), (value) => value === TYPED, "the typed text in the box");
  const shown = await saveLine.texts();
  assert.deepEqual(shown.slice(0, 2), ["", "Saving..."], JSON.stringify(shown));
}

const exits = {
  // Pressed straight after the typing, while keys may still be on their way to the page.
  "Ctrl+Q": (app) => app.key("ctrl+q"),
  // A hand needs longer than the page to get from the keys to the button, or to quit_app.
  async "the window's close button"(app, notes, saveLine) {
    await typedTextShown(app, notes, saveLine);
    await pressCloseButton(app.window);
  },
  async quit_app(app, notes, saveLine) {
    await typedTextShown(app, notes, saveLine);
    await invokeQuitApp(app);
  },
};

// The notes boxes: how to show one (a board with a card selected, or with none) and where its text is stored.
const notesBoxes = {
  card: {
    box: "textarea[aria-label=Notes]",
    line: "notes-save-line",
    stored: "SELECT notes FROM nodes",
    async show(app) {
      await openBoard(app, [{ name: "memo.txt", posX: 0, posY: 0 }]);
      const screen = await screenOfBoard(app);
      await clickAt(await screen({ x: 100, y: 40 }));
    },
  },
  project: {
    box: "textarea[aria-label='Project notes']",
    line: "project-notes-save-line",
    stored: "SELECT notes FROM projects",
    show: (app) => openBoard(app, []),
  },
};

for (const [exitName, exit] of Object.entries(exits)) {
  for (const [kind, notes] of Object.entries(notesBoxes)) {
    test(`${kind} notes typed and followed at once by ${exitName} are stored`, () =>
      withEndingProgram(`exit-saves-${kind}-${exitName}`, async (app, recorder) => {
        await notes.show(app);
        const box = await app.browser.$(notes.box);
        await box.waitForDisplayed({ timeout: 5000 });
        const saveLine = await recordTexts(app, `[data-testid=${notes.line}]`);
        await box.click();
        await xdotool("type", "--delay", 15, TYPED);
        await exit(app, notes, saveLine);
        assert.equal(await recorder.exited(), "0");
        assert.deepEqual(await query(app, notes.stored), [{ notes: TYPED }]);
      }));
  }
}

test("a page that does not answer does not keep the program from ending", () =>
  withEndingProgram("exit-saves-silent-page", async (app, recorder) => {
    await openBoard(app, []);
    await app.browser.executeAsync((done) => {
      window.quillory.listen("app://before-exit", () => new Promise(() => {})).then(() => done());
    });
    await app.key("ctrl+q");
    assert.equal(await recorder.exited({ timeout: 15000 }), "0");
  }));

test("exit requests made while the page finishes its saves are not stacked; the program waits for the page", () =>
  withEndingProgram("exit-saves-repeated", async (app, recorder) => {
    await openBoard(app, []);
    // A listener that notes each request in the database at once, and its own answer after a while.
    await app.browser.executeAsync((done) => {
      const note = (key, value) => window.quillory.invoke("set_app_preference", { key, value });
      let requests = 0;
      window.quillory
        .listen("app://before-exit", async () => {
          requests += 1;
          await note("e2e_exit_requests", String(requests));
          await new Promise((resolve) => setTimeout(resolve, 700));
          await note("e2e_exit_answered", "yes");
        })
        .then(() => done());
    });
    await app.key("ctrl+q");
    await pressCloseButton(app.window);
    await invokeQuitApp(app);
    assert.equal(await recorder.exited(), "0");
    assert.deepEqual(await query(app, "SELECT key, value FROM preferences WHERE key LIKE 'e2e_exit_%' ORDER BY key"), [
      { key: "e2e_exit_answered", value: "yes" },
      { key: "e2e_exit_requests", value: "1" },
    ]);
  }));

test("a view change still waiting to be stored is stored when the program ends", () =>
  withEndingProgram("exit-saves-view", async (app, recorder) => {
    const { project } = await openBoard(app, [{ name: "memo.txt", posX: 0, posY: 0 }]);
    // The board's view is stored a second after it changed; wait for the view that openBoard set.
    await waitFor(
      app,
      () => query(app, `SELECT pan_y FROM projects WHERE id = ${project.id}`),
      (rows) => rows[0]?.pan_y === 80,
      "the view of the board stored",
    );
    await (await toolbarButton(app, "Zoom In (Ctrl++)")).click();
    await app.key("ctrl+q");
    assert.equal(await recorder.exited(), "0");
    const [view] = await query(app, `SELECT zoom FROM projects WHERE id = ${project.id}`);
    assert.ok(Math.abs(view.zoom - 0.77) < 1e-9, JSON.stringify(view));
  }));
