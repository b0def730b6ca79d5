// The page on a phone: it loads clean, draws the menu letterboxed at the device's
// pixels, follows rotation, takes touches one press a frame, starts sound at the
// first touch, installs and starts offline.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  DIST,
  address,
  isBlack,
  launch,
  locate,
  menuShown,
  open,
  pause,
  readPageFile,
  runStarted,
  screenshot,
  serve,
  state,
  touch,
  waitForState,
} from './harness.mjs';

let server;
before(async () => {
  server = await serve();
});
after(() => server.stop());

test('the page loads with no console error or failed request, draws the menu and letterboxes it', async () => {
  const { browser, page } = await open(server.url);
  try {
    await waitForState(page, menuShown);
    await pause(300); // a few frames of the menu
    const { width, height } = page.viewportSize();
    // The canvas fills the page, at the device's pixels.
    assert.deepEqual(
      await page.evaluate(() => [canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height]),
      [width, height, width * 3, height * 3],
    );
    // Narrower than 9:16: bars above and below the view, the menu in it.
    const viewHeight = (width * 16) / 9;
    const shot = await screenshot(page);
    assert.ok(isBlack(shot.css(width / 2, (height - viewHeight) / 4)), 'a bar above the view');
    assert.ok(isBlack(shot.css(width / 2, height - (height - viewHeight) / 4)), 'a bar below the view');
    assert.ok(!isBlack(shot.css(8, height / 2)), 'the view reaches the sides');
    const play = await locate(page, 'PlayButton');
    const [r, g, b] = shot.css(play.x, play.y + 12);
    assert.ok(g > 150 && g > r + 60 && g > b + 40, `the green PLAY button at ${play.x},${play.y}: ${[r, g, b]}`);
    // No zoom or scrolling by touch, no text selection.
    assert.deepEqual(
      await page.evaluate(() => [getComputedStyle(document.body).touchAction, getComputedStyle(canvas).userSelect, scrollY]),
      ['none', 'none', 0],
    );
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('a screen wider than 9:16 and a rotation: the view follows, with bars at the sides', async () => {
  const { browser, page } = await open(server.url);
  try {
    await waitForState(page, menuShown);
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => canvas.width === 844 * 3 && canvas.height === 390 * 3);
    await pause(300);
    const viewWidth = (390 * 9) / 16;
    let shot = await screenshot(page);
    assert.ok(isBlack(shot.css((844 - viewWidth) / 4, 195)), 'a bar left of the view');
    assert.ok(isBlack(shot.css(844 - (844 - viewWidth) / 4, 195)), 'a bar right of the view');
    assert.ok(!isBlack(shot.css(422, 4)), 'the view reaches the top');
    // The controls move with the view: PLAY is in the middle column.
    const play = await locate(page, 'PlayButton');
    assert.ok(Math.abs(play.x - 422) < 4, `PLAY at x ${play.x}`);
    // And back upright.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => canvas.width === 390 * 3);
    await pause(300);
    shot = await screenshot(page);
    assert.ok(!isBlack(shot.css(8, 422)), 'the view reaches the sides again');
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('sound starts at the first touch, a tap on PLAY starts a run and taps make the ball climb', async () => {
  const { browser, page } = await open(server.url);
  try {
    await waitForState(page, menuShown);
    assert.equal(await page.evaluate(() => Boolean(Module.SDL2 && Module.SDL2.audioContext)), false, 'no sound before a touch');
    await touch(page, [await locate(page, 'PlayButton')]);
    const start = await waitForState(page, runStarted);
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running', 'sound from the first touch');
    const { width, height } = page.viewportSize();
    for (let i = 0; i < 10; i++) {
      await touch(page, [{ x: i % 2 ? width * 0.25 : width * 0.75, y: height / 2 }]);
      await pause(120);
    }
    const climbed = await state(page);
    assert.ok(climbed.ball[1] > start.ball[1] + 1, `the ball climbed from ${start.ball[1]} to ${climbed.ball[1]}`);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('a touch on PLAY and a second finger on the field in the same frame: both presses arrive, a frame apart', async () => {
  const trace = '/tmp/trace.jsonl';
  const { browser, page } = await open(address(server.url, { args: ['--trace', trace] }));
  try {
    await waitForState(page, menuShown);
    const { width, height } = page.viewportSize();
    await touch(page, [await locate(page, 'PlayButton'), { x: width * 0.2, y: height * 0.8 }]);
    await waitForState(page, runStarted);
    await pause(200);
    const lines = (await readPageFile(page, trace)).trim().split('\n').map((l) => JSON.parse(l));
    const broadcasts = lines.filter((l) => l.ev === 'broadcast');
    const startGame = broadcasts.find((l) => l.name === 'StartGame');
    assert.ok(startGame, 'the PLAY press started the run');
    const next = broadcasts.filter((l) => l.frame === startGame.frame + 1).map((l) => l.name);
    assert.deepEqual(next, ['TapLeft'], 'the second finger is the next frame\'s press, on the left');
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('installable; a new build\'s cache replaces the old one; with the server stopped a reload still starts the game', async () => {
  const own = await serve();
  const browser = await launch();
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    // An earlier build's cache, as a visit before this build left it.
    await page.goto(own.url + 'manifest.webmanifest');
    await page.evaluate(() => caches.open('tapclimb-0000000000000000').then((c) => c.put('index.html', new Response('old'))));
    await page.goto(own.url);
    await waitForState(page, menuShown);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await browser.newCDPSession(page);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const version = /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(DIST, 'sw.js'), 'utf8'))[1];
    await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === v), `tapclimb-${version}`);

    await own.stop();
    await page.reload();
    await waitForState(page, menuShown);
    // The manifest, opened as a page, has no icon: its favicon.ico is not the game's.
    assert.deepEqual(browser.problems.filter((p) => !p.includes('favicon.ico') && !p.includes('404 (Not Found)')), []);
  } finally {
    await browser.close();
    await own.stop();
  }
});

test('the rating control opens its address in a new tab', async () => {
  const { browser, page } = await open(server.url);
  try {
    // The build's address (the project's page), answered here: no network.
    await browser.route('https://tapclimb.org/**', (route) => route.fulfill({ contentType: 'text/html', body: 'rating' }));
    await waitForState(page, menuShown);
    const opened = browser.waitForEvent('page');
    await touch(page, [await locate(page, 'RateButton')]);
    const tab = await opened;
    await tab.waitForLoadState();
    assert.equal(tab.url(), 'https://tapclimb.org/');
    assert.equal(await tab.evaluate(() => window.opener), null, 'the game\'s page is not the tab\'s opener');
    assert.ok((await state(page)).screens.menu, 'the game stays at its menu');
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});
