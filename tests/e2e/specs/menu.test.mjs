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
      ["ctrl+shift+slash", "menu://show-search-help"],
      ["ctrl+plus", "menu://zoom-in"],
    ];
    for (const [, event] of cases) await app.listen(event);
    for (const [keys, event] of cases) {
      await app.key(keys);
      const received = await app.waitForEvent(event);
      assert.deepEqual(received, [{ event, payload: null }], `${keys} -> ${event}`);
    }
    // Keys without Ctrl or Alt stay with the page, so typing "?" or pressing Escape in its fields works.
    await app.listen("menu://deselect-all");
    await app.listen("menu://show-shortcuts");
    await app.browser.execute(() => {
      window.__keys = [];
      window.addEventListener("keydown", (event) => window.__keys.push(event.key), true);
    });
    await app.key("Escape");
    await app.key("question");
    await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__keys.length)) >= 3, {
      timeout: 5000,
      timeoutMsg: "the page did not receive the keys",
    });
    const keys = await app.browser.execute(() => window.__keys.filter((key) => key !== "Shift"));
    assert.deepEqual(keys, ["Escape", "?"]);
    assert.deepEqual(await app.events("menu://deselect-all"), []);
    assert.deepEqual(await app.events("menu://show-shortcuts"), []);

    // An event nobody listens to is not queued for a later listener.
    await app.key("ctrl+f");
    await app.listen("menu://search");
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(await app.events("menu://search"), []);
  }));
