// A project saved as a package and restored into another data folder; one with a generated tree and
// a file gone before the export tells of the file at both ends and keeps its tree; crafted packages that try to
// write outside the chosen folder, carry damaged Base64 or nest deep write nothing, one written on Windows
// restores in folders; an export into a folder that cannot be written leaves no file; an import
// killed part-way leaves no project and no project folder, and the next one takes the name.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chmod, mkdir, mkdtemp, readdir, readFile, rm, stat, utimes, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "../lib/timeLimitedTest.mjs";
import { chooseInFileDialog, fileChooserEnv, nextAlert, recordAlerts } from "../lib/nativeDialogs.mjs";
import { pauseAt, waitForPause } from "../lib/failpoint.mjs";
import { screenshot, startQuillory, withQuillory } from "../lib/quillory.mjs";

const RESTORE_TITLE = "Choose a folder to restore project files into";
let scratch;
let env;

before(async () => {
  scratch = await mkdtemp(path.join(tmpdir(), "quillory-e2e-package-"));
  env = await fileChooserEnv(scratch);
});
after(() => rm(scratch, { recursive: true, force: true }));

function ok(answer) {
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const exists = (file) => stat(file).then(() => true, () => false);

async function boardCards(app) {
  return app.browser.execute(() => window.__quilloryBoard?.cards() ?? []);
}

async function waitUntilIdle(app, timeoutMsg) {
  await app.browser.waitUntil(async () => !(await app.browser.execute(() => document.querySelector('[aria-busy="true"]'))), {
    timeout: 20000,
    timeoutMsg,
  });
}

// Waits until the page shows its top bar, whose menus take the shortcuts, on a freshly started program.
async function waitUntilShown(app) {
  await app.browser.waitUntil(
    () => app.browser.execute(() => [...document.querySelectorAll("button")].some((button) => button.textContent === "File")),
    { timeout: 30000, timeoutMsg: "the top bar did not show" },
  );
}

// Runs the export through its options dialog and the save dialog.
async function exportPackage(app, packagePath) {
  await app.key("ctrl+shift+e");
  const confirm = await app.browser.$("button=Export Project");
  await confirm.waitForDisplayed();
  await confirm.click();
  await chooseInFileDialog("Save File", packagePath);
}

// Runs the import through both dialogs.
async function importPackage(app, packagePath, folder) {
  await app.key("ctrl+shift+i");
  await chooseInFileDialog("Open File", packagePath);
  await chooseInFileDialog(RESTORE_TITLE, folder);
}

test("a project travels as a package to another data folder with its files, notes, tags and arrows", async () => {
  const caseFolder = path.join(scratch, "case");
  await mkdir(path.join(caseFolder, "sub"), { recursive: true });
  const text = "alpha\nbeta\n";
  const binary = randomBytes(300 * 1024);
  await writeFile(path.join(caseFolder, "a.txt"), text);
  await writeFile(path.join(caseFolder, "sub", "b.bin"), binary);
  const letterTime = new Date("2019-03-04T05:06:07.250Z");
  await utimes(path.join(caseFolder, "a.txt"), letterTime, letterTime);
  const packagePath = path.join(scratch, "out", "Case_ Smith_Jones.quillory");
  await mkdir(path.dirname(packagePath));

  await withQuillory("package-export", async (app) => {
    const project = ok(await app.call("create_project", { payload: { name: "Case: Smith/Jones", description: "desc" } }));
    ok(await app.call("update_project_notes", { id: project.id, notes: "project notes" }));
    const [a, b] = ok(
      await app.call("add_nodes", {
        payload: {
          projectId: project.id,
          nodes: [
            { path: path.join(caseFolder, "a.txt"), posX: 0, posY: 0, displayName: "Letter" },
            { path: path.join(caseFolder, "sub", "b.bin"), posX: 400, posY: 0, displayName: null },
            { path: path.join(caseFolder, "sub"), posX: 0, posY: 300, displayName: null },
          ],
        },
      }),
    );
    ok(await app.call("update_node_notes_tags", { id: a.id, notes: "first notes", tags: "evidence" }));
    ok(
      await app.call("create_relationship", {
        projectId: project.id,
        sourceId: a.id,
        targetId: b.id,
        type: "sent",
        bidirectional: true,
        controlX: 10,
        controlY: -20,
        startDx: 1,
        startDy: 2,
        endDx: 3,
        endDy: 4,
      }),
    );
    await app.browser.refresh();
    await app.browser.waitUntil(async () => (await boardCards(app)).length === 3, { timeoutMsg: "the board did not load" });
    await recordAlerts(app);

    await exportPackage(app, packagePath);
    await app.browser.waitUntil(() => exists(packagePath), { timeout: 20000, timeoutMsg: "no package was written" });
    await waitUntilIdle(app, "the export did not end");

    // The file is the package of export_project_bundle as the page would indent it, byte for byte.
    const written = await readFile(packagePath, "utf8");
    const indented = await app.browser.executeAsync((projectId, done) => {
      const args = { projectId, includeLabels: true, includeTags: true, includeNotes: true };
      window.quillory.invoke("export_project_bundle", args).then((bundle) => done(JSON.stringify(bundle, null, 2)));
    }, project.id);
    const exportedAt = `"exportedAt": ${JSON.parse(written).exportedAt},`;
    assert.equal(written, indented.replace(/"exportedAt": \d+,/, exportedAt));
    assert.equal(JSON.parse(written).files.length, 3);
    assert.deepEqual(await readdir(path.dirname(packagePath)), [path.basename(packagePath)]);
    assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
  });

  await rm(caseFolder, { recursive: true });

  const restoreFolder = path.join(scratch, "restore");
  await mkdir(restoreFolder);
  await withQuillory(
    "package-import",
    async (app) => {
      await recordAlerts(app);
      await importPackage(app, packagePath, restoreFolder);
      await app.browser.waitUntil(async () => (await boardCards(app)).length === 3, {
        timeout: 20000,
        timeoutMsg: "the imported board did not show",
      });
      await waitUntilIdle(app, "the import did not end");

      const projects = ok(await app.call("list_projects", {}));
      assert.deepEqual(projects.map((project) => [project.name, project.description, project.notes]), [
        ["Case_ Smith_Jones", "desc", "project notes"],
      ]);
      const restored = path.join(restoreFolder, "Case_ Smith_Jones");
      assert.equal(await readFile(path.join(restored, "a.txt"), "utf8"), text);
      assert.equal((await stat(path.join(restored, "a.txt"))).mtimeMs, letterTime.getTime());
      assert.ok((await readFile(path.join(restored, "sub", "b.bin"))).equals(binary));
      assert.ok((await stat(path.join(restored, "sub"))).isDirectory());

      const nodes = ok(await app.call("list_nodes", { projectId: projects[0].id }));
      const byName = new Map(nodes.map((node) => [node.fileName, node]));
      assert.equal(byName.get("a.txt").filePath, path.join(restored, "a.txt"));
      assert.deepEqual([byName.get("a.txt").displayName, byName.get("a.txt").notes, byName.get("a.txt").tags], [
        "Letter",
        "first notes",
        "evidence",
      ]);
      assert.deepEqual([byName.get("b.bin").posX, byName.get("b.bin").posY], [400, 0]);
      assert.equal(byName.get("sub").filePath, path.join(restored, "sub"));
      const arrows = ok(await app.call("list_relationships", { projectId: projects[0].id }));
      assert.equal(arrows.length, 1);
      assert.deepEqual(
        [arrows[0].sourceId, arrows[0].targetId, arrows[0].type, arrows[0].bidirectional, arrows[0].controlX, arrows[0].endDy],
        [byName.get("a.txt").id, byName.get("b.bin").id, "sent", true, 10, 4],
      );
      const drawn = await app.browser.execute(() => window.__quilloryBoard.arrows());
      assert.deepEqual(drawn.map((arrow) => arrow.drawn), [true]);

      // A second import of the same package never touches the first one's files.
      await importPackage(app, packagePath, restoreFolder);
      await app.browser.waitUntil(async () => ok(await app.call("list_projects", {})).length === 2, {
        timeout: 20000,
        timeoutMsg: "the second import made no project",
      });
      await waitUntilIdle(app, "the second import did not end");
      const names = ok(await app.call("list_projects", {})).map((project) => project.name).sort();
      assert.deepEqual(names, ["Case_ Smith_Jones", "Case_ Smith_Jones (Imported)"]);
      assert.deepEqual((await readdir(restoreFolder)).sort(), ["Case_ Smith_Jones", "Case_ Smith_Jones (Imported)"]);
      assert.ok((await readFile(path.join(restoreFolder, "Case_ Smith_Jones (Imported)", "sub", "b.bin"))).equals(binary));
      assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
    },
    { env },
  );
});

// The notice that a package lacks some cards' files, as the page shows it, or null.
const filesNotice = (app) =>
  app.browser.execute(() => {
    const dialog = [...document.querySelectorAll("[role=dialog]")].find((d) => d.querySelector("ul[aria-label^='Cards']"));
    if (!dialog) return null;
    return {
      title: dialog.querySelector("h2")?.textContent,
      description: dialog.querySelector("p")?.textContent,
      items: [...dialog.querySelectorAll("li")].map((item) => item.textContent),
    };
  });

async function closeFilesNotice(app, expected, what) {
  const notice = await app.browser.waitUntil(() => filesNotice(app), { timeout: 20000, timeoutMsg: `${what}: no notice` });
  assert.deepEqual(notice, expected, what);
  const button = await app.browser.$("button=Got it");
  await button.waitForClickable();
  await button.click();
  await app.browser.waitUntil(async () => (await filesNotice(app)) === null, { timeoutMsg: `${what}: the notice stayed` });
}

// Each card of the project's tree views, with the tag it carries, and how many arrows carry one.
async function treeRows(app, projectId) {
  const nodes = ok(await app.call("list_nodes", { projectId }));
  const arrows = ok(await app.call("list_relationships", { projectId }));
  return {
    nodes: nodes.map((node) => [node.filePath, node.generatedTag]).sort(),
    taggedArrows: arrows.filter((arrow) => arrow.generatedTag).map((arrow) => arrow.generatedTag),
  };
}

test("a package with a tree and a file gone tells of the file at export and import, and the imported tree regrows and clears", async () => {
  const place = path.join(scratch, "tree-case");
  const caseFolder = path.join(place, "case");
  await mkdir(path.join(caseFolder, "sub"), { recursive: true });
  await mkdir(path.join(place, "loose"));
  for (const name of ["a.txt", "sub/b.txt"]) await writeFile(path.join(caseFolder, name), name);
  const vanished = path.join(place, "loose", "vanished.txt");
  await writeFile(vanished, "soon gone");
  const packagePath = path.join(scratch, "tree-out", "Tree case.quillory");
  await mkdir(path.dirname(packagePath));

  await withQuillory(
    "package-tree-export",
    async (app) => {
      const project = ok(await app.call("create_project", { payload: { name: "Tree case", description: null } }));
      const [folder] = ok(
        await app.call("add_nodes", {
          payload: {
            projectId: project.id,
            nodes: [
              { path: caseFolder, posX: 0, posY: 0, displayName: null },
              { path: vanished, posX: 800, posY: 0, displayName: null },
            ],
          },
        }),
      );
      const tree = ok(await app.call("generate_tree_view", { payload: { projectId: project.id, rootNodeId: folder.id, direction: "down" } }));
      assert.equal(tree.nodes.length, 3);
      await rm(vanished);
      await app.browser.refresh();
      await app.browser.waitUntil(async () => (await boardCards(app)).length === 5, { timeoutMsg: "the board did not load" });
      await recordAlerts(app);

      await exportPackage(app, packagePath);
      await closeFilesNotice(
        app,
        {
          title: "Some files are not in the package",
          description:
            "The package was saved, but 1 card's file could not be read (missing or unreadable), so the package does not hold it.",
          items: ["vanished.txt"],
        },
        "export",
      );
      await waitUntilIdle(app, "the export did not end");
      const entry = JSON.parse(await readFile(packagePath, "utf8")).files.find((file) => file.fileName === "vanished.txt");
      assert.deepEqual([entry.missing, entry.contentBase64], [true, null]);
      assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
    },
    { env },
  );

  const restoreFolder = path.join(scratch, "tree-restore");
  await mkdir(restoreFolder);
  await withQuillory(
    "package-tree-import",
    async (app) => {
      await recordAlerts(app);
      await importPackage(app, packagePath, restoreFolder);
      await closeFilesNotice(
        app,
        {
          title: "Some cards were not restored",
          description: "1 card was left out: its file was missing when the package was made.",
          items: ["vanished.txt"],
        },
        "import",
      );
      await waitUntilIdle(app, "the import did not end");
      await app.browser.waitUntil(async () => (await boardCards(app)).length === 4, { timeoutMsg: "the imported board did not show" });

      // Nothing stands in for the lost file: not even its folder was made.
      const restored = path.join(restoreFolder, "Tree case");
      assert.deepEqual(await readdir(restored), ["case"]);
      const [project] = ok(await app.call("list_projects", {}));
      const tag = `tree://${project.id}::${path.join(restored, "case")}`;
      const imported = await treeRows(app, project.id);
      assert.deepEqual(imported, {
        nodes: [
          [path.join(restored, "case"), null],
          [path.join(restored, "case", "a.txt"), tag],
          [path.join(restored, "case", "sub"), tag],
          [path.join(restored, "case", "sub", "b.txt"), tag],
        ],
        taggedArrows: [tag, tag, tag],
      });

      // Regrowing the imported folder card replaces its tree; clearing it takes the tree away.
      const folderId = (await boardCards(app)).find((card) => card.fileName === "case").id;
      await app.browser.execute((id) => window.__quilloryGeneratedViews.openTreeDialog(id), folderId);
      const generate = await app.browser.$("button=Generate Tree");
      await generate.waitForClickable();
      const before = (await boardCards(app)).map((card) => card.id);
      await generate.click();
      await app.browser.waitUntil(
        async () => {
          const ids = (await boardCards(app)).map((card) => card.id);
          return ids.length === 4 && ids.filter((id) => !before.includes(id)).length === 3;
        },
        { timeout: 10000, timeoutMsg: "the imported tree was not replaced" },
      );
      assert.deepEqual(await treeRows(app, project.id), imported);

      await app.browser.execute((id) => window.__quilloryGeneratedViews.clearTreeView(id), folderId);
      await app.browser.waitUntil(async () => (await boardCards(app)).length === 1, { timeoutMsg: "the imported tree was not cleared" });
      assert.deepEqual(await treeRows(app, project.id), { nodes: [[path.join(restored, "case"), null]], taggedArrows: [] });
      assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
    },
    { env },
  );
});

function craftedPackage(files) {
  return JSON.stringify({
    version: 1,
    project: { name: "Crafted", description: null, notes: null, zoom: 1, pan: { x: 0, y: 0 }, gridVisible: true },
    nodes: files.map((entry) => ({ id: entry.nodeId, posX: 0, posY: 0, displayName: null, notes: null, tags: null })),
    relationships: [],
    files,
  });
}

const fileEntry = (nodeId, filePath, contentBase64 = "aGk=") => ({
  nodeId,
  path: filePath,
  fileName: path.basename(filePath),
  isDir: false,
  contentBase64,
});

test("crafted packages: a climbing path, damaged Base64 or deep nesting writes nothing, a Windows path restores in folders", async () => {
  // 70,000 arrays nested in the project, the rest a valid package: refused, and the program goes on.
  const deep = craftedPackage([fileEntry(1, "/cases/a/x.txt"), fileEntry(2, "/cases/a/y.txt")]).replace(
    '"description":null',
    `"x":${"[".repeat(70000)}${"]".repeat(70000)},"description":null`,
  );
  const refused = [
    ["climbing", craftedPackage([fileEntry(1, "/cases/a/x.txt"), fileEntry(2, "/cases/a/../../../../evil.txt")])],
    ["damaged", craftedPackage([fileEntry(1, "/cases/a/x.txt"), fileEntry(2, "/cases/a/y.txt"), fileEntry(3, "/cases/a/z.txt", "aGk=*!")])],
    ["deep", deep],
  ];
  for (const [name, text] of refused) await writeFile(path.join(scratch, `${name}.quillory`), text);
  const windows = path.join(scratch, "windows.quillory");
  await writeFile(
    windows,
    craftedPackage([fileEntry(1, "C:\\Cases\\A\\x.pdf", "UERG"), fileEntry(2, "C:\\Cases\\A\\sub\\y.txt", "eQ==")]),
  );
  const target = path.join(scratch, "crafted-target", "inner");
  await mkdir(target, { recursive: true });
  await withQuillory(
    "package-crafted",
    async (app) => {
      await recordAlerts(app);
      for (const [name] of refused) {
        await importPackage(app, path.join(scratch, `${name}.quillory`), target);
        assert.equal(await nextAlert(app), "Import failed. Please check the file and try again.\nInvalid project export", name);
        await waitUntilIdle(app, "the failed import left the overlay");
        assert.deepEqual(await readdir(target), [], name);
        assert.deepEqual(await readdir(path.dirname(target)), ["inner"], name);
        assert.equal(await exists(path.join(scratch, "evil.txt")), false);
        assert.deepEqual(ok(await app.call("list_projects", {})), [], name);
      }

      await importPackage(app, windows, target);
      await app.browser.waitUntil(async () => (await boardCards(app)).length === 2, {
        timeout: 20000,
        timeoutMsg: "the Windows package did not show",
      });
      await waitUntilIdle(app, "the Windows import did not end");
      const restored = path.join(target, "Crafted");
      assert.equal(await readFile(path.join(restored, "x.pdf"), "utf8"), "PDF");
      assert.equal(await readFile(path.join(restored, "sub", "y.txt"), "utf8"), "y");
      assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
    },
    { env },
  );
});

test("an import killed part-way leaves no project and no project folder, and the next import takes the name", async () => {
  const files = Array.from({ length: 60 }, (_, i) => fileEntry(i + 1, `/cases/big/f${i}.bin`, randomBytes(2 << 20).toString("base64")));
  const packagePath = path.join(scratch, "killed.quillory");
  await writeFile(packagePath, craftedPackage(files));
  const target = path.join(scratch, "killed-target");
  await mkdir(target);
  const dataHome = await mkdtemp(path.join(tmpdir(), "quillory-e2e-killed-"));
  const marker = path.join(dataHome, "paused");
  const working = async () => (await readdir(target)).filter((name) => /^\.quillory-import-[A-Za-z0-9]{6}$/.test(name));
  try {
    // Held as it begins the sixth file, five being written into the working folder (into the project
    // folder to be, which it holds beside the mark that makes it the program's own), and killed there.
    let app = await startQuillory({ env: { ...env, XDG_DATA_HOME: dataHome, ...pauseAt("import-restore-file", 6, marker) } });
    try {
      await waitUntilShown(app);
      await importPackage(app, packagePath, target);
      process.kill(await waitForPause(marker, "the restore's sixth file"), "SIGKILL");
    } catch (error) {
      console.error(`screenshot of the failure: ${await screenshot("import-killed")}`);
      throw error;
    } finally {
      await app.stop();
    }
    assert.equal((await readdir(target)).includes("Crafted"), false, "no folder under the project's name");
    const [left, ...others] = await working();
    assert.deepEqual(others, [], "the killed import's working folder is left until the next one");
    assert.equal((await readdir(path.join(target, left, "project"))).length, 5, "five files were begun");

    app = await startQuillory({ env: { ...env, XDG_DATA_HOME: dataHome } });
    try {
      assert.deepEqual(ok(await app.call("list_projects", {})), [], "no project was recorded");
      await waitUntilShown(app);
      await recordAlerts(app);
      await importPackage(app, packagePath, target);
      await app.browser.waitUntil(async () => (await boardCards(app)).length === files.length, {
        timeout: 60000,
        timeoutMsg: "the second import did not show its cards",
      });
      await waitUntilIdle(app, "the second import did not end");
      assert.deepEqual(ok(await app.call("list_projects", {})).map((project) => project.name), ["Crafted"]);
      assert.deepEqual(await readdir(target), ["Crafted"], "the leftover was removed, the name taken");
      assert.equal(await app.browser.execute(() => window.__alerts.length), 0);
      assert.ok((await readFile(path.join(target, "Crafted", "f59.bin"))).equals(Buffer.from(files[59].contentBase64, "base64")));
    } catch (error) {
      console.error(`screenshot of the failure: ${await screenshot("import-after-kill")}`);
      throw error;
    } finally {
      await app.stop();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
});

// Makes `folder` refuse new files, also to the superuser where the file system allows it; false when
// it cannot be made so here.
async function makeUnwritable(folder) {
  await chmod(folder, 0o555);
  try {
    execFileSync("chattr", ["+i", folder], { stdio: "ignore" });
  } catch {
    // Not available: the mode alone has to do.
  }
  try {
    await writeFile(path.join(folder, "probe"), "x");
    await rm(path.join(folder, "probe"));
    return false;
  } catch {
    return true;
  }
}

async function makeWritable(folder) {
  try {
    execFileSync("chattr", ["-i", folder], { stdio: "ignore" });
  } catch {
    // It was never set.
  }
  await chmod(folder, 0o755);
}

test("an export into a folder that cannot be written fails and leaves no file", async (t) => {
  const locked = path.join(scratch, "locked");
  await mkdir(locked);
  // Writable again whatever happens, so that the scratch folder can be removed.
  try {
    if (!(await makeUnwritable(locked))) {
      t.skip("this file system lets the folder be written");
      return;
    }
    await withQuillory(
      "package-export-fails",
      async (app) => {
        const project = ok(await app.call("create_project", { payload: { name: "Locked", description: null } }));
        const letter = path.join(scratch, "letter.txt");
        await writeFile(letter, "letter");
        ok(await app.call("add_nodes", { payload: { projectId: project.id, nodes: [{ path: letter, posX: 0, posY: 0, displayName: null }] } }));
        await app.browser.refresh();
        await app.browser.waitUntil(async () => (await boardCards(app)).length === 1, { timeoutMsg: "the board did not load" });
        await recordAlerts(app);
        await exportPackage(app, path.join(locked, "Locked.quillory"));
        const alert = await nextAlert(app);
        // The fixed sentence, then the reason on a line of its own.
        assert.match(alert, /^Export project failed\. Please try again\.\n.+/);
        await waitUntilIdle(app, "the failed export left the overlay");
        assert.deepEqual(await readdir(locked), []);
      },
      { env },
    );
  } finally {
    await makeWritable(locked);
  }
});
