// The inspector in the real program: notes, tags and the name of the selected card, its
// relationships and quick actions, the project summary with its notes and switches, and folding.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { clickAt, ok, openBoard, screenOfBoard, waitFor, xdotool } from "../lib/boardControls.mjs";
import { withQuillory } from "../lib/quillory.mjs";
import { recordTexts } from "../lib/textRecorder.mjs";

const EMPTY = { x: 150, y: 420 };
const inspector = (app) => app.browser.$("[aria-label=Inspector]");
const text = (app, selector) =>
  app.browser.execute((s) => document.querySelector(s)?.textContent ?? null, selector);
const storedNodes = (app, project) => app.call("list_nodes", { projectId: project.id }).then(ok);

// Types into the focused field as a user would.
const type = (words) => xdotool("type", "--delay", 15, words);

// Puts a text into a field the way a paste does (the tag box refuses a typed space).
const paste = (app, selector, value) =>
  app.browser.execute(
    (s, v) => {
      const field = document.querySelector(s);
      field.focus();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, v);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    },
    selector,
    value,
  );

test("notes save by themselves with Saving... then Saved; tags are entered, refused and removed", () =>
  withQuillory("inspector-notes-tags", async (app) => {
    const { project } = await openBoard(app, [{ name: "memo.txt", posX: 0, posY: 0 }]);
    const screen = await screenOfBoard(app);
    await clickAt(await screen({ x: 100, y: 40 }));
    await waitFor(app, () => text(app, "[aria-label=Inspector] header p"), (t) => t === "Node details", "card shown");

    const saveLine = await recordTexts(app, "[data-testid=notes-save-line]");
    await (await app.browser.$("textarea[aria-label=Notes]")).click();
    await type("Seen at the scene");
    await saveLine.waitFor((t) => t === "Saved", "notes saved");
    // Typing shows Saving... until the pause after the last key ends in a save; a machine slow enough
    // to pause within the typing saves more than once, each save announced the same way.
    const shown = await saveLine.texts();
    assert.equal(shown[0], "", JSON.stringify(shown));
    assert.deepEqual(shown.slice(1), shown.slice(1).map((_, i) => (i % 2 === 0 ? "Saving..." : "Saved")), JSON.stringify(shown));
    const [afterNotes] = await storedNodes(app, project);
    assert.equal(afterNotes.notes, "Seen at the scene");

    const tagBox = "input[aria-label='Add tag']";
    await (await app.browser.$(tagBox)).click();
    await type(" ");
    assert.equal(await app.browser.execute((s) => document.querySelector(s).value, tagBox), "");
    await paste(app, tagBox, "alpha beta");
    await app.key("Return");
    const chips = () => app.browser.execute(() => [...document.querySelectorAll("[data-testid=tag-chip]")].map((c) => c.textContent));
    await waitFor(app, chips, (list) => list.length === 2, "two chips");
    assert.deepEqual(await chips(), ["alpha", "beta"]);
    await waitFor(app, () => storedNodes(app, project), (list) => list[0].tags === "alpha,beta", "tags stored");

    // A case duplicate and a piece with another character are not added.
    await paste(app, tagBox, "BETA, gam#ma,delta");
    await app.key("Return");
    await waitFor(app, chips, (list) => list.length === 3, "one more chip");
    assert.deepEqual(await chips(), ["alpha", "beta", "delta"]);

    await (await app.browser.$("button[aria-label='Remove tag alpha']")).click();
    await waitFor(app, () => storedNodes(app, project), (list) => list[0].tags === "beta,delta", "tag removed");
    assert.equal((await storedNodes(app, project))[0].notes, "Seen at the scene");
  }));

test("the name box renames; relationship rows select the other card and turn the highlight off", () =>
  withQuillory("inspector-name-relationships", async (app) => {
    const { project } = await openBoard(
      app,
      [
        { name: "a.txt", posX: 0, posY: 0 },
        { name: "b.txt", posX: 300, posY: 0 },
      ],
      [[0, 1, { type: "cites" }], [0, 0]],
    );
    const screen = await screenOfBoard(app);
    await clickAt(await screen({ x: 100, y: 40 }));
    const nameBox = await app.browser.$("input[aria-label='Display name']");
    await nameBox.waitForDisplayed({ timeout: 5000 });
    assert.equal(await nameBox.getValue(), "a.txt");
    await nameBox.click();
    await app.key("ctrl+a");
    await type("Alpha memo");
    await app.key("Return");
    await waitFor(app, () => storedNodes(app, project), (list) => list[0].displayName === "Alpha memo", "renamed");

    const panel = await inspector(app);
    await (await panel.$("button=Relationships")).click();
    const rows = await panel.getText();
    assert.match(rows, /Incoming \(1\)/);
    assert.match(rows, /← Alpha memo \(unnamed\)/);
    assert.match(rows, /Outgoing \(1\)/);
    assert.match(rows, /→ b\.txt \(cites\)/);

    const highlight = await panel.$("button=Highlight Relationships");
    await highlight.click();
    await waitFor(app, () => highlight.getAttribute("aria-pressed"), (v) => v === "true", "highlight on");
    await (await panel.$("button*=b.txt")).click();
    await waitFor(app, () => nameBox.getValue(), (v) => v === "b.txt", "the other card shown");
    assert.equal(await (await panel.$("button=Highlight Relationships")).getAttribute("aria-pressed"), "false");
  }));

test("with nothing selected: the summary, the project's notes stored, the two switches; folding away", () =>
  withQuillory("inspector-summary", async (app) => {
    const { project } = await openBoard(app, [{ name: "a.txt", posX: 0, posY: 0 }]);
    const screen = await screenOfBoard(app);
    await clickAt(await screen(EMPTY));
    const panel = await inspector(app);
    await waitFor(app, () => panel.getText(), (t) => t.includes("0 nodes selected"), "summary");
    const shown = await panel.getText();
    assert.match(shown, /Common metadata only\./);
    assert.match(shown, /Controls case/);

    await (await app.browser.$("textarea[aria-label='Project notes']")).click();
    await type("Deadline Friday");
    await waitFor(app, () => text(app, "[data-testid=project-notes-save-line]"), (t) => t === "Saved", "project notes saved");
    const stored = async () => ok(await app.call("list_projects", {})).find((p) => p.id === project.id);
    assert.equal((await stored()).notes, "Deadline Friday");
    // Typing on after the save keeps every character.
    await type(" noon");
    await waitFor(app, async () => (await stored()).notes, (n) => n === "Deadline Friday noon", "more notes stored");
    assert.equal(await app.browser.execute(() => document.querySelector("textarea[aria-label='Project notes']").value), "Deadline Friday noon");

    const critical = await panel.$("button[aria-label='Critical Path']");
    assert.equal(await critical.getText(), "Off");
    await critical.click();
    await waitFor(app, () => critical.getText(), (t) => t === "On", "critical path on");
    const shield = await panel.$("button[aria-label='Privilege Shield']");
    await shield.click();
    await waitFor(app, () => shield.getText(), (t) => t === "On", "privilege shield on");

    await (await app.browser.$("button[aria-label='Collapse inspector']")).click();
    await waitFor(app, () => app.browser.execute(() => document.querySelector("[aria-label=Inspector]").getBoundingClientRect().width), (w) => w === 0, "folded");
    // The floating button of the main row, not the folded panel's own.
    await (await app.browser.$("//button[@aria-label='Expand inspector' and not(ancestor::section)]")).click();
    await waitFor(app, () => app.browser.execute(() => document.querySelector("[aria-label=Inspector]").getBoundingClientRect().width), (w) => w === 360, "unfolded");
  }));
