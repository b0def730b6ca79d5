// The save in the browser: one game at a time, and play that goes on (saying so)
// when the browser keeps nothing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  launch,
  locate,
  menuShown,
  open,
  pause,
  runStarted,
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

test('a second tab says the game is open elsewhere, neither plays nor writes, and starts when the first closes', async () => {
  const browser = await launch();
  try {
    const first = browser.pages()[0] || (await browser.newPage());
    await first.goto(server.url);
    await waitForState(first, menuShown);
    const second = await browser.newPage();
    await second.goto(server.url);
    await second.waitForFunction(() => !document.getElementById('notice').hidden);
    assert.match(await second.textContent('#notice'), /open in another tab/);
    await pause(1000);
    assert.equal(await second.evaluate(() => Boolean(Module.calledRun)), false, 'the second game never started');
    await first.close();
    await waitForState(second, menuShown);
    assert.equal(await second.evaluate(() => document.getElementById('notice').hidden), true);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('without IndexedDB (private browsing) the game plays on and says once that progress will not be kept', async () => {
  const { browser, page } = await open(server.url, {
    init: () => Object.defineProperty(window, 'indexedDB', { value: undefined }),
  });
  try {
    await waitForState(page, menuShown);
    assert.match(await page.textContent('#notice'), /Progress will not be kept/);
    await touch(page, [await locate(page, 'PlayButton')]);
    await waitForState(page, runStarted);
    assert.equal(browser.warnings.length, 1, browser.warnings.join('\n'));
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('a storage quota refused: the save is not kept, the game plays on and says so once', async () => {
  // The browser aborts every copy to IndexedDB, as it does when the quota is refused.
  const { browser, page } = await open(server.url, {
    init: () => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        const request = put.apply(this, args);
        this.transaction.abort();
        return request;
      };
    },
  });
  try {
    // A first start stores the new save record at once.
    await waitForState(page, menuShown);
    await page.waitForFunction(() => !document.getElementById('notice').hidden);
    assert.match(await page.textContent('#notice'), /Progress will not be kept/);
    // A run to its end commits the save again: no copy is tried, and it is said once.
    await touch(page, [await locate(page, 'PlayButton')]);
    await waitForState(page, runStarted);
    await waitForState(page, (s) => s.screens.tryContinue || s.screens.menu, 20000);
    assert.equal(await page.evaluate(() => Module.tapclimbFlushing()), false);
    assert.equal(browser.warnings.length, 1, browser.warnings.join('\n'));
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});

test('leaving the page mid-run stores the beaten best score, as closing the window does', async () => {
  const { browser, page } = await open(server.url);
  try {
    await waitForState(page, menuShown);
    await touch(page, [await locate(page, 'ModeButton')]);
    await waitForState(page, (s) => !s.levelMode);
    await touch(page, [await locate(page, 'PlayButton')]);
    await waitForState(page, runStarted);
    const { width, height } = page.viewportSize();
    let s = await state(page);
    for (let i = 0; i < 60 && s.score < 3 && !s.screens.tryContinue; i++) {
      await touch(page, [{ x: i % 2 ? width * 0.3 : width * 0.7, y: height / 2 }]);
      await pause(110);
      s = await state(page);
    }
    assert.ok(s.score >= 1, `the run climbed (score ${s.score})`);
    assert.equal(s.bestScore, 0, 'not stored before the run ends');
    await page.goto('about:blank'); // pagehide: the game quits
    await page.goto(server.url);
    const back = await waitForState(page, menuShown);
    assert.ok(back.bestScore >= s.score, `best ${back.bestScore} after a run of ${s.score}`);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
  }
});
