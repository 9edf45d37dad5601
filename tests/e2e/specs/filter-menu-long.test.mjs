// The search box's filter menu on a board of many file types: it stays inside the window and its
// last entry, "Clear Filters", can still be reached and chosen.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { openProjectWithCards } from "../lib/boardActions.mjs";
import { withQuillory } from "../lib/quillory.mjs";

const EXTENSIONS = "pdf docx doc txt md png jpg jpeg svg gif eml msg xlsx xls csv pptx zip rtf html json xml odt ods mp3 mp4";

async function openFilterMenu(app) {
  await (await app.browser.$("[aria-label='Filter options']")).click();
  const menu = await app.browser.$("[role=menu]");
  await menu.waitForDisplayed({ timeout: 5000 });
}

const filtering = (app) =>
  app.browser.execute(() => document.querySelector("[aria-label='Filter options']").dataset.filtering ?? null);

test("a filter menu of 25 file types scrolls inside the window and Clear Filters still works", () =>
  withQuillory("filter-menu-long", async (app) => {
    await openProjectWithCards(app, EXTENSIONS.split(" ").map((extension, i) => `f${i}.${extension}`));

    await openFilterMenu(app);
    await (await app.browser.$("//*[@role='menuitemcheckbox'][normalize-space()='PDF']")).click();
    await app.browser.waitUntil(async () => (await filtering(app)) === "true", {
      timeout: 5000,
      timeoutMsg: "unticking PDF did not set a filter",
    });

    await openFilterMenu(app);
    const fit = await app.browser.execute(() => {
      const menu = document.querySelector("[role=menu]").getBoundingClientRect();
      return { top: menu.top >= 0, bottom: menu.bottom <= window.innerHeight };
    });
    assert.deepEqual(fit, { top: true, bottom: true }, "the menu lies inside the window");
    const clear = await app.browser.$("//*[@role='menuitem'][normalize-space()='Clear Filters']");
    await clear.scrollIntoView();
    await clear.click();
    await app.browser.waitUntil(async () => (await filtering(app)) === null, {
      timeout: 5000,
      timeoutMsg: "Clear Filters did not clear the filter",
    });
  }));
