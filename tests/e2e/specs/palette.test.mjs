// GTK's own widgets follow the page's palette: the menu bar turns dark with the dark theme and light
// again with the light one. Following the system afterwards still reads the system's (light) scheme,
// not the dark variant the program showed.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { windowGeometry, withQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);

// The brightness (0-255, mean of the three channels) of a blank spot of the menu bar, right of its items.
async function menuBarBrightness(app) {
  const window = await windowGeometry(app.window);
  const { stdout } = await run("import", ["-window", "root", "-crop", `1x1+${window.x + window.width - 20}+${window.y + 4}`, "-depth", "8", "txt:-"]);
  const [r, g, b] = stdout.match(/\((\d+),(\d+),(\d+)/).slice(1).map(Number);
  return (r + g + b) / 3;
}

async function chooseTheme(app, name) {
  const preferences = await app.browser.$("//button[contains(., 'Preferences')]");
  await preferences.waitForClickable({ timeout: 10000 });
  await preferences.click();
  await app.browser.$("//button[@role='tab' and text()='Appearance']").click();
  await app.browser.$(`//button[contains(., '${name}')]`).click();
  await app.browser.keys("Escape");
}

async function waitForBrightness(app, predicate, what) {
  let last;
  await app.browser.waitUntil(async () => predicate((last = await menuBarBrightness(app))), {
    timeout: 5000,
    timeoutMsg: `the menu bar did not turn ${what} (brightness ${last})`,
  });
}

test("the menu bar takes the page's dark palette and leaves it again", () =>
  withQuillory("palette", async (app) => {
    const light = await menuBarBrightness(app);
    assert.ok(light > 160, `the menu bar starts light (brightness ${light})`);
    await chooseTheme(app, "Dark");
    await waitForBrightness(app, (brightness) => brightness < 100, "dark");
    await chooseTheme(app, "System");
    await waitForBrightness(app, (brightness) => brightness > 160, "light");
    assert.equal(await app.browser.execute(() => document.documentElement.classList.contains("dark")), false);
    await chooseTheme(app, "Dark");
    await waitForBrightness(app, (brightness) => brightness < 100, "dark");
    await chooseTheme(app, "Light");
    await waitForBrightness(app, (brightness) => brightness > 160, "light");
  }));
