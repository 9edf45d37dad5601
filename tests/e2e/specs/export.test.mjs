// Board images and the PDF report, exported from the real window through the real save dialog:
// the keys open the export dialog, "Export" renders the board, Return accepts the suggested path
// in the Download folder (a folder of the test's own, named in XDG_CONFIG_HOME/user-dirs.dirs).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readFile, readdir, rename, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { clickAt, screenOfBoard } from "../lib/boardControls.mjs";
import { nextAlert, recordAlerts } from "../lib/nativeDialogs.mjs";
import { pngRegionColour, pngRegionRange } from "../lib/pngRegion.mjs";
import { withQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
// Long work is waited for as long as it shows progress: a wait fails once what the window shows of
// it (the busy overlay's step and percentage, the board's cards) has not changed for this long.
const STALLED_MS = 60_000;
// The limit of a test that exports a board of thousands of cards several times.
const LARGE_EXPORTS_LIMIT_MS = 30 * 60_000;

function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// A configuration folder whose user-dirs.dirs names a fresh Download folder.
async function downloadFolder() {
  const config = await mkdtemp(path.join(tmpdir(), "quillory-e2e-config-"));
  const downloads = path.join(config, "Downloads");
  await mkdir(downloads);
  await writeFile(path.join(config, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  return {
    downloads,
    env: { XDG_CONFIG_HOME: config },
    remove: () => rm(config, { recursive: true, force: true }),
  };
}

async function withExports(name, body) {
  const folder = await downloadFolder();
  try {
    await withQuillory(name, (app) => body(app, folder.downloads), { env: folder.env });
  } finally {
    await folder.remove();
  }
}

// A project made through the commands with files of its own, then the page loaded again so the root opens it.
async function openProject(app, name, cards = []) {
  const project = ok(await app.call("create_project", { payload: { name, description: "Matters of the case" } }));
  const folder = path.join(app.dataHome, "files");
  await mkdir(folder, { recursive: true });
  const inputs = [];
  for (const card of cards) {
    const file = path.join(folder, card.file);
    await writeFile(file, "x");
    inputs.push({ path: file, posX: card.x, posY: card.y, displayName: card.name ?? null });
  }
  const nodes = inputs.length ? ok(await app.call("add_nodes", { payload: { projectId: project.id, nodes: inputs } })) : [];
  await app.browser.refresh();
  const shown = () => app.browser.execute(() => window.__quilloryBoard?.cards().length ?? null);
  await whileProgressing(async () => (await shown()) === cards.length, shown, "the board showing the project's cards");
  return { project, nodes };
}

// Waits until `done()` holds, failing once `progress()` has answered the same for STALLED_MS.
async function whileProgressing(done, progress, what) {
  let last;
  let changed = Date.now();
  while (!(await done())) {
    const now = JSON.stringify(await progress());
    if (now !== last) [last, changed] = [now, Date.now()];
    else assert.ok(Date.now() - changed < STALLED_MS, `${what}: nothing changed for ${STALLED_MS / 1000} s, still ${now}`);
    await sleep(250);
  }
}

// The busy overlay's text and progress bar as they are now; null when it is not shown.
const overlayShown = (app) =>
  app.browser.execute(() => {
    const overlay = document.querySelector("[aria-busy=true]");
    return overlay && [overlay.textContent, overlay.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow")];
  });

// The newest visible window titled `pattern` on the X display, or null.
async function windowNamed(pattern) {
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", pattern]).catch(() => ({ stdout: "" }));
  return stdout.trim().split("\n").filter(Boolean).at(-1) ?? null;
}


const dialogTitle = (app) =>
  app.browser.execute(() => document.querySelector("[role=dialog] h2")?.textContent ?? null);
const busy = (app) => app.browser.execute(() => document.querySelector("[aria-busy=true]") !== null);

// In the page, from now on: every change of the busy overlay's step and percentage, and every frame
// the window paints.
function recordProgress(app) {
  return app.browser.execute(() => {
    // What the busy overlay shows: its progress bar's value and the page it names.
    window.__overlayProgress = () => {
      const overlay = document.querySelector("[aria-busy=true]");
      const bar = overlay?.querySelector("[role=progressbar]");
      const text = overlay?.textContent ?? "";
      const page = /Page ([\d,]+) of ([\d,]+)/.exec(text);
      const step = ["Laying out cards", "Preparing the board image", "Page", "Writing the file"].find((words) => text.includes(words));
      return {
        busy: overlay !== null,
        percent: bar ? Number(bar.getAttribute("aria-valuenow")) : null,
        step: step ?? null,
        page: page ? [Number(page[1].replace(/,/g, "")), Number(page[2].replace(/,/g, ""))] : null,
      };
    };
    window.__progress = [];
    window.__overlayClosed = [];
    window.__frames = [];
    window.__progressObserver?.disconnect();
    let busy = false;
    window.__progressObserver = new MutationObserver(() => {
      const now = window.__overlayProgress();
      const last = window.__progress.at(-1);
      if (now.busy && now.percent !== null && JSON.stringify(now) !== JSON.stringify(last?.now)) {
        window.__progress.push({ at: performance.now(), now });
      }
      if (busy && !now.busy) window.__overlayClosed.push(performance.now());
      busy = now.busy;
    });
    window.__progressObserver.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    if (window.__framesRecorded) return;
    window.__framesRecorded = true;
    const frame = (at) => {
      window.__frames.push(at);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}

// The overlay's changes recorded since recordProgress, asserting that the board image's drawing
// showed its step with a percentage that never went back, and that the window painted while it
// showed that step. How many steps a machine shows depends on its speed; that it shows the step
// and paints it does not.
async function assertPaintedWhileDrawing(app) {
  const { changes, closed, frames } = await app.browser.execute(() => ({
    changes: window.__progress,
    closed: window.__overlayClosed,
    frames: window.__frames,
  }));
  const drawing = changes.filter((change) => change.now.step === "Preparing the board image");
  assert.ok(drawing.length >= 1, `the image's progress: ${JSON.stringify(changes)}`);
  const percents = drawing.map((change) => change.now.percent);
  assert.deepEqual(percents, [...percents].sort((a, b) => a - b), "the bar never goes back");
  const first = drawing[0].at;
  const shownUntil = changes.find((change) => change.at > drawing.at(-1).at)?.at ?? closed.find((at) => at > first);
  assert.ok(shownUntil !== undefined, `the drawing step gave way: ${JSON.stringify({ changes, closed })}`);
  assert.ok(frames.some((at) => at > first && at < shownUntil), `frames while the image's step showed: ${JSON.stringify({ first, shownUntil })}`);
  return changes;
}

// Chooses `item` in the top bar's `menu`.
async function fromTopBar(app, menu, item) {
  await (await app.browser.$(`//button[normalize-space()="${menu}"]`)).click();
  await (await app.browser.$("[role=menu]")).waitForDisplayed({ timeout: 5000 });
  await (await app.browser.$(`//*[starts-with(@role,"menuitem")][starts-with(normalize-space(),"${item}")]`)).click();
}

// Opens the export dialog with `keys` (or a top bar menu item, as [menu, item]), unticks the rows
// named in `untick`, presses "Export" and answers the save dialog with `answer` ("Return" saves,
// "Escape" cancels).
async function startExport(app, keys, expectedTitle, answer = "Return", untick = []) {
  if (Array.isArray(keys)) await fromTopBar(app, ...keys);
  else await app.key(keys);
  await app.browser.waitUntil(async () => (await dialogTitle(app)) === expectedTitle, {
    timeout: 5000,
    timeoutMsg: `no dialog titled ${expectedTitle}`,
  });
  for (const label of untick) {
    const row = await app.browser.$(`//label[normalize-space(.)="${label}"]`);
    await row.click();
  }
  await (await app.browser.$("//button[normalize-space(.)='Export']")).click();
  // The board image is drawn before the save dialog opens: on a large board that takes a while.
  let save = null;
  await whileProgressing(async () => (save = await windowNamed("^Save File$")) !== null, () => overlayShown(app), "the save dialog");
  await run("xdotool", ["windowfocus", "--sync", save]);
  await sleep(200);
  await run("xdotool", ["key", answer]);
}

async function waitForExportEnd(app) {
  await whileProgressing(async () => !(await busy(app)) && (await dialogTitle(app)) === null, () => overlayShown(app), "the export");
}

// startExport, then waits for the end.
async function exportWith(app, keys, expectedTitle, answer = "Return", untick = []) {
  await startExport(app, keys, expectedTitle, answer, untick);
  await waitForExportEnd(app);
}

function pngSize(bytes) {
  assert.deepEqual(bytes.subarray(0, 8), PNG_SIGNATURE, "PNG signature");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// The smallest and largest value of each channel (0..255), read by ImageMagick.
async function channelRange(file) {
  const { stdout } = await run("convert", [file, "-alpha", "off", "-separate", "-format", "%[min] %[max] %[fx:QuantumRange]\n", "info:"]);
  return stdout
    .trim()
    .split("\n")
    .map((line) => line.split(" ").map(Number))
    .map(([min, max, range]) => ({ min: Math.round((min / range) * 255), max: Math.round((max / range) * 255) }));
}

// The empty board's background runs from #ffffff to #f1f5f9 (light) or #1f2937 to #1a2332 (dark);
// grid lines (#cbd5e1 or #374151 at 60 %) would leave that range.
async function assertOnlyBackground(app, file, ranges = channelRange(file)) {
  const dark = await app.browser.execute(() => document.documentElement.classList.contains("dark"));
  const [red, green, blue] = await ranges;
  const range = dark
    ? [[0x1a, 0x1f], [0x23, 0x29], [0x32, 0x37]]
    : [[0xf1, 0xff], [0xf5, 0xff], [0xf9, 0xff]];
  [red, green, blue].forEach((channel, index) => {
    assert.ok(channel.min >= range[index][0] - 1 && channel.max <= range[index][1] + 1, `channel ${index}: ${JSON.stringify(channel)}`);
  });
}

async function pdfInfo(file) {
  const { stdout } = await run("pdfinfo", [file]);
  const pages = Number(stdout.match(/^Pages:\s+(\d+)/m)[1]);
  const [, width, height] = stdout.match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m);
  return { pages, width: Number(width), height: Number(height) };
}

// The names of the fonts a PDF embeds, as pdffonts lists them (without a subset's prefix).
async function embeddedFonts(file) {
  const { stdout } = await run("pdffonts", [file]);
  return stdout
    .trim()
    .split("\n")
    .slice(2)
    .map((line) => line.split(/\s+/))
    .filter((columns) => columns.at(-5) === "yes")
    .map((columns) => columns[0].replace(/^[A-Z]{6}\+/, ""))
    .sort();
}

test("an empty board exports as a 520 x 280 PNG, a 320 x 200 SVG and a 568 x 328 point PDF, without the grid", () =>
  withExports("export-empty-board", async (app, downloads) => {
    await openProject(app, "Empty case");
    assert.equal(await app.browser.execute(() => window.__quilloryBoard.view().gridVisible), true);

    await exportWith(app, "ctrl+shift+n", "Export as PNG");
    const png = await readFile(path.join(downloads, "Empty case.png"));
    assert.deepEqual(pngSize(png), { width: 520, height: 280 });
    await assertOnlyBackground(app, path.join(downloads, "Empty case.png"));

    await exportWith(app, ["File", "SVG"], "Export as SVG");
    const svg = await readFile(path.join(downloads, "Empty case.svg"), "utf8");
    assert.match(svg, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="320" height="200" viewBox="0 0 320 200">/);
    const href = svg.match(/<image href="data:image\/png;base64,([^"]+)" width="320" height="200"\/>/);
    assert.ok(href, svg.slice(0, 300));
    assert.deepEqual(pngSize(Buffer.from(href[1], "base64")), { width: 320, height: 200 });

    await exportWith(app, "ctrl+shift+p", "Export as PDF");
    const pdfFile = path.join(downloads, "Empty case.pdf");
    assert.equal((await readFile(pdfFile)).subarray(0, 5).toString(), "%PDF-");
    assert.deepEqual(await pdfInfo(pdfFile), { pages: 1, width: 568, height: 328 });
    const { stdout: pdfImages } = await run("pdfimages", ["-list", pdfFile]);
    assert.match(pdfImages, /^\s+1\s+0\s+image\s+520\s+280\s+rgb\s/m);
    // The PDF holds the same pixels as the PNG export.
    const extracted = path.join(app.dataHome, "extracted");
    await run("pdfimages", ["-png", pdfFile, extracted]);
    const { stderr: differing } = await run("compare", ["-metric", "AE", `${extracted}-000.png`, path.join(downloads, "Empty case.png"), "null:"]);
    assert.equal(differing.trim(), "0");

    // Cancel in the export dialog renders and writes nothing.
    await fromTopBar(app, "File", "PDF Report");
    await app.browser.waitUntil(async () => (await dialogTitle(app)) === "Export PDF Report", { timeout: 5000 });
    await (await app.browser.$("//button[normalize-space(.)='Cancel']")).click();
    await app.browser.waitUntil(async () => (await dialogTitle(app)) === null, { timeout: 5000 });
    assert.equal(await busy(app), false);

    assert.deepEqual((await readdir(downloads)).sort(), ["Empty case.pdf", "Empty case.png", "Empty case.svg"]);
  }));

test("a board right of x = 1000 still starts at x = 0; a cancelled save writes nothing; a slash becomes _", () =>
  withExports("export-far-board", async (app, downloads) => {
    await openProject(app, "North/South", [
      { file: "memo.txt", x: 1200, y: 300, name: "Memo" },
      { file: "letter.pdf", x: 1500, y: 100 },
    ]);
    await exportWith(app, "ctrl+shift+n", "Export as PNG", "Escape");
    assert.deepEqual(await readdir(downloads), []);

    // Zoomed far out the window shows plain cards; the export still draws them in full.
    await app.browser.execute(() => window.__quilloryBoard.setView({ zoom: 0.2, pan: { x: 0, y: 0 }, gridVisible: true }));

    await exportWith(app, "ctrl+shift+n", "Export as PNG", "Return", ["Relationship labels"]);
    assert.deepEqual(await readdir(downloads), ["North_South.png"]);
    const file = path.join(downloads, "North_South.png");
    // box (0, 0) to (1700, 380): (1700 x 2 + 120) by (380 x 2 + 120)
    assert.deepEqual(pngSize(await readFile(file)), { width: 3520, height: 880 });
    // Left of the first card (x = 1200 at scale 2 plus the padding) lies empty board only.
    const left = path.join(app.dataHome, "left.png");
    await run("convert", [file, "-crop", "2400x880+0+0", "+repage", left]);
    await assertOnlyBackground(app, left);
    const cards = path.join(app.dataHome, "cards.png");
    await run("convert", [file, "-crop", "400x160+2460+660", "+repage", cards]);
    const [red] = await channelRange(cards);
    // the name's #0f172a, darker than any outline or band of a card
    assert.ok(red.min < 30, `the card's name is in the image: ${JSON.stringify(red)}`);
  }));

test("the PDF report holds its sections in order and continues a tall note on a \"Nodes (cont.)\" page", () =>
  withExports("export-report", async (app, downloads) => {
    const { project, nodes } = await openProject(app, "Report case", [
      { file: "a.txt", x: 0, y: 0, name: "Alpha" },
      { file: "b.txt", x: 300, y: 0, name: "Beta" },
      { file: "c.txt", x: 600, y: 0, name: "Gamma" },
    ]);
    const [alpha, beta, gamma] = nodes;
    const note = Array.from({ length: 40 }, (_, i) => `Observation ${i + 1}`).join("\n");
    // Cards are listed most recently changed first: Alpha, Beta, then Gamma with its tall note.
    ok(await app.call("update_node_notes_tags", { id: gamma.id, notes: note, tags: "urgent, ,privileged" }));
    for (const node of [beta, alpha]) {
      await sleep(20);
      ok(await app.call("update_node_notes_tags", { id: node.id, notes: null, tags: null }));
    }
    for (const [source, target, type] of [[alpha, beta, "Draft of"], [gamma, beta, ""]]) {
      ok(
        await app.call("create_relationship", {
          projectId: project.id, sourceId: source.id, targetId: target.id, type, bidirectional: false,
          controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
        }),
      );
    }
    await app.browser.refresh();
    await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.arrows().length === 2), {
      timeout: 10000,
    });
    const order = await app.browser.execute(() => window.__quilloryBoard.cards().map((card) => card.displayName));
    assert.deepEqual(order, ["Alpha", "Beta", "Gamma"]);

    await exportWith(app, "ctrl+alt+r", "Export PDF Report");
    const file = path.join(downloads, "Report case-report.pdf");
    assert.equal((await readFile(file)).subarray(0, 5).toString(), "%PDF-");
    const info = await pdfInfo(file);
    assert.equal(info.pages, 4);
    assert.deepEqual([info.width, info.height], [595.28, 841.89]);
    const { stdout: text } = await run("pdftotext", ["-layout", file, "-"]);
    const sections = ["Project Summary", "Report case", "Matters of the case", "Page 1", "Canvas", "Page 2", "Nodes",
      "Alpha", "Outgoing to Beta (Label: Draft of)", "Beta", "Incoming from Alpha (Label: Draft of)",
      "Incoming from Gamma (Label: none)", "Page 3", "Nodes (cont.)", "Gamma", "Observation 40", "urgent, privileged", "Page 4"];
    let at = 0;
    for (const expected of sections) {
      const found = text.indexOf(expected, at);
      assert.ok(found >= 0, `"${expected}" after position ${at} in:\n${text}`);
      at = found + expected.length;
    }
    // All of it is Western text: the standard Helvetica, no font embedded.
    assert.deepEqual(await embeddedFonts(file), []);
    // The report's image is the board's PNG at scale 2 on its own page.
    const { stdout: images } = await run("pdfimages", ["-list", file]);
    assert.match(images, /^\s+2\s+\d+\s+image\s+1720\s+280\s/m);
  }));

// The pixels of `file` within the box (x, y, width, height), per channel.
async function regionRange(app, file, [x, y, width, height]) {
  const crop = path.join(app.dataHome, `crop-${x}-${y}.png`);
  await run("convert", [file, "-crop", `${width}x${height}+${x}+${y}`, "+repage", crop]);
  return channelRange(crop);
}

test("unticked critical path scores and privilege shield leave the coloured headers without percentages and shields", () =>
  withExports("export-overlays", async (app, downloads) => {
    const { project, nodes } = await openProject(app, "Overlays", [
      { file: "privileged memo.txt", x: 0, y: 100, name: "Memo" },
      { file: "letter.txt", x: 300, y: 100, name: "Letter" },
    ]);
    ok(
      await app.call("create_relationship", {
        projectId: project.id, sourceId: nodes[0].id, targetId: nodes[1].id, type: "", bidirectional: false,
        controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
      }),
    );
    await app.browser.refresh();
    await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.arrows().length === 1), { timeout: 10000 });
    await app.key("ctrl+alt+c");
    await app.key("ctrl+alt+p");
    await app.browser.waitUntil(
      () =>
        app.browser.execute(() => {
          const cards = window.__quilloryBoard.drawnCards();
          return cards.length === 2 && cards.every((card) => card.score === "100%") && cards.some((card) => card.shield);
        }),
      { timeout: 10000, timeoutMsg: "the critical path and the shield did not show" },
    );

    // The box (0, 0) to (500, 180) at scale 2 with 60 pixels around; the first card's corner is at
    // pixel (60, 260), its header band 48 pixels high, its score right-aligned in (340..444, 272..296),
    // its shield above its top edge at the right (430..474, 218..258).
    const score = [344, 274, 96, 20];
    const shield = [434, 222, 36, 34];
    const header = [260, 264, 60, 6];
    const shown = path.join(app.dataHome, "shown.png");
    await exportWith(app, "ctrl+shift+n", "Export as PNG");
    await run("mv", [path.join(downloads, "Overlays.png"), shown]);
    const [scoreRed] = await regionRange(app, shown, score);
    assert.ok(scoreRed.min < 100, `the score's dark text: ${JSON.stringify(scoreRed)}`);
    const [, , shieldBlue] = await regionRange(app, shown, shield);
    assert.ok(shieldBlue.min < 60, `the shield's brown: ${JSON.stringify(shieldBlue)}`);

    await exportWith(app, "ctrl+shift+n", "Export as PNG", "Return", ["Critical path scores", "Privilege shield"]);
    const hidden = path.join(downloads, "Overlays.png");
    const [hiddenScoreRed] = await regionRange(app, hidden, score);
    assert.ok(hiddenScoreRed.min > 200, `no score text on the red header: ${JSON.stringify(hiddenScoreRed)}`);
    const [, , hiddenShieldBlue] = await regionRange(app, hidden, shield);
    assert.ok(hiddenShieldBlue.min > 150, `no shield: ${JSON.stringify(hiddenShieldBlue)}`);
    const [headerRed, headerGreen] = await regionRange(app, hidden, header);
    assert.ok(headerRed.min > 200 && headerGreen.max < 100, `the header keeps the critical red: ${JSON.stringify([headerRed, headerGreen])}`);
  }));

// The image of a small board drawn in full detail, as the board drew it before its cards' shadows
// came from images blurred once: in tests/e2e/fixtures. QUILLORY_WRITE_FIXTURES=1 writes it anew.
const SMALL_BOARD_FIXTURE = path.join(import.meta.dirname, "../fixtures/small-board-export.png");

// Pixels of two images of one size that differ by more than `fuzz` (ImageMagick's absolute error count).
async function differingPixels(a, b, fuzz) {
  const result = await run("compare", ["-metric", "AE", "-fuzz", fuzz, a, b, "null:"]).catch((failure) => failure);
  return Number(String(result.stderr).trim().split(" ")[0]);
}

test("a small board in full detail exports the pixels it did before, shadows of every kind of card included", () =>
  withExports("export-small-pixels", async (app, downloads) => {
    const { project, nodes } = await openProject(app, "Small", [
      { file: "letter.txt", x: 0, y: 0, name: "Letter" },
      { file: "privileged memo.txt", x: 300, y: 40, name: "Memo" },
      { file: "photo.png", x: 40, y: 220, name: "Photo" },
      { file: "ledger.xlsx", x: 330, y: 250, name: "Ledger" },
    ]);
    for (const [source, target] of [[0, 1], [1, 3], [2, 3]]) {
      ok(
        await app.call("create_relationship", {
          projectId: project.id, sourceId: nodes[source].id, targetId: nodes[target].id, type: source === 0 ? "Sent" : "",
          bidirectional: source === 2, controlX: 0, controlY: 0, startDx: 0, startDy: 0, endDx: 0, endDy: 0,
        }),
      );
    }
    await app.browser.refresh();
    await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.arrows().length === 3), { timeout: 10000 });
    await app.key("ctrl+alt+c");
    await app.key("ctrl+alt+p");
    // One card selected (its stroke and shadow yellow), the pointer then away from the cards.
    const screenOf = await screenOfBoard(app);
    await clickAt(await screenOf({ x: 100, y: 300 }));
    await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard.drawnCards().some((card) => card.outline === "#facc15")), {
      timeout: 10000,
      timeoutMsg: "the card was not selected",
    });
    const away = await screenOf({ x: 650, y: 150 });
    await run("xdotool", ["mousemove", "--sync", String(away.x), String(away.y)]);
    await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard.drawnCards().every((card) => card.outline !== "#0ea5e9")), {
      timeout: 10000,
      timeoutMsg: "a card stayed hovered",
    });

    await exportWith(app, "ctrl+shift+n", "Export as PNG");
    const exported = path.join(downloads, "Small.png");
    if (process.env.QUILLORY_WRITE_FIXTURES === "1") await run("cp", [exported, SMALL_BOARD_FIXTURE]);
    assert.deepEqual(pngSize(await readFile(exported)), pngSize(await readFile(SMALL_BOARD_FIXTURE)));
    // Within 3 % of each channel: a few levels in the blur of the shadows, nothing more.
    assert.equal(await differingPixels(exported, SMALL_BOARD_FIXTURE, "3%"), 0);
  }));

test("a board reduced below the readable size exports plain cards, wherever on the board they lie", () =>
  withExports("export-plain", async (app, downloads) => {
    // The box (0, 0) to (150200, 30080) fits the web view's canvas at 12 % of the scale (0.24), 36168
    // x 7339 pixels with 60 around: a card's name would be under 4 pixels tall, so the cards are drawn
    // plain, as the screen draws them below its readable zoom.
    await openProject(app, "Plain", [
      { file: "a.txt", x: 0, y: 0, name: "Alpha" },
      { file: "b.txt", x: 150000, y: 30000, name: "Beta" },
    ]);
    await recordAlerts(app);
    await exportWith(app, "ctrl+shift+n", "Export as PNG");
    assert.equal(await nextAlert(app), "The board was exported at 12% of its size: it is too large for one image.");
    const file = path.join(downloads, "Plain.png");
    assert.deepEqual(pngSize(await readFile(file)), { width: 36168, height: 7339 });
    // Each card at (x * 0.24 + 60, y * 0.24 + 60), 48 x 19 pixels: its header band's #e0f2fe (red 224,
    // darker than the background's 241 and more), and its body white, without a name's dark text.
    for (const [x, y] of [[60, 60], [36060, 7260]]) {
      const [headerRed] = await pngRegionRange(file, [x + 4, y + 2, 40, 2]);
      assert.ok(headerRed.max <= 228, `the header band at ${x}, ${y}: ${JSON.stringify(headerRed)}`);
      const [bodyRed] = await pngRegionRange(file, [x + 4, y + 8, 40, 8]);
      assert.ok(bodyRed.min >= 200, `a plain body at ${x}, ${y}: ${JSON.stringify(bodyRed)}`);
    }
  }));

test("a board too large for one image exports reduced, and the user is told so after the file is written", { timeout: LARGE_EXPORTS_LIMIT_MS }, () =>
  withExports("export-reduced", async (app, downloads) => {
    // The box (0, 0) to (20200, 4080) is 40520 x 8280 pixels at scale 2, more than the web view's
    // 16384 x 16384 pixels in all: drawn at 89 % of the scale (1.78), 36076 x 7382 pixels.
    await openProject(app, "Wide case", [
      { file: "first.txt", x: 0, y: 0, name: "First" },
      { file: "last.txt", x: 20000, y: 4000, name: "Last" },
    ]);
    await recordAlerts(app);
    await recordProgress(app);
    await exportWith(app, "ctrl+shift+n", "Export as PNG");
    assert.equal(await nextAlert(app), "The board was exported at 89% of its size: it is too large for one image.");
    await assertPaintedWhileDrawing(app);
    const file = path.join(downloads, "Wide case.png");
    assert.deepEqual(pngSize(await readFile(file)), { width: 36076, height: 7382 });
    // The last card lies at (20000 x 1.78 + 60, 4000 x 1.78 + 60), 356 x 142 pixels, drawn whole:
    // its name's dark text is there.
    const [red] = await pngRegionRange(file, [35660, 7180, 356, 142]);
    assert.ok(red.min < 30, `the last card's name: ${JSON.stringify(red)}`);

    // The report's board image is reduced the same way.
    await recordProgress(app);
    await exportWith(app, "ctrl+alt+r", "Export PDF Report");
    assert.equal(await nextAlert(app), "The board was exported at 89% of its size: it is too large for one image.");
    const { stdout: images } = await run("pdfimages", ["-list", path.join(downloads, "Wide case-report.pdf")]);
    assert.match(images, /^\s+2\s+\d+\s+image\s+36076\s+7382\s/m);
    await assertPaintedWhileDrawing(app);
  }));

test("a board of 2,000 cards exports as PNG, SVG, PDF and report, each card where it belongs, the window painting meanwhile", { timeout: LARGE_EXPORTS_LIMIT_MS }, () =>
  withExports("export-large-board", async (app, downloads) => {
    // 50 cards to a row, 220 x 100 board units apart, with a hole of five cards in row 20 (columns
    // 20 to 24): the box (0, 0) to (10980, 4080), 22080 x 8280 pixels at scale 2 with 60 around,
    // within what one image may hold. The last card is the fifth of row 40.
    const slot = (i) => (i < 1020 ? i : i + 5);
    const cards = Array.from({ length: 2000 }, (_, i) => ({
      file: `exhibit ${i + 1}.txt`,
      x: (slot(i) % 50) * 220,
      y: Math.floor(slot(i) / 50) * 100,
      name: `Exhibit ${i + 1}`,
    }));
    await openProject(app, "Large board", cards);
    await recordAlerts(app);
    // The last card's box at scale 2, and the middle of the hole, far from any card.
    const lastCard = [880 * 2 + 60, 4000 * 2 + 60, 400, 160];
    const hole = [4620 * 2 + 60, 2020 * 2 + 60, 1280, 80];

    await recordProgress(app);
    await exportWith(app, "ctrl+shift+n", "Export as PNG");
    await assertPaintedWhileDrawing(app);
    const png = path.join(downloads, "Large board.png");
    assert.deepEqual(pngSize(await readFile(png)), { width: 22080, height: 8280 });
    const [red] = await pngRegionRange(png, lastCard);
    assert.ok(red.min < 30, `the last card's name: ${JSON.stringify(red)}`);
    await assertOnlyBackground(app, png, pngRegionRange(png, hole));

    await recordProgress(app);
    await exportWith(app, ["File", "SVG"], "Export as SVG");
    await assertPaintedWhileDrawing(app);
    const svg = await readFile(path.join(downloads, "Large board.svg"), "latin1");
    assert.match(svg, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="11100" height="4200" viewBox="0 0 11100 4200">/);
    const href = svg.match(/<image href="data:image\/png;base64,([^"]+)" width="11100" height="4200"\/><\/svg>$/);
    assert.ok(href, svg.slice(0, 300));
    const embedded = path.join(app.dataHome, "embedded.png");
    await writeFile(embedded, Buffer.from(href[1], "base64"));
    assert.deepEqual(pngSize(await readFile(embedded)), { width: 11100, height: 4200 });
    const [svgRed] = await pngRegionRange(embedded, [880 + 60, 4000 + 60, 200, 80]);
    assert.ok(svgRed.min < 30, `the last card's name at scale 1: ${JSON.stringify(svgRed)}`);

    await recordProgress(app);
    await exportWith(app, "ctrl+shift+p", "Export as PDF");
    await assertPaintedWhileDrawing(app);
    const pdf = path.join(downloads, "Large board.pdf");
    assert.equal((await pdfInfo(pdf)).pages, 1);
    const { stdout: pdfImages } = await run("pdfimages", ["-list", pdf]);
    assert.match(pdfImages, /^\s+1\s+0\s+image\s+22080\s+8280\s+rgb\s/m);
    // The PDF's image holds the PNG's pixels: the last card and the hole, sample for sample.
    const extracted = path.join(app.dataHome, "extracted");
    await run("pdfimages", ["-png", pdf, extracted]);
    for (const box of [lastCard, hole]) {
      assert.ok((await pngRegionColour(`${extracted}-000.png`, box)).equals(await pngRegionColour(png, box)), `the pixels of ${box}`);
    }

    await recordProgress(app);
    await exportWith(app, "ctrl+alt+r", "Export PDF Report");
    await assertPaintedWhileDrawing(app);
    const { stdout: reportImages } = await run("pdfimages", ["-list", path.join(downloads, "Large board-report.pdf")]);
    assert.match(reportImages, /^\s+2\s+\d+\s+image\s+22080\s+8280\s+rgb\s/m);

    assert.deepEqual(await app.browser.execute(() => window.__alerts), []);
    assert.deepEqual((await readdir(downloads)).sort(), ["Large board-report.pdf", "Large board.pdf", "Large board.png", "Large board.svg"]);
  }));

test("a report with names, notes and tags beyond Western letters embeds a Unicode font and reads back as written", () =>
  withExports("export-report-unicode", async (app, downloads) => {
    const name = "Łukasz Ω ≠ ✓";
    const note = "Zażółć gęślą jaźń ✓\nΩμέγα ≠ Привет";
    const { nodes } = await openProject(app, "Sprawa Łódź", [{ file: "akta.txt", x: 0, y: 0, name }]);
    ok(await app.call("update_node_notes_tags", { id: nodes[0].id, notes: note, tags: "Ω, ✓" }));
    await app.browser.refresh();
    await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.cards().length === 1), { timeout: 10000 });

    await exportWith(app, "ctrl+alt+r", "Export PDF Report");
    const file = path.join(downloads, "Sprawa Łódź-report.pdf");
    const { stdout: text } = await run("pdftotext", ["-layout", file, "-"]);
    // Each line's columns, as the layout's wide gaps separate them.
    const lines = text.split("\n").map((line) => JSON.stringify(line.trim().split(/\s{2,}/)));
    const [firstNoteLine, secondNoteLine] = note.split("\n");
    for (const expected of [["Sprawa Łódź"], [name], ["Name:", name], ["Notes:", firstNoteLine], [secondNoteLine], ["Tags:", "Ω, ✓"]]) {
      assert.ok(lines.includes(JSON.stringify(expected)), `the line ${JSON.stringify(expected)} in:\n${text}`);
    }
    // The regular and the bold font, both embedded under the family's name.
    assert.deepEqual(await embeddedFonts(file), ["DejaVuSans", "DejaVuSans"]);
  }));

test("the report of a board of a few hundred cards shows its progress while it runs and ends with the file", () =>
  withExports("export-report-progress", async (app, downloads) => {
    const cards = Array.from({ length: 400 }, (_, i) => ({ file: `exhibit ${i + 1}.txt`, x: (i % 20) * 40, y: Math.floor(i / 20) * 20, name: `Exhibit ${i + 1}` }));
    await openProject(app, "Large case", cards);
    await recordAlerts(app);
    await recordProgress(app);

    await exportWith(app, "ctrl+alt+r", "Export PDF Report");
    assert.deepEqual(await app.browser.execute(() => window.__alerts), []);

    const file = path.join(downloads, "Large case-report.pdf");
    assert.equal((await readFile(file)).subarray(0, 5).toString(), "%PDF-");
    const { pages } = await pdfInfo(file);
    // Four cards of six rows to a page after the summary and the canvas.
    assert.equal(pages, 102);
    const { stdout: lastPage } = await run("pdftotext", ["-f", "102", "-l", "102", file, "-"]);
    assert.match(lastPage, /Exhibit 400[\s\S]*Page 102/);

    // Each step shows as it starts, in order, whatever the speed of the machine; the pages count up.
    const changes = await app.browser.execute(() => window.__progress);
    const steps = changes.map((change) => change.now.step).filter((step, index, all) => step !== all[index - 1]);
    assert.deepEqual(steps, ["Preparing the board image", "Laying out cards", "Page", "Writing the file"], JSON.stringify(changes));
    const drawn = changes.filter((change) => change.now.page !== null);
    for (const [index, change] of drawn.entries()) {
      assert.equal(change.now.page[1], pages, JSON.stringify(change));
      if (index > 0) assert.ok(change.now.page[0] > drawn[index - 1].now.page[0], JSON.stringify(drawn));
    }
    assert.equal(drawn[0].now.page[0], 1);
    const percents = changes.map((change) => change.now.percent);
    assert.deepEqual(percents, [...percents].sort((a, b) => a - b), "the bar never goes back");
    assert.ok(percents.some((percent) => percent > 0 && percent < 100), JSON.stringify(percents));
    // The window painted while the report ran, not only before and after it.
    const frames = await app.browser.execute(() => window.__frames);
    const [first, last] = [changes[0].at, changes.at(-1).at];
    assert.ok(frames.some((at) => at > first && at < last), `frames while the report ran: ${JSON.stringify({ first, last })}`);
  }));

test("a report keeps what follows a tab or a control character in a card's notes, in the standard and in the Unicode font", () =>
  withExports("export-report-controls", async (app, downloads) => {
    const { nodes } = await openProject(app, "Tabs", [{ file: "memo.txt", x: 0, y: 0, name: "Memo" }]);
    const cases = [
      { words: "Plain", fonts: [] },
      { words: "Δelta ✓", fonts: ["DejaVuSans", "DejaVuSans"] },
    ];
    for (const { words, fonts } of cases) {
      const notes = `${words}\tafter a tab\u0007 and a bell\r\nthe next line`;
      ok(await app.call("update_node_notes_tags", { id: nodes[0].id, notes, tags: null }));
      await app.browser.refresh();
      await app.browser.waitUntil(() => app.browser.execute(() => window.__quilloryBoard?.cards().length === 1), { timeout: STALLED_MS });

      await exportWith(app, "ctrl+alt+r", "Export PDF Report");
      // Moved aside, so that the next report is saved under the same suggested name without a question.
      const file = path.join(app.dataHome, `report ${fonts.length}.pdf`);
      await rename(path.join(downloads, "Tabs-report.pdf"), file);
      const { stdout: text } = await run("pdftotext", ["-layout", file, "-"]);
      const lines = text.split("\n").map((line) => JSON.stringify(line.trim().split(/\s{2,}/)));
      for (const expected of [["Notes:", `${words} after a tab and a bell`], ["the next line"]]) {
        assert.ok(lines.includes(JSON.stringify(expected)), `the line ${JSON.stringify(expected)} in:\n${text}`);
      }
      assert.deepEqual(await embeddedFonts(file), fonts);
    }
  }));
