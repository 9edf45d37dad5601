// End-to-end harness: drives the real program under Xvfb through WebKitWebDriver and webdriverio.
//
// Run the suites with tests/e2e/run (it starts Xvfb). In a test file (tests/e2e/specs/*.test.mjs):
//
//   import { test } from "../lib/timeLimitedTest.mjs";          // node:test with a limit per test
//   import { withQuillory } from "../lib/quillory.mjs";
//
//   test("lists projects", () => withQuillory("lists-projects", async (app) => {
//     const answer = await app.call("list_projects", {});  // { ok: true, value } or { ok: false, error }
//     await app.listen("menu://new-project");              // records that event from now on
//     await app.key("ctrl+n");                             // xdotool key into the window
//     await app.waitForEvent("menu://new-project");        // -> [{ event, payload }, ...]
//     app.browser;                                          // the webdriverio browser, for the page itself
//     const source = await startDragSource([file]);         // a window offering `file` as a file drag
//     await dragWithMouse(source.center, { x: 400, y: 300 }); // press, move in steps, release
//     await pressCloseButton(app.window);                   // the window's close button
//   }));
//
// To see how the program ends, start it as exitRecorder().program and wait for recorder.exited();
// app.dataHome stays until app.stop(), so the database can be read after the program has ended.
//
// withQuillory gives each call a fresh data folder (XDG_DATA_HOME, removed afterwards), a WebKitWebDriver
// on a free port and a session that starts the program with --automation; when the body throws, a
// screenshot of the screen is saved as tests/e2e/artifacts/<name>-<time>-<pid>.png. startQuillory()
// and app.stop() do the same by hand. The program is build/test/src/host/quillory, or $QUILLORY_BIN.
// Tests are declared with lib/timeLimitedTest.mjs, whose limit stops the programs started here.
import { execFile, spawn } from "node:child_process";
import { chmod, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { remote } from "webdriverio";
import { descendantsRunning, END_LIMIT_MS, endChild, endFound } from "./processes.mjs";
import { artifactsDir, screenshot } from "./screenshot.mjs";
import { releaseOnTimeLimit, timeLimitReached } from "./timeLimitedTest.mjs";

export { artifactsDir, screenshot };

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
export const e2eDir = path.resolve(here, "..");
export const repoDir = path.resolve(e2eDir, "../..");
export const programPath = process.env.QUILLORY_BIN ?? path.join(repoDir, "build/test/src/host/quillory");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long the driver, the page and the window may take to come up: a start on a loaded machine
// has taken 12 s.
const STARTUP_LIMIT_MS = 60_000;

// Settles as `promise` does, or rejects after `ms`.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`${what} took over ${ms} ms`)), ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, driver) {
  const deadline = Date.now() + STARTUP_LIMIT_MS;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error("WebKitWebDriver did not start");
}

// The window's id on the X display, for xdotool.
async function windowId() {
  const deadline = Date.now() + STARTUP_LIMIT_MS;
  while (Date.now() < deadline) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Quillory$"]).catch(() => ({ stdout: "" }));
    const id = stdout.trim().split("\n").filter(Boolean).at(-1);
    if (id) return id;
    await sleep(100);
  }
  throw new Error("the Quillory window did not appear");
}

// Options: env (more environment for the program), program (another executable to start), args (more
// arguments after --automation).
export async function startQuillory({ env = {}, program = programPath, args = [] } = {}) {
  await stat(program).catch(() => {
    throw new Error(`no program at ${program}: build the test preset or set QUILLORY_BIN`);
  });
  const dataHome = await mkdtemp(path.join(tmpdir(), "quillory-e2e-"));
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, ...env },
    stdio: ["ignore", "ignore", "inherit"],
  });
  // The program the driver starts, possibly through a script (exitRecorder): known by its executable.
  const executables = [...new Set([program, programPath])];
  let startedPrograms = [];
  let stopping = null;
  const forgetRelease = releaseOnTimeLimit(() => app.stop());
  const app = {
    dataHome,
    driver,
    browser: null,
    window: null,
    // Ends the session, the driver and the program, each within a limit; safe to call again.
    stop() {
      stopping ??= (async () => {
        forgetRelease();
        // Found while the driver still holds them: once it ends they belong to nobody.
        const programs = [...startedPrograms, ...(await descendantsRunning(driver.pid, executables))];
        if (app.browser) await within(app.browser.deleteSession(), END_LIMIT_MS, "ending the session").catch(() => {});
        app.browser = null;
        await endChild(driver);
        await endFound(programs);
        // The program's web processes may still be writing their storage there while they exit.
        await rm(dataHome, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      })();
      return stopping;
    },
    // window.quillory.invoke(name, args), settled as { ok: true, value } or { ok: false, error }.
    async call(name, args = {}) {
      return app.browser.executeAsync(
        (name, args, done) => {
          // An answer with a field named "error" would be taken for a failed script by WebKitWebDriver.
          window.quillory.invoke(name, args).then(
            (value) => done({ ok: true, value }),
            (failure) => done({ ok: false, failure }),
          );
        },
        name,
        args,
      ).then(({ ok, value, failure }) => (ok ? { ok, value } : { ok, error: failure }));
    },
    // Starts recording `event` in the page; resolves once the subscription is in place.
    async listen(event) {
      const answer = await app.browser.executeAsync((event, done) => {
        window.__e2eEvents ??= {};
        window.__e2eEvents[event] ??= [];
        window.quillory.listen(event, (message) => window.__e2eEvents[event].push(message)).then(
          () => done({ ok: true }),
          (failure) => done({ ok: false, failure }),
        );
      }, event);
      if (!answer.ok) throw new Error(`listen ${event} failed: ${answer.failure}`);
    },
    async events(event) {
      return app.browser.execute((event) => (window.__e2eEvents?.[event] ?? []).slice(), event);
    },
    async waitForEvent(event, { count = 1, timeout = 5000 } = {}) {
      let received = [];
      await app.browser.waitUntil(
        async () => {
          received = await app.events(event);
          return received.length >= count;
        },
        { timeout, timeoutMsg: `no ${event} within ${timeout} ms` },
      );
      return received;
    },
    // Types a key combination (xdotool syntax, e.g. "ctrl+n") into the focused window.
    async key(combination) {
      await run("xdotool", ["windowfocus", "--sync", app.window]);
      await run("xdotool", ["key", "--clearmodifiers", combination]);
    },
  };
  try {
    await waitForDriver(port, driver);
    app.browser = await remote({
      hostname: "127.0.0.1",
      port,
      logLevel: "warn",
      connectionRetryCount: 0,
      capabilities: {
        browserName: "Quillory",
        // WebKitWebDriver speaks classic WebDriver only; without this webdriverio asks for BiDi.
        "wdio:enforceWebDriverClassic": true,
        "webkitgtk:browserOptions": { binary: program, args: ["--automation", ...args] },
      },
    });
    await app.browser.waitUntil(
      () => app.browser.execute(() => document.readyState === "complete" && typeof window.quillory === "object"),
      { timeout: STARTUP_LIMIT_MS, timeoutMsg: "the built-in page did not load" },
    );
    startedPrograms = await descendantsRunning(driver.pid, executables);
    app.window = await windowId();
  } catch (error) {
    console.error(`screenshot of the failed start: ${await screenshot("startup-failure")}`);
    await app.stop();
    throw error;
  }
  return app;
}

// Runs `body` with a fresh program; saves a screenshot named `name` when it fails.
export async function withQuillory(name, body, options) {
  const app = await startQuillory(options);
  try {
    return await body(app);
  } catch (error) {
    // At the time limit the screenshot is taken before the program is stopped, and this failure follows from that.
    if (!timeLimitReached()) console.error(`screenshot of the failure: ${await screenshot(name)}`);
    throw error;
  } finally {
    await app.stop();
  }
}

// The id of the newest visible window whose title matches `name` (a pattern), waiting up to `timeout` ms.
export async function findWindow(name, { timeout = 30000 } = {}) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", name]).catch(() => ({ stdout: "" }));
    const id = stdout.trim().split("\n").filter(Boolean).at(-1);
    if (id) return id;
    await sleep(100);
  }
  throw new Error(`no window named ${name}`);
}

// The window's position and size on the screen.
export async function windowGeometry(id) {
  const { stdout } = await run("xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (key) => Number(stdout.match(new RegExp(`^${key}=(\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

// Builds the C fixture tests/e2e/fixtures/<name>.c against the pkg-config package `library`, once per
// change of its source; answers the program's path.
async function fixtureProgram(name, library) {
  const source = path.join(e2eDir, `fixtures/${name}.c`);
  const { mtimeMs } = await stat(source);
  const binary = path.join(tmpdir(), `quillory-e2e-${name.replaceAll("_", "-")}-${Math.floor(mtimeMs)}`);
  if (!(await stat(binary).catch(() => null))) {
    const { stdout: flags } = await run("pkg-config", ["--cflags", "--libs", library]);
    await run("cc", ["-o", binary, source, ...flags.trim().split(/\s+/)]);
  }
  return binary;
}

// Presses the window's close button as a window manager would (Xvfb has none): the window is asked to
// close with a WM_DELETE_WINDOW message.
export async function pressCloseButton(window) {
  await run(await fixtureProgram("close_window", "x11"), [String(window)]);
}

// A program to start in place of the real one that runs it and notes the status it ended with.
// exited() waits up to `timeout` ms for that status ("" when the program did not end); remove() when done.
export async function exitRecorder() {
  const folder = await mkdtemp(path.join(tmpdir(), "quillory-e2e-exit-"));
  const statusFile = path.join(folder, "status");
  const program = path.join(folder, "quillory");
  await writeFile(program, `#!/bin/sh\n"${programPath}" "$@"\necho $? > "${statusFile}"\n`);
  await chmod(program, 0o755);
  return {
    program,
    async exited({ timeout = 10000 } = {}) {
      const deadline = Date.now() + timeout;
      let status = "";
      while (!status && Date.now() < deadline) {
        await sleep(100);
        status = await readFile(statusFile, "utf8").catch(() => "");
      }
      return status.trim();
    },
    remove: () => rm(folder, { recursive: true, force: true }),
  };
}

// Starts the drag-source fixture at (x, y); it offers `paths` as a drag of text/uri-list (an entry
// that begins with "file://" is offered as that URI, so that a test can offer a name that is not
// valid text). Call source.stop() when done.
export async function startDragSource(paths, { x = 1500, y = 100 } = {}) {
  const binary = await fixtureProgram("drag_source", "gtk+-3.0");
  const child = spawn(binary, [String(x), String(y), ...paths], { stdio: ["ignore", "pipe", "inherit"] });
  const stop = () => endChild(child);
  const forgetRelease = releaseOnTimeLimit(stop);
  const ready = new Promise((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`drag source exited with ${code}`)));
    child.stdout.on("data", (data) => {
      if (String(data).includes("ready")) resolve();
    });
  });
  try {
    await within(ready, STARTUP_LIMIT_MS, "the drag source's start");
  } catch (error) {
    await stop();
    throw error;
  }
  await sleep(200);
  return {
    center: { x: x + 100, y: y + 100 },
    async stop() {
      forgetRelease();
      await stop();
    },
  };
}

// Presses the left button at `from`, moves to each point of `through` in small steps, and releases
// there, as a user's drag would.
export async function dragWithMouse(from, ...through) {
  await run("xdotool", ["mousemove", "--sync", String(from.x), String(from.y), "mousedown", "1"]);
  let at = from;
  for (const to of through) {
    for (let step = 1; step <= 10; ++step) {
      const x = Math.round(at.x + ((to.x - at.x) * step) / 10);
      const y = Math.round(at.y + ((to.y - at.y) * step) / 10);
      await run("xdotool", ["mousemove", "--sync", String(x), String(y)]);
      await sleep(30);
    }
    at = to;
  }
  await sleep(150);
  await run("xdotool", ["mouseup", "1"]);
  await sleep(100);
}
