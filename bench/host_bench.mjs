// Start-up and bridge figures of the real program under Xvfb (run through bench/host_bench.sh):
//   first_paint: from the program's process start to the page's first contentful paint, as the page
//     reports it through the bridge to the program (test builds), which measures it from its own start;
//   bridge_overhead: the mean round trip of a small command through window.quillory.invoke, less
//     the mean time of the same command through tools/quillory-invoke (the dispatcher alone);
//   bridge_empty_round_trip: the mean round trip of a call the host answers without any command work.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startQuillory } from "../tests/e2e/lib/quillory.mjs";

const invokeTool = process.env.QUILLORY_INVOKE;
const runs = Number(process.env.QUILLORY_BENCH_STARTS ?? 5);
const calls = 300;
const command = { cmd: "get_app_preference", args: { key: "theme" } };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function measureStart() {
  const app = await startQuillory();
  try {
    // The page reports its first paint to the program, which answers with the milliseconds since
    // its own process start; the page keeps that answer.
    const firstPaint = await app.browser.executeAsync((done) => {
      const read = () => {
        if (window.__quilloryFirstPaint !== undefined) done(window.__quilloryFirstPaint);
        else setTimeout(read, 20);
      };
      read();
    });
    if (typeof firstPaint !== "number") throw new Error("the program did not record the page's first paint");
    const meanRoundTrip = (name, args) =>
      app.browser.executeAsync(async (name, args, calls, done) => {
        // The page's clock is coarse, so the mean over many calls in a row is taken.
        await window.quillory.invoke(name, args);
        const begin = performance.now();
        for (let i = 0; i < calls; ++i) await window.quillory.invoke(name, args);
        done((performance.now() - begin) / calls);
      }, name, args, calls);
    const bridge = await meanRoundTrip(command.cmd, command.args);
    // A call the host answers itself: the bridge with no command work at all.
    const empty = await meanRoundTrip("plugin:app|name", {});
    return { firstPaint, bridge, empty };
  } finally {
    await app.stop();
  }
}

function measureDispatcher() {
  const dataHome = mkdtempSync(path.join(tmpdir(), "quillory-bench-"));
  try {
    const line = JSON.stringify(command) + "\n";
    const time = (count) => {
      const begin = process.hrtime.bigint();
      const result = spawnSync(invokeTool, { input: line.repeat(count), env: { ...process.env, XDG_DATA_HOME: dataHome } });
      if (result.status !== 0) throw new Error(`quillory-invoke failed: ${result.stderr}`);
      return Number(process.hrtime.bigint() - begin) / 1e6;
    };
    time(1);  // creates the database
    const one = median([0, 1, 2, 3, 4].map(() => time(1)));
    const many = median([0, 1, 2].map(() => time(calls + 1)));
    return (many - one) / calls;
  } finally {
    rmSync(dataHome, { recursive: true, force: true });
  }
}

const starts = [];
const bridges = [];
const empties = [];
for (let i = 0; i < runs; ++i) {
  const { firstPaint, bridge, empty } = await measureStart();
  starts.push(firstPaint);
  bridges.push(bridge);
  empties.push(empty);
}
console.log(`first paint of each start: ${starts.map((ms) => ms.toFixed(0)).join(" ")} ms`);
const dispatcher = measureDispatcher();
const overhead = median(bridges) - dispatcher;
console.log(`BENCH host_first_paint ${median(starts).toFixed(0)} ms goal <= 1500`);
console.log(`BENCH host_bridge_round_trip ${median(bridges).toFixed(3)} ms goal <= ${(dispatcher + 2).toFixed(3)}`);
console.log(`BENCH host_bridge_overhead ${overhead.toFixed(3)} ms goal <= 2`);
console.log(`BENCH host_bridge_empty_round_trip ${median(empties).toFixed(3)} ms goal <= 2`);
