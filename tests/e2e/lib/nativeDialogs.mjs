// Answering the program's native dialogs, which WebDriver cannot reach: they are found by their
// title on the X display and driven with xdotool.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The newest visible window whose title matches `pattern` (an xdotool regular expression), other than `except`.
export async function findWindow(pattern, { except = null, timeout = 10000 } = {}) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", pattern]).catch(() => ({ stdout: "" }));
    const id = stdout.trim().split("\n").filter((line) => line && line !== except).at(-1);
    if (id) return id;
    await sleep(100);
  }
  throw new Error(`no window named ${pattern}`);
}

async function keys(window, ...combinations) {
  await run("xdotool", ["windowfocus", "--sync", window]);
  for (const combination of combinations) await run("xdotool", ["key", "--clearmodifiers", combination]);
}

async function type(window, text) {
  await run("xdotool", ["windowfocus", "--sync", window]);
  await run("xdotool", ["type", "--delay", "2", text]);
}

// The file chooser titled `title`: types `path` into its location field and accepts it.
export async function chooseInFileDialog(title, path, { timeout = 10000 } = {}) {
  const dialog = await findWindow(`^${title}$`, { timeout });
  await keys(dialog, "ctrl+l");
  await keys(dialog, "ctrl+a");
  await type(dialog, path);
  // The field completes a folder with its only sub-folder, selected after the cursor: drop that.
  await sleep(500);
  await keys(dialog, "Delete", "Return");
  return dialog;
}

// Calls the save dialog from the page with `options` and accepts what it offers (the folder and name
// of options.defaultPath), which grants that path to the page; answers the dialog's result.
export async function acceptSaveDialog(app, options) {
  await app.browser.execute((options) => {
    window.__saveDialogAnswer = "waiting";
    window.quillory
      .invoke("plugin:dialog|save", { options })
      .then((value) => (window.__saveDialogAnswer = value), (failure) => (window.__saveDialogAnswer = `failed: ${failure}`));
  }, options);
  const dialog = await findWindow(`^${options.title}$`);
  await keys(dialog, "Return");
  await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__saveDialogAnswer)) !== "waiting", {
    timeout: 30000,
    timeoutMsg: "the save dialog did not answer",
  });
  return app.browser.execute(() => window.__saveDialogAnswer);
}

// The file chooser titled `title`: closes it as cancelled.
export async function cancelFileDialog(title) {
  const dialog = await findWindow(`^${title}$`);
  await keys(dialog, "Escape");
}

// Makes window.alert record its messages in the page, besides showing the native message box.
export async function recordAlerts(app) {
  await app.browser.execute(() => {
    window.__alerts = [];
    const show = window.alert;
    window.alert = (message) => {
      window.__alerts.push(String(message));
      show(message);
    };
  });
}

// Waits for the next alert the page shows, closes its message box and answers its text.
export async function nextAlert(app, { timeout = 15000 } = {}) {
  await app.browser.waitUntil(async () => (await app.browser.execute(() => window.__alerts.length)) > 0, {
    timeout,
    timeoutMsg: "no alert was shown",
  });
  const message = await app.browser.execute(() => window.__alerts.shift());
  const box = await findWindow("^Quillory$", { except: app.window });
  await keys(box, "Return");
  return message;
}

// Environment under which GTK's file chooser starts in the program's working folder rather than in
// its list of recent files, where a typed folder cannot be chosen. Pass it as startQuillory's env.
export async function fileChooserEnv(folder) {
  const { mkdir, writeFile } = await import("node:fs/promises");
  const settings = `${folder}/config/glib-2.0/settings`;
  await mkdir(settings, { recursive: true });
  await writeFile(`${settings}/keyfile`, "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n");
  return { GSETTINGS_BACKEND: "keyfile", XDG_CONFIG_HOME: `${folder}/config` };
}
