// Menu accelerators reach the page as "menu://" events with a null payload.
import assert from "node:assert/strict";
import { test } from "node:test";
import { withQuillory } from "../lib/quillory.mjs";

test("menu accelerators emit their events", () =>
  withQuillory("menu", async (app) => {
    const cases = [
      ["ctrl+n", "menu://new-project"],
      ["ctrl+alt+g", "menu://toggle-snap"],
      ["ctrl+alt+p", "menu://toggle-privilege"],
      ["ctrl+alt+r", "menu://export-pdf-report"],
      ["ctrl+shift+v", "menu://export-svg"],
    ];
    for (const [, event] of cases) await app.listen(event);
    for (const [keys, event] of cases) {
      await app.key(keys);
      const received = await app.waitForEvent(event);
      assert.deepEqual(received, [{ event, payload: null }], `${keys} -> ${event}`);
    }
    // An event nobody listens to is not queued for a later listener.
    await app.key("ctrl+f");
    await app.listen("menu://search");
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(await app.events("menu://search"), []);
  }));
