// What the web build's tests share: the built page served on 127.0.0.1, Debian's
// chromium driven by playwright-core as a phone (touch, a 390x844 viewport at a
// device pixel ratio of 3), the page's console and failed requests collected,
// the native game for the reference runs, and a small PNG reader.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const WEB_BUILD = process.env.TAPCLIMB_WEB_BUILD_DIR || path.join(ROOT, 'build-web');
export const NATIVE_BUILD = process.env.TAPCLIMB_BUILD_DIR || path.join(ROOT, 'build');
export const DIST = path.join(WEB_BUILD, 'dist');
export const REPLAYS = path.join(ROOT, 'tests/replays');
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

const { chromium } = await import(
  process.env.TAPCLIMB_PLAYWRIGHT || path.join(WEB_BUILD, 'npm/node_modules/playwright-core/index.mjs')
);

// --- the server ---------------------------------------------------------------

// Serves a folder (web/serve.mjs) on a free port; {url, stop(), start()} (start
// again on the same port). isolated: with cross-origin isolation (fine timers).
export async function serve(dir = DIST, { isolated = false } = {}) {
  let child = null;
  let port = 0;
  const start = () =>
    new Promise((resolve, reject) => {
      child = spawn(process.execPath, [path.join(ROOT, 'web/serve.mjs'), ...(isolated ? ['--isolated'] : []), dir, String(port)], {
        stdio: ['ignore', 'pipe', 'inherit'],
      });
      child.once('exit', (code) => reject(new Error(`serve.mjs exited with ${code}`)));
      child.stdout.on('data', (d) => {
        const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
        if (m) {
          port = Number(m[1]);
          resolve();
        }
      });
    });
  await start();
  return {
    get url() {
      return `http://127.0.0.1:${port}/`;
    },
    start,
    stop: () =>
      new Promise((resolve) => {
        if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
        child.removeAllListeners('exit');
        child.once('exit', () => resolve());
        child.kill();
      }),
  };
}

// --- the browser --------------------------------------------------------------

function chromiumPath() {
  if (process.env.TAPCLIMB_CHROMIUM) return process.env.TAPCLIMB_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (install Debian\'s "chromium" package)');
}

// A fresh headless chromium with its own profile; close() removes the profile.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tapclimb-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    ...PHONE,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // WebGL on the CPU: the machine has no GPU.
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
    ],
  });
  context.problems = [];
  context.warnings = [];
  context.on('page', (page) => watch(page, context));
  for (const page of context.pages()) watch(page, context);
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return context;
}

// Console errors, page errors and failed or refused requests, as lines (problems);
// the game's own warnings to the player's console (warnings), from the first on.
function watch(page, { problems, warnings }) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    if (m.type() === 'warning' && m.text().startsWith('tapclimb:')) warnings.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
}

// The page at `url` with the game's flags (args) and a prefs.json for a run of its own.
export function address(url, { args = [], prefs } = {}) {
  const q = new URLSearchParams();
  if (args.length) q.set('args', args.join(' '));
  if (prefs !== undefined) q.set('prefs', prefs);
  const s = q.toString();
  return s ? `${url}?${s}` : url;
}

export const state = (page) => page.evaluate(() => Module.tapclimbState());
export const menuShown = (s) => s.screens.menu;
export const runStarted = (s) => !s.screens.menu && s.screens.hud;
export const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// The headless runs' frame time, as its shortest text.
export const DT = String(1 / 60);

// A fresh browser with one page at `url` (after an init script for every page, if any).
export async function open(url, { init } = {}) {
  const browser = await launch();
  if (init) await browser.addInitScript(init);
  const page = browser.pages()[0] || (await browser.newPage());
  await page.goto(url);
  return { browser, page };
}

// The page as a hidden tab, or a shown one, as the browser reports it.
export function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Waits until the game's state line satisfies `test` (a function of it, run in the page).
export async function waitForState(page, test, timeout = 30000) {
  const handle = await page.waitForFunction(
    (src) => {
      const s = window.Module && Module.tapclimbState && Module.tapclimbState();
      return s && s.started !== false && new Function('s', `return (${src})(s)`)(s) ? s : null;
    },
    test.toString(),
    { timeout, polling: 50 },
  );
  return handle.jsonValue();
}

// Touches the page at CSS pixels (x, y): each point one finger, all in one touch event.
export async function touch(page, points) {
  const cdp = await page.context().newCDPSession(page);
  const touchPoints = points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1 }));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

export async function locate(page, name) {
  const at = await page.evaluate((n) => Module.tapclimbLocate(n), name);
  if (!at) throw new Error(`no UI control "${name}" is shown`);
  return at;
}

// A file of the page's file system, as text.
export const readPageFile = (page, file) => page.evaluate((f) => Module.FS.readFile(f, { encoding: 'utf8' }), file);

// --- the native game ------------------------------------------------------------

export const NATIVE_GAME = path.join(NATIVE_BUILD, 'apps/tapclimb/tapclimb');
export const NODE_GAME = path.join(WEB_BUILD, 'web/tapclimb-node.js');

// A replay's frame count and save record (its "# frames:" and "# save:" lines).
export function readReplay(file) {
  const text = fs.readFileSync(file, 'utf8');
  const frames = Number(/^# frames: (\d+)$/m.exec(text)?.[1]);
  const save = /^# save: (.*)$/m.exec(text)?.[1];
  if (!frames || save === undefined) throw new Error(`${file}: no "# frames: N" or "# save: RECORD" line`);
  return { file, frames, save, prefs: JSON.stringify({ Save: save }) };
}

// The flags of a replay run, as the README gives them (trace into `trace`).
export const replayFlags = (replay, input, trace) => [
  '--scene', 'MainScene', '--seed', '1', '--frames', String(replay.frames), '--input', input, '--trace', trace,
];

// Runs a program (the native game, or node with the web build) in a fresh data
// folder holding the replay's save; {dir, stdout, status} with the folder's files.
export function runIn(program, args, prefs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tapclimb-run-'));
  fs.writeFileSync(path.join(dir, 'prefs.json'), prefs);
  return new Promise((resolve) => {
    const child = spawn(program, args(dir), { cwd: dir, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => (stdout += d));
    child.stderr.on('data', (d) => (stderr += d));
    // 'close', not 'exit': the output is all read only then.
    child.on('close', (status) => resolve({ dir, stdout, stderr, status }));
  });
}

// "" when the texts are equal, else where they first part: the line and both versions.
export function firstDifference(what, expected, actual) {
  if (expected === actual) return '';
  const a = expected.split('\n');
  const b = actual.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    if (a[i] !== b[i])
      return `${what}: line ${i + 1} differs\n  native: ${a[i] ?? '(no line)'}\n  web:    ${b[i] ?? '(no line)'}`;
  }
  return `${what}: differs`;
}

// --- screenshots ---------------------------------------------------------------

// The page as drawn: css(x, y) is the colour at CSS pixel (x, y).
export async function screenshot(page) {
  const png = readPng(await page.screenshot());
  const ratio = png.width / page.viewportSize().width;
  return { ...png, css: (x, y) => png.at(Math.floor(x * ratio), Math.floor(y * ratio)) };
}
export const isBlack = ([r, g, b]) => r + g + b < 12;

// Decodes an 8-bit RGB or RGBA PNG (what chromium's screenshots are) into
// {width, height, at(x, y) -> [r, g, b]}.
export function readPng(buffer) {
  let pos = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6)) throw new Error('readPng: not an 8-bit RGB(A) PNG');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let p;
      if (filter === 0) p = v;
      else if (filter === 1) p = v + left;
      else if (filter === 2) p = v + up;
      else if (filter === 3) p = v + ((left + up) >> 1);
      else {
        const e = left + up - upLeft;
        const da = Math.abs(e - left);
        const db = Math.abs(e - up);
        const dc = Math.abs(e - upLeft);
        p = v + (da <= db && da <= dc ? left : db <= dc ? up : upLeft);
      }
      pixels[y * stride + x] = p & 255;
    }
  }
  return {
    width,
    height,
    at: (x, y) => [...pixels.subarray(y * stride + x * channels, y * stride + x * channels + 3)],
  };
}
