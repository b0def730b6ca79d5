// The web build's size and speed against their goals (docs/performance.md):
//   - the whole page as a server sends it (gzip, as web/serve.mjs does): at most 3 MB;
//   - from navigation to the first drawn frame, in headless chromium from a
//     local server with nothing cached: under 1 s; the menu at most 100 ms
//     after the 1.5 s intro ends;
//   - the frame cost over the Level-20 replay with the fixed frame time: the
//     browser's step (a headless engine in the page, one step an animation
//     frame) at most 3 times the native step's 99th percentile, measured in
//     the same run on the same work paced the same way (bench/paced_bench: one
//     step, then the rest of a 60 Hz frame idle), the two in turns; the
//     player's frame in the page (the step, drawing with WebGL and the
//     present), and the native step in a tight loop (bench/replay_bench),
//     beside them;
//   - the browser's memory for the game (WebAssembly memory and the JavaScript
//     heap, from the DevTools protocol's performance metrics): under 64 MB.
// Usage, after scripts/test (its build/bench/) and scripts/web --build-only:
//   node bench/web_bench.mjs [--runs N] [--rounds N]
// (--runs: page loads for the start-up figures, 5; --rounds: turns of the
// browser's and the native step, 3.)
// Exits 1 when a goal is missed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import * as h from '../tests/web/harness.mjs';

const MB = 1e6;
const option = (name, fallback) =>
  process.argv.includes(name) ? Number(process.argv[process.argv.indexOf(name) + 1]) || fallback : fallback;
const runs = option('--runs', 5);
const stepRounds = option('--rounds', 3);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
const quantile = (v, p) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) * p)];
const results = [];
function goal(what, figure, budget, met) {
  results.push({ what, figure, budget, met });
}

// --- size ------------------------------------------------------------------------
function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)],
  );
}
const sizes = files(h.DIST).map((f) => {
  const raw = fs.readFileSync(f);
  return { file: path.relative(h.DIST, f), raw: raw.length, gzip: zlib.gzipSync(raw, { level: 9 }).length };
});
sizes.sort((a, b) => b.gzip - a.gzip);
const total = sizes.reduce((s, f) => s + f.gzip, 0);
console.log('| file | bytes | gzip |\n|---|---|---|');
for (const f of sizes) console.log(`| ${f.file} | ${f.raw.toLocaleString('en')} | ${f.gzip.toLocaleString('en')} |`);
goal('page, gzip', `${(total / MB).toFixed(2)} MB`, '≤ 3 MB', total <= 3 * MB);

// --- the browser -----------------------------------------------------------------
const server = await h.serve(h.DIST, { isolated: true });

// One fresh browser (nothing cached) at the address; the page's measurements once `done` holds.
async function measured(url, done, timeout = 60000) {
  const browser = await h.launch();
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    await page.addInitScript(() => {
      window.tapclimbMeasure = {};
    });
    await page.goto(url);
    await page.waitForFunction(done, null, { timeout, polling: 50 });
    const cdp = await browser.newCDPSession(page);
    await cdp.send('Performance.enable');
    const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const m = await page.evaluate(() => ({ ...window.tapclimbMeasure, wasm: Module.HEAP8.length, isolated: crossOriginIsolated }));
    assertClean(browser);
    return { ...m, jsHeap: metrics.JSHeapUsedSize };
  } finally {
    await browser.close();
  }
}
function assertClean(browser) {
  if (browser.problems.length) throw new Error('the page had problems:\n' + browser.problems.join('\n'));
}

const starts = [];
for (let i = 0; i < runs; i++) starts.push(await measured(server.url, () => window.tapclimbMeasure.menu !== undefined));
const firstFrame = median(starts.map((s) => s.firstFrame));
const menuAfterIntro = median(starts.map((s) => s.menu - s.firstFrame - 1500));
console.log(`\nstart-up over ${runs} loads: first frame ${starts.map((s) => s.firstFrame.toFixed(0)).join(', ')} ms;` +
  ` menu after the intro ${starts.map((s) => (s.menu - s.firstFrame - 1500).toFixed(0)).join(', ')} ms`);
goal('navigation to the first drawn frame (median)', `${firstFrame.toFixed(0)} ms`, '< 1000 ms', firstFrame < 1000);
goal('menu after the 1.5 s intro ends (median)', `${menuAfterIntro.toFixed(0)} ms`, '≤ 100 ms', menuAfterIntro <= 100);

const replay = h.readReplay(path.join(h.REPLAYS, 'level20.input'));
// The replay's flags without its trace: the native figures (bench/Player.h)
// write none, so both do the same work.
const untraced = (flags) => flags.filter((f, i) => f !== '--trace' && flags[i - 1] !== '--trace');
const replayAddress = (extra) =>
  h.address(server.url, {
    args: ['--data-dir', '/run', '--dt', h.DT, '--ads-fill', '0', ...extra,
      ...untraced(h.replayFlags(replay, '/content/Replays/level20.input', '/run/trace.jsonl'))],
    prefs: replay.prefs,
  });
const ended = () => window.Module && Module.tapclimbExitCode !== undefined;
const nativeBench = (name, args = []) =>
  JSON.parse(
    execFileSync(path.join(h.NATIVE_BUILD, 'bench', name), [...args, '--benchmark_format=json'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    }),
  ).benchmarks[0];
const frames = (run) => ({ p50: quantile(run.costs, 0.5), p99: quantile(run.costs, 0.99), n: run.costs.length });

// The browser's step and the native paced step in turns, so that both see the
// same load on a shared machine; the goal is judged on the median round.
const rounds = [];
for (let i = 0; i < stepRounds; i++) {
  const stepRun = await measured(replayAddress(['--headless']), ended, 180000);
  if (!stepRun.isolated) console.log('warning: the page is not cross-origin isolated; its clock is coarse');
  const paced = nativeBench('paced_bench');
  const browser = frames(stepRun);
  rounds.push({
    browser,
    native: { p50: paced.frame_p50_us / 1000, p99: paced.frame_p99_us / 1000 },
    ratio: browser.p99 / (paced.frame_p99_us / 1000),
  });
}
const drawnRun = await measured(replayAddress([]), ended, 180000);
await server.stop();
const loop = nativeBench('replay_bench', ['--benchmark_filter=BM_Frames_Level20']);

const ms = (v) => `${v.toFixed(3)} ms`;
const drawn = frames(drawnRun);
console.log(`\n| Level-20 replay (${replay.frames} frames) | p50 | p99 |\n|---|---|---|`);
rounds.forEach((r, i) => {
  console.log(`| round ${i + 1}: native step, paced at 60 Hz (paced_bench) | ${ms(r.native.p50)} | ${ms(r.native.p99)} |`);
  console.log(`| round ${i + 1}: browser step (headless engine in the page) | ${ms(r.browser.p50)} | ${ms(r.browser.p99)} |`);
});
console.log(`| native step, tight loop (replay_bench) | ${ms(loop.frame_p50_us / 1000)} | ${ms(loop.frame_p99_us / 1000)} |`);
console.log(`| browser frame (step, WebGL drawing, present) | ${ms(drawn.p50)} | ${ms(drawn.p99)} |`);
const ratio = median(rounds.map((r) => r.ratio));
console.log(`\nbrowser p99 / native p99 by round: ${rounds.map((r) => r.ratio.toFixed(2)).join(', ')}`);
goal(`browser step p99 / native step p99 (median of ${stepRounds} rounds)`, `${ratio.toFixed(2)}×`, '≤ 3×', ratio <= 3);

const memory = drawnRun.wasm + drawnRun.jsHeap;
console.log(`\nmemory after the drawn replay: WebAssembly ${(drawnRun.wasm / MB).toFixed(1)} MB + JavaScript heap ${(drawnRun.jsHeap / MB).toFixed(1)} MB`);
goal('browser memory (WebAssembly + JS heap)', `${(memory / MB).toFixed(1)} MB`, '< 64 MB', memory < 64 * MB);

console.log('\n| goal | figure | budget | met |\n|---|---|---|---|');
for (const r of results) console.log(`| ${r.what} | ${r.figure} | ${r.budget} | ${r.met ? 'yes' : '**no**'} |`);
process.exit(results.every((r) => r.met) ? 0 : 1);
