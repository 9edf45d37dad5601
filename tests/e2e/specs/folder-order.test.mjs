// A real folder's entries come out in name order, whatever order the file system keeps them in:
// the tree lays siblings out left to right in that order, and a timeline of files with one date
// chains them in that order too.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, utimes, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { withQuillory } from "../lib/quillory.mjs";

function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// Twelve names of mixed case; "cherry" and "Foxtrot" are folders. Case folding first, then bytes:
// "README" before "readme", the accented and Greek names after the ASCII ones.
const names = ["Zulu.txt", "readme", "apple.txt", "ωmega.txt", "Foxtrot", "README", "Banana.txt", "cherry",
  "Émile.txt", "echo.md", "golf.TXT", "Delta"];
const nameOrder = ["apple.txt", "Banana.txt", "cherry", "Delta", "echo.md", "Foxtrot", "golf.TXT", "README", "readme",
  "Zulu.txt", "Émile.txt", "ωmega.txt"];

async function clickButton(app, text) {
  const button = await app.browser.$(`button=${text}`);
  await button.waitForClickable();
  await button.click();
}

// The names of the cards of one kind of view, left to right (tree) or along the chain (timeline).
async function namesAlong(app, projectId, tagPrefix, folder) {
  let names = [];
  await app.browser.waitUntil(
    async () => {
      const nodes = ok(await app.call("list_nodes", { projectId })).filter((node) => node.generatedTag?.startsWith(tagPrefix));
      names = nodes.sort((a, b) => a.posX - b.posX).map((node) => path.relative(folder, node.filePath));
      return names.length === nameOrder.length;
    },
    { timeout: 10000, timeoutMsg: `no ${tagPrefix} cards for every name` },
  );
  return names;
}

test("tree and timeline list a folder's entries in name order", async () => {
  const folder = await mkdtemp(path.join(tmpdir(), "quillory-e2e-order-"));
  try {
    const sameTime = new Date("2024-03-01T12:00:00Z");
    for (const name of names) {
      const entry = path.join(folder, name);
      if (name === "cherry" || name === "Foxtrot") await mkdir(entry);
      else await writeFile(entry, name);
      await utimes(entry, sameTime, sameTime);
    }

    await withQuillory("folder-order", async (app) => {
      const project = ok(await app.call("create_project", { payload: { name: "Order", description: null } }));
      const [card] = ok(
        await app.call("add_nodes", { payload: { projectId: project.id, nodes: [{ path: folder, posX: 0, posY: 0, displayName: null }] } }),
      );
      await app.browser.refresh();
      await app.browser.waitUntil(() => app.browser.execute(() => (window.__quilloryBoard?.cards() ?? []).length === 1), {
        timeoutMsg: "the folder card did not show",
      });

      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), card.id);
      await clickButton(app, "Generate Tree");
      assert.deepEqual(await namesAlong(app, project.id, "tree://", folder), nameOrder);

      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTimelineDialog(id), card.id);
      await clickButton(app, "Generate Timeline");
      assert.deepEqual(await namesAlong(app, project.id, "timeline://", folder), nameOrder);
    });
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
