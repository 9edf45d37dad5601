// A path picked in the save dialog may be written; its neighbours may not.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { acceptSaveDialog } from "../lib/nativeDialogs.mjs";
import { withQuillory } from "../lib/quillory.mjs";

test("the save dialog grants the chosen file and nothing else", () =>
  withQuillory("dialog-grants", async (app) => {
    const chosen = path.join(app.dataHome, "Case.svg");
    const options = { title: "Export board", defaultPath: chosen, filters: [{ name: "SVG", extensions: ["svg"] }] };
    assert.equal(await acceptSaveDialog(app, options), chosen);

    assert.deepEqual(await app.call("plugin:fs|write_text_file", { path: chosen, contents: "<svg/>" }), { ok: true, value: null });
    assert.equal(await readFile(chosen, "utf8"), "<svg/>");
    const neighbour = path.join(app.dataHome, "Other.svg");
    assert.deepEqual(await app.call("plugin:fs|write_text_file", { path: neighbour, contents: "x" }), {
      ok: false,
      error: `Access to ${neighbour} is not allowed`,
    });
  }));
