// Updates in the real program against a local HTTPS release host on 127.0.0.1 with a certificate made
// for the test: a manual check installs a newer release signed with the test key into an install folder
// and the program starts again from the new files; a tampered package installs nothing; with
// "Auto-check on launch" off no request reaches the host.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { chmod, copyFile, mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from "node:fs/promises";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "../lib/timeLimitedTest.mjs";
import { promisify } from "node:util";
import { pauseAt, waitForPause } from "../lib/failpoint.mjs";
import { endProgramsRunningFrom } from "../lib/programsRunningFrom.mjs";
import { programPath, repoDir, screenshot, startQuillory } from "../lib/quillory.mjs";

const run = promisify(execFile);
const secretKey = path.join(repoDir, "tests/fixtures/updater/test-key.sec");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A certificate for 127.0.0.1, a release package signed with the test key, and a second package with
// other bytes under the same signature.
async function makeRelease(folder, restartMark) {
  await run("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", path.join(folder, "key.pem"), "-out", path.join(folder, "cert.pem")]);
  const stage = path.join(folder, "stage");
  await mkdir(path.join(stage, "bin"), { recursive: true });
  await mkdir(path.join(stage, "share/quillory"), { recursive: true });
  // The new "program" records that it was started, so the restart can be seen from outside.
  await writeFile(path.join(stage, "bin/quillory"), `#!/bin/sh\necho "started $*" > '${restartMark}'\n`);
  await chmod(path.join(stage, "bin/quillory"), 0o755);
  await writeFile(path.join(stage, "share/quillory/release.txt"), "0.2.0\n");
  // Random bytes do not compress, so the download takes long enough to show its progress.
  await writeFile(path.join(stage, "share/quillory/payload.bin"), randomBytes(600 * 1024));
  const release = path.join(folder, "quillory-0.2.0-linux-x86_64.tar.gz");
  await run("tar", ["-czf", release, "-C", stage, "."]);
  await run("minisign", ["-S", "-q", "-s", secretKey, "-m", release, "-x", `${release}.minisig`,
    "-t", "file:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0"]);
  const signature = Buffer.from(await readFile(`${release}.minisig`)).toString("base64");
  await writeFile(path.join(stage, "share/quillory/release.txt"), "tampered\n");
  const tampered = path.join(folder, "tampered.tar.gz");
  await run("tar", ["-czf", tampered, "-C", stage, "."]);
  return { release, tampered, signature, cert: path.join(folder, "cert.pem"), key: path.join(folder, "key.pem") };
}

// The release host: latest.json and the package, sent in pieces with pauses; records each request.
// With `held`, latest.json is answered only once openFeed() is called.
async function startReleaseHost({ cert, key, signature }, packageFile, { held = false } = {}) {
  const requests = [];
  let openFeed = () => {};
  const feedOpen = held ? new Promise((resolve) => (openFeed = resolve)) : Promise.resolve();
  const body = await readFile(packageFile);
  const server = createServer({ cert: await readFile(cert), key: await readFile(key) }, async (request, response) => {
    requests.push(request.url);
    const { port } = server.address();
    if (request.url.startsWith("/latest.json")) {
      await feedOpen;
      response.writeHead(200, { "content-type": "application/json" });
      response.end(JSON.stringify({
        version: "0.2.0",
        notes: "Test release",
        pub_date: "2026-12-01T10:00:00Z",
        platforms: { "linux-x86_64": { url: `https://127.0.0.1:${port}/release.tar.gz`, signature } },
      }));
      return;
    }
    if (request.url === "/release.tar.gz") {
      response.writeHead(200, { "content-type": "application/gzip", "content-length": body.length });
      for (let at = 0; at < body.length && !response.destroyed; at += 24 * 1024) {
        response.write(body.subarray(at, at + 24 * 1024));
        await sleep(50);
      }
      response.end();
      return;
    }
    response.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    requests,
    openFeed,
    url: `https://127.0.0.1:${server.address().port}/latest.json?v={{current_version}}&t={{target}}-{{arch}}`,
    // A request still held (the feed, a download) would keep close() waiting: its connection is dropped.
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}

// An install folder holding the program under test, and a data folder where the launch check is off
// unless `launchCheck` is true.
async function prepare(folder, { launchCheck = false } = {}) {
  const install = path.join(folder, "install");
  await mkdir(path.join(install, "bin"), { recursive: true });
  await mkdir(path.join(install, "share/quillory"), { recursive: true });
  await copyFile(programPath, path.join(install, "bin/quillory"));
  await chmod(path.join(install, "bin/quillory"), 0o755);
  await writeFile(path.join(install, "share/quillory/release.txt"), "0.1.0\n");
  const data = path.join(folder, "data");
  await mkdir(data);
  if (launchCheck) return { install, data };
  const setup = await startQuillory({ env: { XDG_DATA_HOME: data } });
  try {
    const answer = await setup.call("set_app_preference", { key: "auto_update_on_launch", value: "false" });
    assert.ok(answer.ok, answer.error);
  } finally {
    await setup.stop();
  }
  return { install, data };
}

// Every file of a folder with the hash of its bytes.
async function snapshot(folder) {
  const files = {};
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath, entry.name);
    files[path.relative(folder, file)] = createHash("sha256").update(await readFile(file)).digest("hex");
  }
  return files;
}

// The installed program, its updater pointed at the test host and trusting its certificate.
const startInstalled = (install, data, host, release, env = {}) =>
  startQuillory({
    program: path.join(install, "bin/quillory"),
    env: { XDG_DATA_HOME: data, ...env },
    args: ["--update-endpoint", host.url, "--update-ca", release.cert],
  });

async function openUpdatesTab(app) {
  const button = await app.browser.$("//button[contains(., 'Preferences')]");
  await button.waitForClickable({ timeout: 10000 });
  await button.click();
  await app.browser.$("//button[@role='tab' and text()='Updates']").click();
}

const statusLine = (app) => app.browser.execute(() => document.querySelector("[data-update-status]")?.textContent ?? "");

// Runs `body` with a folder of its own. Whatever fails first, the programs started from the folder
// are ended, the program that an update restarted (detached from the test) among them, and the folder
// is removed.
async function withFolder(name, body) {
  const folder = await mkdtemp(path.join(tmpdir(), "quillory-e2e-update-"));
  try {
    return await body(folder);
  } catch (error) {
    console.error(`screenshot of the failure: ${await screenshot(name)}`);
    throw error;
  } finally {
    try {
      await endProgramsRunningFrom(folder);
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  }
}

// Runs `body` with a release host serving `packageFile`, closed whatever fails first.
async function withReleaseHost(release, packageFile, options, body) {
  const host = await startReleaseHost(release, packageFile, options);
  try {
    return await body(host);
  } finally {
    await host.close();
  }
}

test("with the launch check off nothing is asked; a manual check installs the signed release and restarts", () =>
  withFolder("update-install", async (folder) => {
    const restartMark = path.join(folder, "restarted");
    const release = await makeRelease(folder, restartMark);
    const { install, data } = await prepare(folder);
    await withReleaseHost(release, release.release, {}, async (host) => {
      const app = await startInstalled(install, data, host, release);
      try {
        // The launch check would have asked by now: the preferences load within the first paint.
        await openUpdatesTab(app);
        await sleep(2000);
        assert.deepEqual(host.requests, [], "no request with Auto-check on launch off");

        await app.browser.$("//button[contains(., 'Check for updates')]").click();
        const lines = new Set();
        const deadline = Date.now() + 30000;
        while (Date.now() < deadline) {
          const line = await statusLine(app).catch(() => null);
          if (line === null) break;  // the program ended for its restart
          if (line.startsWith("Downloading")) lines.add(line);
          assert.ok(!line.startsWith("Update failed"), line);
          if (await stat(restartMark).catch(() => null)) break;
        }
        assert.ok(lines.size >= 2, `the progress line moves: ${[...lines].join(" | ")}`);
        for (const line of lines) assert.match(line, /^Downloading… \d{1,3}%$/);
        assert.deepEqual(host.requests, ["/latest.json?v=0.1.0&t=linux-x86_64", "/release.tar.gz"]);

        // The program starts again from the new files.
        const started = Date.now();
        while (!(await stat(restartMark).catch(() => null)) && Date.now() - started < 15000) await sleep(100);
        assert.equal(await readFile(restartMark, "utf8"), "started \n");
        assert.equal(await readFile(path.join(install, "share/quillory/release.txt"), "utf8"), "0.2.0\n");
        assert.match(await readFile(path.join(install, "bin/quillory"), "utf8"), /^#!\/bin\/sh/);
        assert.deepEqual((await readdir(install)).filter((name) => name.startsWith(".tmp-updater-")), []);
      } finally {
        await app.stop();
      }
    });
  }));

test("a tampered release shows the failure and leaves the installed files as they were", () =>
  withFolder("update-tampered", async (folder) => {
    const release = await makeRelease(folder, path.join(folder, "restarted"));
    const { install, data } = await prepare(folder);
    const before = await snapshot(install);
    await withReleaseHost(release, release.tampered, {}, async (host) => {
      const app = await startInstalled(install, data, host, release);
      try {
        await openUpdatesTab(app);
        await app.browser.$("//button[contains(., 'Check for updates')]").click();
        await app.browser.waitUntil(async () => (await statusLine(app)).startsWith("Update failed: "), {
          timeout: 30000,
          timeoutMsg: "no failure shown",
        });
        assert.equal(await statusLine(app), "Update failed: The update's signature does not match the downloaded file");
        assert.deepEqual(await snapshot(install), before);
        assert.deepEqual((await readdir(install)).filter((name) => name.startsWith(".tmp-updater-")), []);
        assert.equal(await app.browser.$("//button[contains(., 'Check for updates')]").isEnabled(), true);
      } finally {
        await app.stop();
      }
    });
  }));

test("with the launch check on the program installs the signed release by itself and restarts", () =>
  withFolder("update-at-launch", async (folder) => {
    const restartMark = path.join(folder, "restarted");
    const release = await makeRelease(folder, restartMark);
    const { install, data } = await prepare(folder, { launchCheck: true });
    // The feed answers once the test has the window, so the restart cannot come before.
    await withReleaseHost(release, release.release, { held: true }, async (host) => {
      const app = await startInstalled(install, data, host, release);
      try {
        host.openFeed();
        const started = Date.now();
        while (!(await stat(restartMark).catch(() => null)) && Date.now() - started < 30000) await sleep(100);
        assert.equal(await readFile(restartMark, "utf8"), "started \n");
        assert.deepEqual(host.requests, ["/latest.json?v=0.1.0&t=linux-x86_64", "/release.tar.gz"]);
        assert.equal(await readFile(path.join(install, "share/quillory/release.txt"), "utf8"), "0.2.0\n");
      } finally {
        await app.stop();
      }
    });
  }));

test("killed while it moves the files of an update, the program's next start leaves them wholly old or wholly new", () =>
  withFolder("update-killed", async (folder) => {
    const release = await makeRelease(folder, path.join(folder, "restarted"));
    // A release of 400 files that replace installed ones. Its program starts this program from the
    // install folder too, so that whichever is installed after the kill finishes or undoes the update.
    const stage = path.join(folder, "stage");
    const many = (root) => path.join(root, "share/quillory/many");
    await mkdir(many(stage), { recursive: true });
    await writeFile(path.join(stage, "bin/quillory"), '#!/bin/sh\nexec "$(dirname "$0")/quillory-real" "$@"\n');
    const { install, data } = await prepare(folder);
    await copyFile(programPath, path.join(install, "bin/quillory-real"));
    await mkdir(many(install), { recursive: true });
    for (let i = 0; i < 400; i += 1) {
      await writeFile(path.join(many(stage), `f${i}`), `new ${i}\n`);
      await writeFile(path.join(many(install), `f${i}`), `old ${i}\n`);
    }
    const large = path.join(folder, "quillory-0.2.0-linux-x86_64.tar.gz");
    await run("tar", ["-czf", large, "-C", stage, "."]);
    await run("minisign", ["-S", "-q", "-s", secretKey, "-m", large, "-x", `${large}.minisig`,
      "-t", "file:quillory-0.2.0-linux-x86_64.tar.gz\tversion:0.2.0"]);
    const signed = { ...release, signature: Buffer.from(await readFile(`${large}.minisig`)).toString("base64") };
    const before = await snapshot(install);
    const marker = path.join(folder, "paused");

    await withReleaseHost(signed, large, {}, async (host) => {
      // Held just before the 201st of its 403 moves, and killed there.
      const app = await startInstalled(install, data, host, signed, pauseAt("update-move", 201, marker));
      try {
        await openUpdatesTab(app);
        await app.browser.$("//button[contains(., 'Check for updates')]").click();
        const program = await waitForPause(marker, "the update's 201st move");
        process.kill(program, "SIGKILL");
      } finally {
        await app.stop();
      }
      const moved = (await Promise.all((await readdir(many(install))).map((name) => readFile(path.join(many(install), name), "utf8"))))
        .filter((text) => text.startsWith("new")).length;
      console.log(`killed with ${moved} of 400 files moved`);
      assert.ok(moved > 0 && moved < 400, `killed while it moved the files: ${moved} of 400 moved`);
      assert.equal((await readdir(install)).filter((name) => name.startsWith(".tmp-updater-")).length, 1, "the journal is left");

      const again = await startInstalled(install, data, host, signed);
      try {
        // The window is open: the start undid the update before, since the program was not yet moved.
        assert.deepEqual(await snapshot(install), before, "the installation is wholly old");
        assert.deepEqual((await readdir(install)).filter((name) => name.startsWith(".tmp-updater-")), []);
      } finally {
        await again.stop();
      }
    });
  }));
