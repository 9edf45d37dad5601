// The scripts the host adds to every page: alert and confirm as native dialogs, external links
// handed to the system.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { withQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);

// The dialog window the program opened over its main window.
async function dialogWindow(app) {
  for (let attempt = 0; attempt < 50; ++attempt) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Quillory$"]).catch(() => ({ stdout: "" }));
    const dialog = stdout.trim().split("\n").find((id) => id && id !== app.window);
    if (dialog) return dialog;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("no dialog appeared");
}

async function pressInWindow(id, key) {
  await run("xdotool", ["windowfocus", "--sync", id]);
  await run("xdotool", ["key", key]);
}

test("alert returns at once and confirm yields a promise of the answer", () =>
  withQuillory("alert-confirm", async (app) => {
    const alerted = await app.browser.execute(() => {
      const answer = window.alert("Saved");
      return answer === undefined;
    });
    assert.equal(alerted, true);
    await pressInWindow(await dialogWindow(app), "Return");

    const pending = await app.browser.execute(() => {
      const answer = window.confirm("Remove 2 nodes?");
      window.__confirmAnswer = "waiting";
      answer.then((value) => (window.__confirmAnswer = value));
      return answer instanceof Promise;
    });
    assert.equal(pending, true);
    await pressInWindow(await dialogWindow(app), "Escape");
    await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__confirmAnswer)) === false, {
      timeout: 5000,
      timeoutMsg: "confirm did not settle with false",
    });
  }));

// A handler for https links that records the address it is given.
async function recordingBrowser() {
  const folder = await mkdtemp(path.join(tmpdir(), "quillory-e2e-links-"));
  const record = path.join(folder, "opened.txt");
  await mkdir(path.join(folder, "applications"));
  await mkdir(path.join(folder, "config"));
  await writeFile(
    path.join(folder, "applications/record-url.desktop"),
    `[Desktop Entry]\nType=Application\nName=Record\nExec=sh -c 'echo "$1" >> ${record}' sh %u\nMimeType=x-scheme-handler/https;\n`,
  );
  await writeFile(path.join(folder, "config/mimeapps.list"), "[Default Applications]\nx-scheme-handler/https=record-url.desktop\n");
  return {
    record,
    env: { XDG_DATA_DIRS: `${folder}:/usr/share`, XDG_CONFIG_HOME: path.join(folder, "config") },
    remove: () => rm(folder, { recursive: true, force: true }),
  };
}

test("an external link for a new window opens outside and the page stays", async () => {
  const handler = await recordingBrowser();
  try {
    await withQuillory(
      "external-link",
      async (app) => {
        const before = await app.browser.getUrl();
        await app.browser.execute(() => {
          const link = document.createElement("a");
          link.id = "e2e-link";
          link.href = "https://example.com/case?id=7";
          link.target = "_blank";
          link.textContent = "external";
          link.style.cssText = "position:fixed;top:200px;left:200px;z-index:99999;font-size:30px";
          document.body.append(link);
        });
        await app.browser.$("#e2e-link").click();
        let opened = "";
        await app.browser.waitUntil(
          async () => {
            opened = await readFile(handler.record, "utf8").catch(() => "");
            return opened.length > 0;
          },
          { timeout: 5000, timeoutMsg: "the link was not handed to the system" },
        );
        assert.equal(opened.trim(), "https://example.com/case?id=7");
        assert.equal(await app.browser.getUrl(), before);
      },
      { env: handler.env },
    );
  } finally {
    await handler.remove();
  }
});
