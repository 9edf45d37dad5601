// How the program ends: start-up failures with status 101 and a line on the error stream, quit_app
// and Ctrl+Q with status 0.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { test } from "../lib/timeLimitedTest.mjs";
import { exitRecorder, programPath, startQuillory } from "../lib/quillory.mjs";

test("without a display the program fails with status 101", () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(programPath, [], { env, encoding: "utf8", timeout: 20000 });
  assert.equal(result.status, 101);
  assert.match(result.stderr, /^error while running the application: cannot open the display$/m);
});

// Starts the program, lets `end` end it, and answers the status it ended with ("" if it did not end).
async function endingStatus(end) {
  const recorder = await exitRecorder();
  try {
    const app = await startQuillory({ program: recorder.program });
    try {
      await end(app);
      return await recorder.exited();
    } finally {
      await app.stop();
    }
  } finally {
    await recorder.remove();
  }
}

test("quit_app ends the program with status 0", async () => {
  const status = await endingStatus((app) =>
    // The session may lose the program before the script's answer arrives.
    app.browser
      .execute(() => {
        window.quillory.invoke("quit_app", {});
      })
      .catch(() => {}),
  );
  assert.equal(status, "0");
});

test("Ctrl+Q quits with status 0", async () => {
  const status = await endingStatus((app) => app.key("ctrl+q"));
  assert.equal(status, "0");
});
