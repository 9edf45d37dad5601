// An export put together in the host's files from the page, piece by piece, and saved where the user
// picked in the save dialog: the file read back holds exactly the bytes sent, in the order sent.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, readdir, readFile, readlink, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { acceptSaveDialog } from "../lib/nativeDialogs.mjs";
import { withQuillory } from "../lib/quillory.mjs";

// The answer of a script run in the page that settles `done` with { ok, value } or { ok, failure }.
function answered(answer) {
  assert.equal(answer.ok, true, answer.failure);
  return answer.value;
}

test("the page assembles an export in pieces and it is saved whole at the picked path", () =>
  withQuillory("export-file", async (app) => {
    const folder = path.join(app.dataHome, "exports");
    await mkdir(folder);
    const target = path.join(folder, "Board.png");
    // Pieces whose sizes are no multiple of three: a large one first, which keeps its file busy while
    // a burst of small ones arrives behind it.
    const sizes = [6291457, 1048577, 2, 65537, ...Array.from({ length: 120 }, (_, i) => 3 * i + 1 + (i % 2))];
    const pieces = sizes.map((size) => randomBytes(size));
    const whole = Buffer.concat(pieces);

    assert.deepEqual(await app.call("plugin:export_file|save", { id: 1, path: target }), {
      ok: false,
      error: `Access to ${target} is not allowed`,
    });
    // Granted the way the user grants it: picked in the save dialog.
    assert.equal(await acceptSaveDialog(app, { title: "Export board", defaultPath: target }), target);
    await app.browser.setTimeout({ script: 300000 });

    const first = answered(
      await app.browser.executeAsync(
        (pieces, target, done) => {
          const invoke = window.quillory.invoke;
          (async () => {
            const from = await invoke("plugin:export_file|open", {});
            // Sent without waiting: the host keeps their order.
            const sizes = await Promise.all(pieces.map((base64) => invoke("plugin:export_file|append", { id: from, base64 })));
            const copy = await invoke("plugin:export_file|open", {});
            const copied = await invoke("plugin:export_file|append_file", { id: copy, from });
            const selfAppend = await invoke("plugin:export_file|append_file", { id: copy, from: copy }).catch(String);
            const badBase64 = await invoke("plugin:export_file|append", { id: copy, base64: "Zm9v=" }).catch(String);
            await invoke("plugin:export_file|save", { id: copy, path: target });
            return { from, copy, sizes, copied, selfAppend, badBase64 };
          })().then((value) => done({ ok: true, value }), (failure) => done({ ok: false, failure: String(failure) }));
        },
        pieces.map((piece) => piece.toString("base64")),
        target,
      ),
    );
    let total = 0;
    assert.deepEqual(first.sizes, pieces.map((piece) => (total += piece.length)));
    assert.equal(first.copied, whole.length);
    assert.equal(first.selfAppend, "An export file cannot be appended to itself");
    assert.equal(first.badBase64, "The data to append is not standard Base64");
    assert.ok((await readFile(target)).equals(whole), "the saved file holds the pieces in order");

    // The Base64 text of the same bytes replaces that file; the save sent right after the append
    // waits for it.
    const second = answered(
      await app.browser.executeAsync(
        (from, target, done) => {
          const invoke = window.quillory.invoke;
          (async () => {
            const text = await invoke("plugin:export_file|open", {});
            const [size] = await Promise.all([
              invoke("plugin:export_file|append_file", { id: text, from, encoding: "base64" }),
              invoke("plugin:export_file|save", { id: text, path: target }),
            ]);
            return { text, size };
          })().then((value) => done({ ok: true, value }), (failure) => done({ ok: false, failure: String(failure) }));
        },
        first.from,
        target,
      ),
    );
    assert.equal(second.size, whole.toString("base64").length);
    assert.equal(await readFile(target, "latin1"), whole.toString("base64"));
    assert.deepEqual(await readdir(folder), ["Board.png"]);

    for (const id of [first.from, first.copy, second.text]) {
      assert.deepEqual(await app.call("plugin:export_file|discard", { id }), { ok: true, value: null });
    }
    assert.deepEqual(await app.call("plugin:export_file|append", { id: first.copy, base64: "" }), {
      ok: false,
      error: `No export file ${first.copy}`,
    });
  }));

// The export files the program holds open in `folder`: its descriptors of files there with no name left.
async function heldExportFiles(app, folder) {
  const [program] = spawnSync("pgrep", ["-P", String(app.driver.pid)], { encoding: "utf8" }).stdout.trim().split("\n");
  assert.ok(program, "no program process");
  const descriptors = await readdir(`/proc/${program}/fd`);
  const targets = await Promise.all(descriptors.map((fd) => readlink(`/proc/${program}/fd/${fd}`).catch(() => "")));
  return targets.filter((target) => target.startsWith(`${folder}/`) && target.endsWith(" (deleted)")).length;
}

test("a reloaded page starts with none of the export files the page before it left open", async () => {
  const temp = await mkdtemp(path.join(tmpdir(), "quillory-e2e-tmp-"));
  try {
    await withQuillory(
      "export-file-reload",
      async (app) => {
        await app.browser.setTimeout({ script: 120000 });
        // The page before fills every place, with bytes in each, and is reloaded without discarding any.
        const left = answered(
          await app.browser.executeAsync((done) => {
            const invoke = window.quillory.invoke;
            (async () => {
              const ids = [];
              for (let i = 0; i < 16; i += 1) {
                const id = await invoke("plugin:export_file|open", {});
                await invoke("plugin:export_file|append", { id, base64: btoa("x".repeat(3000 * (i + 1))) });
                ids.push(id);
              }
              const refused = await invoke("plugin:export_file|open", {}).catch(String);
              return { ids, refused };
            })().then((value) => done({ ok: true, value }), (failure) => done({ ok: false, failure: String(failure) }));
          }),
        );
        assert.equal(left.refused, "Too many export files are open");
        assert.equal(await heldExportFiles(app, temp), 16);

        await app.browser.refresh();
        await app.browser.waitUntil(
          () => app.browser.execute(() => document.readyState === "complete" && typeof window.quillory === "object"),
          { timeout: 30000, timeoutMsg: "the page did not load again" },
        );
        // Their bytes are let go of, not only their places.
        await app.browser.waitUntil(async () => (await heldExportFiles(app, temp)) === 0, {
          timeout: 30000,
          timeoutMsg: "the program still holds the files of the page before",
        });

        const fresh = answered(
          await app.browser.executeAsync((left, done) => {
            const invoke = window.quillory.invoke;
            (async () => {
              const stale = await Promise.all(left.map((id) => invoke("plugin:export_file|append", { id, base64: "Zm9v" }).catch(String)));
              const ids = [];
              for (let i = 0; i < 16; i += 1) {
                const id = await invoke("plugin:export_file|open", {});
                ids.push({ id, size: await invoke("plugin:export_file|append", { id, base64: "Zm9vYmFy" }) });
              }
              const refused = await invoke("plugin:export_file|open", {}).catch(String);
              await invoke("plugin:export_file|discard", { id: ids[0].id });
              const again = await invoke("plugin:export_file|open", {});
              return { stale, ids, refused, again };
            })().then((value) => done({ ok: true, value }), (failure) => done({ ok: false, failure: String(failure) }));
          }, left.ids),
        );
        assert.deepEqual(fresh.stale, left.ids.map((id) => `No export file ${id}`));
        assert.equal(fresh.ids.length, 16);
        for (const { id, size } of fresh.ids) {
          assert.ok(!left.ids.includes(id), `number ${id} was given again`);
          assert.equal(size, 6);
        }
        assert.equal(fresh.refused, "Too many export files are open");
        assert.equal(typeof fresh.again, "number");
        assert.equal(await heldExportFiles(app, temp), 16);
      },
      { env: { TMPDIR: temp } },
    );
  } finally {
    await rm(temp, { recursive: true, force: true });
  }
});
