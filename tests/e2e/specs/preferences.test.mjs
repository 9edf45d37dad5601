// The Preferences dialog in the real program: opened from the status bar, a toggle and the sensitive
// terms stored through the native side, the theme, and the reset.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { withQuillory } from "../lib/quillory.mjs";
import { recordTexts } from "../lib/textRecorder.mjs";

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

    // Each change restarts a one-second wait for the save: two changes within a second store only
    // the second list, a second after it. The page records its status line and chips with its own
    // times, so whether the changes came within the second is the page's account, not the test's.
    await tab(app, "Privilege Shield");
    const status = await recordTexts(app, "[data-terms-status]");
    const chipList = await recordTexts(app, "[data-term-chip]");
    await enterTerms(app, "Attorney, work-product, §12");
    assert.deepEqual(await chips(app), [...DEFAULT_TERMS.split(","), "work-product"]);
    await enterTerms(app, "memo");
    const saved = await status.waitFor((t) => t === "Saved", "the status line reads Saved");
    assert.equal(await stored(app, "privilege_terms"), `${DEFAULT_TERMS},work-product,memo`);
    const shownAt = async (list) => (await chipList.changes()).find((change) => change.text === list.join("|")).at;
    const first = await shownAt([...DEFAULT_TERMS.split(","), "work-product"]);
    const second = await shownAt([...DEFAULT_TERMS.split(","), "work-product", "memo"]);
    assert.deepEqual(saved.slice(0, 2).map((change) => change.text), ["", "Saving..."], JSON.stringify(saved));
    // The times are those of the chips' drawing, a little after each change: a margin of 100 ms.
    assert.ok(saved.at(-1).at - second >= 900, `saved ${saved.at(-1).at - second} ms after the second change`);
    if (second - first < 900) {
      assert.deepEqual(saved.map((change) => change.text), ["", "Saving...", "Saved"], "nothing stored within the second");
    }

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
