// A run in the browser: death, the offer and its ad, with the tab hidden meanwhile.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  address,
  isBlack,
  locate,
  menuShown,
  open,
  pause,
  runStarted,
  screenshot,
  serve,
  setHidden,
  state,
  touch,
  waitForState,
} from './harness.mjs';

let server;
before(async () => {
  server = await serve();
});
after(() => server.stop());

test('a death leads through the offer back to the menu, a tab hidden meanwhile pauses it', async () => {
  const trace = '/tmp/trace.jsonl';
  const { browser, page } = await open(address(server.url, { args: ['--trace', trace] }));
  try {
    await waitForState(page, menuShown);
    await touch(page, [await locate(page, 'PlayButton')]);
    await waitForState(page, runStarted);
    // No more taps: the ball falls and bursts; hide the tab in the death sequence.
    await page.waitForFunction((f) => Module.FS.readFile(f, { encoding: 'utf8' }).includes('"EndGame"'), trace, {
      polling: 20,
      timeout: 20000,
    });
    await setHidden(page, true);
    await pause(200); // the frame that reads the event still runs its time
    const hidden = await state(page);
    await pause(1500); // longer than the second before the offer
    const later = await state(page);
    assert.equal(later.t, hidden.t, 'no game time passes while hidden');
    assert.equal(later.screens.tryContinue, false, 'the offer waits');
    assert.equal(await page.evaluate(() => Module.SDL2 === undefined || Module.SDL2.audioContext.state !== 'running'), true);
    await setHidden(page, false);
    await waitForState(page, (s) => s.screens.tryContinue, 10000);
    await waitForState(page, (s) => s.screens.menu && !s.screens.tryContinue, 15000);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('the test ads draw and close as on the desktop, a tab hidden over an open ad included', async () => {
  const { browser, page } = await open(address(server.url, { args: ['--ads-latency', '0.1'] }));
  try {
    await waitForState(page, menuShown);
    await touch(page, [await locate(page, 'PlayButton')]);
    await waitForState(page, runStarted);
    await waitForState(page, (s) => s.screens.tryContinue, 20000);
    await touch(page, [await locate(page, 'TryContinueButton')]);
    await page.waitForFunction(() => Module.tapclimbLocate('CloseAd') !== null, null, { timeout: 10000 });
    await pause(300);
    const close = await locate(page, 'CloseAd');
    const { width, height } = page.viewportSize();
    const shot = await screenshot(page);
    assert.ok(!isBlack(shot.css(width / 2, height / 2)), 'the ad covers the view');
    await setHidden(page, true);
    await pause(500);
    await setHidden(page, false);
    assert.ok(await page.evaluate(() => Module.tapclimbLocate('CloseAd') !== null), 'the ad is still open');
    await touch(page, [close]);
    await page.waitForFunction(() => Module.tapclimbLocate('CloseAd') === null, null, { timeout: 5000 });
    await waitForState(page, (s) => s.screens.menu, 15000);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});
