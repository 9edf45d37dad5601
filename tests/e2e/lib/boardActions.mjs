// Helpers of the key and top-bar suites: a project with cards, the board's scene hook, and a wait for
// an effect that must then stay as it is (a second run of the same action would change it again).
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// A project with one card per name, made through the commands; the page is loaded again to open it.
export async function openProjectWithCards(app, names) {
  const folder = path.join(app.dataHome, "case files");
  await mkdir(folder, { recursive: true });
  const project = ok(await app.call("create_project", { payload: { name: "Keys case", description: null } }));
  const cards = [];
  for (const [i, name] of names.entries()) {
    const file = path.join(folder, name);
    await writeFile(file, "x");
    cards.push({ path: file, posX: i * 300, posY: 0, displayName: null });
  }
  const nodes = cards.length ? ok(await app.call("add_nodes", { payload: { projectId: project.id, nodes: cards } })) : [];
  await app.browser.refresh();
  await app.browser.waitUntil(
    () => app.browser.execute((n) => window.__quilloryBoard?.cards().length === n, names.length),
    { timeout: 10000, timeoutMsg: "the board did not show the cards" },
  );
  return { project, nodes };
}

export const hook = (app, method, ...args) =>
  app.browser.execute((method, args) => window.__quilloryBoard[method](...args), method, args);

// Waits until `read` answers `expected`, then checks that it stays so for a moment (a second run of
// the same action would change it again).
export async function expectSettled(app, read, expected, what) {
  let last;
  await app.browser
    .waitUntil(async () => isDeepStrictEqual((last = await read()), expected), { timeout: 8000 })
    .catch(() => {
      throw new Error(`${what}: expected ${JSON.stringify(expected)}, last ${JSON.stringify(last)}`);
    });
  await sleep(600);
  assert.deepEqual(await read(), expected, `${what} changed again`);
}

