// The levels' frame rate in headless Chromium at 1280×720, builds side by side (a benchmark,
// not a test: ./check does not run it). Each round opens every level in every build in turn, so
// the machine's load falls on all alike; it prints each run, then the medians.
//   node frame-rate.mjs [--rounds N] [--seconds S] [--scenes Level1,Level2] [--trace FILE] [PAGE_DIR...]
// Besides frames a second it reports the browser's GPU process's CPU time a frame (Linux), where
// the software GL rasterises. --trace records three seconds of the first level in the first
// build with Chromium's tracing and prints where each busy thread spent them.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { root, startServer, launch } from "./chromium.mjs";

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    rounds: { type: "string", default: "3" },
    seconds: { type: "string", default: "5" },
    scenes: { type: "string", default: "Level1,Level2,Level3,Level4,Level5" },
    trace: { type: "string" },
  },
});
const pages = positionals.length ? positionals : [join(root, "build/web/web/page")];
const scenes = options.scenes.split(",");
const load = () => readFileSync("/proc/loadavg", "utf8").split(" ")[0];

// Clock ticks (1/100 s) spent by the browser's GPU process, found among its children.
function gpuProcessTicks(browserPid) {
  const children = new Map();
  for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) || []), Number(pid)]);
    } catch {}  // gone meanwhile
  }
  let ticks = 0;
  const visit = (pid) => {
    try {
      if (/--type=gpu-process/.test(readFileSync(`/proc/${pid}/cmdline`, "utf8"))) {
        const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
        ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
      }
    } catch {}
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(browserPid);
  return ticks;
}

// Milliseconds a second each busy thread spent in its most costly trace events.
function summariseTrace(events) {
  const names = new Map();
  for (const e of events) if (e.ph === "M" && e.name === "thread_name") names.set(`${e.pid}:${e.tid}`, e.args.name);
  const timed = events.filter((e) => e.ph === "X" && e.dur);
  let first = Infinity, last = -Infinity;
  for (const e of timed) [first, last] = [Math.min(first, e.ts), Math.max(last, e.ts + e.dur)];
  const seconds = (last - first) / 1e6;
  const byThread = new Map();
  for (const e of timed) {
    const key = `${e.pid}:${e.tid}`;
    if (!byThread.has(key)) byThread.set(key, new Map());
    const totals = byThread.get(key);
    const [time, count] = totals.get(e.name) || [0, 0];
    totals.set(e.name, [time + e.dur, count + 1]);
  }
  for (const [key, totals] of byThread) {
    const top = [...totals].sort((a, b) => b[1][0] - a[1][0]).slice(0, 8);
    if (top[0][1][0] / 1e3 / seconds < 50) continue;  // under 5% busy
    console.log(`  ${names.get(key) || key}`);
    for (const [name, [time, count]] of top) {
      console.log(`    ${(time / 1e3 / seconds).toFixed(0).padStart(5)} ms/s  ${(time / 1e3 / count).toFixed(2).padStart(7)} ms each  ${name}`);
    }
  }
}

const servers = await Promise.all(pages.map((dir) => startServer(dir)));
const chromium = await launch();
const runs = new Map();
try {
  for (let round = 1; round <= Number(options.rounds); ++round) {
    for (const scene of scenes) {
      for (const [i, { url }] of servers.entries()) {
        const page = await chromium.browser.newPage();
        await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, hasTouch: true });
        await page.goto(`${url}?scene=${scene}`, { waitUntil: "load", timeout: 120_000 });
        await page.waitForFunction((s) => window.tiptoe.error !== null ||
                                          (window.tiptoe.firstFrameMs !== null && window.tiptoe.query({}).scene === s),
                                   { timeout: 120_000, polling: 200 }, scene);
        const error = await page.evaluate(() => window.tiptoe.error);
        if (error) throw new Error(`${pages[i]} ${scene}: ${error}`);
        await new Promise((r) => setTimeout(r, 2500));  // the first frames compile shaders
        const frame = () => page.evaluate(() => window.tiptoe.query({}).frame);
        const pid = chromium.browser.process().pid;
        const [f0, g0, t0] = [await frame(), gpuProcessTicks(pid), Date.now()];
        await new Promise((r) => setTimeout(r, Number(options.seconds) * 1000));
        const [f1, g1, t1] = [await frame(), gpuProcessTicks(pid), Date.now()];
        const fps = (f1 - f0) * 1000 / (t1 - t0), gpuMs = (g1 - g0) * 10 / Math.max(1, f1 - f0);
        const key = `${scene} ${pages[i]}`;
        runs.set(key, [...(runs.get(key) || []), { fps, gpuMs }]);
        console.log(`round ${round} ${key}: ${fps.toFixed(1)} fps, GPU process ${gpuMs.toFixed(0)} ms CPU a frame, load ${load()}`);
        if (options.trace && round === 1 && scene === scenes[0] && i === 0) {
          await page.tracing.start({ path: options.trace, categories: ["toplevel", "gpu", "cc", "viz", "blink", "v8",
                                                                       "disabled-by-default-gpu.service", "gpu.angle"] });
          await new Promise((r) => setTimeout(r, 3000));
          const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
          console.log(`trace of ${key} (${options.trace}):`);
          summariseTrace(trace.traceEvents);
        }
        await page.close();
      }
    }
  }
} finally {
  await chromium.close();
  for (const { child } of servers) child.kill();
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [key, list] of runs) {
  console.log(`median ${key}: ${median(list.map((r) => r.fps)).toFixed(1)} fps (${list.map((r) => r.fps.toFixed(1)).join(" ")}), ` +
              `GPU process ${median(list.map((r) => r.gpuMs)).toFixed(0)} ms a frame`);
}
