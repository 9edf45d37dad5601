// A path picked in the save dialog may be written; its neighbours may not.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { withQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);

async function findWindow(name) {
  for (let attempt = 0; attempt < 50; ++attempt) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", name]).catch(() => ({ stdout: "" }));
    const id = stdout.trim().split("\n").filter(Boolean).at(-1);
    if (id) return id;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no window named ${name}`);
}

test("the save dialog grants the chosen file and nothing else", () =>
  withQuillory("dialog-grants", async (app) => {
    const chosen = path.join(app.dataHome, "Case.svg");
    await app.browser.execute((defaultPath) => {
      window.__saved = "waiting";
      window.quillory
        .invoke("plugin:dialog|save", { options: { title: "Export board", defaultPath, filters: [{ name: "SVG", extensions: ["svg"] }] } })
        .then((value) => (window.__saved = value), (error) => (window.__saved = `failed: ${error}`));
    }, chosen);
    const dialog = await findWindow("^Export board$");
    await run("xdotool", ["windowfocus", "--sync", dialog]);
    await run("xdotool", ["key", "Return"]);
    await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__saved)) !== "waiting", {
      timeout: 5000,
      timeoutMsg: "the save dialog did not answer",
    });
    assert.equal(await app.browser.execute(() => window.__saved), chosen);

    assert.deepEqual(await app.call("plugin:fs|write_text_file", { path: chosen, contents: "<svg/>" }), { ok: true, value: null });
    assert.equal(await readFile(chosen, "utf8"), "<svg/>");
    const neighbour = path.join(app.dataHome, "Other.svg");
    assert.deepEqual(await app.call("plugin:fs|write_text_file", { path: neighbour, contents: "x" }), {
      ok: false,
      error: `Access to ${neighbour} is not allowed`,
    });
  }));
