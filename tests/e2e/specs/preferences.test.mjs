// The Preferences dialog in the real program: opened from the status bar, a toggle and the sensitive
// terms stored through the native side, the theme, and the reset.
import assert from "node:assert/strict";
import { test } from "node:test";
import { withQuillory } from "../lib/quillory.mjs";

const DEFAULT_TERMS = "privileged,confidential,draft,attorney,counsel,legal,work product,internal,do not distribute";

const stored = async (app, key) => {
  const answer = await app.call("get_app_preference", { key });
  assert.ok(answer.ok, `get_app_preference ${key}: ${answer.error}`);
  return answer.value;
};

async function waitForStored(app, key, value, message) {
  await app.browser.waitUntil(async () => (await stored(app, key)) === value, {
    timeout: 5000,
    timeoutMsg: `${message}: ${key} stayed ${JSON.stringify(await stored(app, key))}`,
  });
}

const text = (app, selector) =>
  app.browser.execute((s) => document.querySelector(s)?.textContent ?? null, selector);

async function openPreferences(app) {
  const button = await app.browser.$("//button[contains(., 'Preferences')]");
  await button.waitForClickable({ timeout: 10000 });
  await button.click();
  await app.browser.$("//h2[text()='Preferences']").waitForDisplayed({ timeout: 5000 });
}

const tab = (app, name) => app.browser.$(`//button[@role='tab' and text()='${name}']`).click();

const chips = (app) =>
  app.browser.execute(() => [...document.querySelectorAll("[data-term-chip]")].map((chip) => chip.textContent));

async function enterTerms(app, entry) {
  const area = await app.browser.$("textarea[placeholder='Add term and press Enter...']");
  await area.click();
  await area.addValue(entry);
  await app.browser.keys("Enter");
}

test("a toggle, the theme and the sensitive terms are stored; reset brings the defaults back", () =>
  withQuillory("preferences", async (app) => {
    await openPreferences(app);
    assert.equal(await stored(app, "snap_default"), null);

    await app.browser.$("//label[contains(., 'Snap to grid by default')]").click();
    await waitForStored(app, "snap_default", "true", "the snap toggle");

    await tab(app, "Appearance");
    await app.browser.$("//button[contains(., 'Dark')]").click();
    await waitForStored(app, "theme", "dark", "the dark tile");
    assert.equal(await app.browser.execute(() => document.documentElement.classList.contains("dark")), true);

    // Two changes within a second store only the second list, a second after it.
    await tab(app, "Privilege Shield");
    await enterTerms(app, "Attorney, work-product, §12");
    const entered = Date.now();
    assert.deepEqual(await chips(app), [...DEFAULT_TERMS.split(","), "work-product"]);
    assert.equal(await text(app, "[data-terms-status]"), "Saving...");
    await enterTerms(app, "memo");
    if (Date.now() - entered < 900) assert.equal(await stored(app, "privilege_terms"), null, "nothing stored within the second");
    await app.browser.waitUntil(async () => (await text(app, "[data-terms-status]")) === "Saved", {
      timeout: 5000,
      timeoutMsg: "the status line did not read Saved",
    });
    assert.equal(await stored(app, "privilege_terms"), `${DEFAULT_TERMS},work-product,memo`);

    // A chip removed just before the dialog closes is stored all the same.
    await app.browser.$("button[aria-label='Remove memo']").click();
    await app.browser.keys("Escape");
    await waitForStored(app, "privilege_terms", `${DEFAULT_TERMS},work-product`, "the change made before closing");

    await openPreferences(app);
    assert.deepEqual(await chips(app), [...DEFAULT_TERMS.split(","), "work-product"]);
    await tab(app, "General");
    await app.browser.$("//button[text()='Reset all preferences']").click();
    await app.browser.$("//button[text()='Reset']").click();
    await waitForStored(app, "theme", "light", "the reset");
    assert.equal(await stored(app, "privilege_terms"), DEFAULT_TERMS);
    assert.equal(await stored(app, "snap_default"), "false");
    assert.equal(await app.browser.execute(() => document.documentElement.classList.contains("dark")), false);
    await tab(app, "Privilege Shield");
    assert.deepEqual(await chips(app), DEFAULT_TERMS.split(","));
  }));
