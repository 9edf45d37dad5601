// Start-up failures end the program with status 101 and say why on the error stream.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { test } from "node:test";
import { programPath } from "../lib/quillory.mjs";

test("without a display the program fails with status 101", () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(programPath, [], { env, encoding: "utf8", timeout: 20000 });
  assert.equal(result.status, 101);
  assert.match(result.stderr, /^error while running the application: cannot open the display$/m);
});
