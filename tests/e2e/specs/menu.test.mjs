// Menu accelerators reach the page as "menu://" events with a null payload.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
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
      ["ctrl+0", "menu://zoom-fit"],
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

test("undo, redo and select all go to the page first, and to the menu when the page leaves them", () =>
  withQuillory("menu-page-first", async (app) => {
    for (const event of ["menu://undo", "menu://redo", "menu://select-all"]) await app.listen(event);
    // In a text field Ctrl+A selects the field's text and reaches no menu item.
    await app.browser.execute(() => {
      const field = document.createElement("input");
      field.id = "e2e-field";
      field.style.cssText = "position:fixed;top:100px;left:100px;z-index:99999";
      document.body.append(field);
      field.focus();
    });
    await app.key("a");
    await app.key("b");
    await app.key("ctrl+a");
    await app.key("x");
    await app.browser.waitUntil(async () => (await app.browser.execute(() => document.getElementById("e2e-field").value)) === "x", {
      timeout: 5000,
      timeoutMsg: "Ctrl+A did not select the field's text",
    });
    assert.deepEqual(await app.events("menu://select-all"), []);

    // A key the page leaves alone comes back to the menu, once.
    await app.browser.execute(() => {
      document.getElementById("e2e-field").remove();
      window.__stopKeys = (event) => event.stopImmediatePropagation();
      window.addEventListener("keydown", window.__stopKeys, true);
      document.activeElement?.blur();
    });
    await app.key("ctrl+z");
    await app.key("ctrl+shift+z");
    assert.deepEqual(await app.waitForEvent("menu://undo"), [{ event: "menu://undo", payload: null }]);
    assert.deepEqual(await app.waitForEvent("menu://redo"), [{ event: "menu://redo", payload: null }]);

    // A key the page handles (and cancels) does not act a second time through the menu.
    await app.browser.execute(() => {
      window.removeEventListener("keydown", window.__stopKeys, true);
      window.__handled = 0;
      window.addEventListener("keydown", (event) => {
        if (event.key === "z") {
          event.preventDefault();
          window.__handled += 1;
        }
      });
    });
    await app.key("ctrl+z");
    await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__handled)) === 1, {
      timeout: 5000,
      timeoutMsg: "the page did not get Ctrl+Z",
    });
    await new Promise((resolve) => setTimeout(resolve, 400));
    assert.equal((await app.events("menu://undo")).length, 1);
  }));

