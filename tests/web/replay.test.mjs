// The Level 1 replay in the browser, on the player's own save: the native
// headless run's trace and save record, and the next level after a reload.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  DT,
  NATIVE_GAME,
  REPLAYS,
  address,
  firstDifference,
  launch,
  menuShown,
  readPageFile,
  readReplay,
  replayFlags,
  runIn,
  serve,
  waitForState,
} from './harness.mjs';

let server;
before(async () => {
  server = await serve();
});
after(() => server.stop());

test('the Level 1 replay in the browser gives the native trace and save record; a reload keeps the next level', async () => {
  const replay = readReplay(path.join(REPLAYS, 'level01.input'));
  const native = await runIn(
    NATIVE_GAME,
    (dir) => ['--headless', ...replayFlags(replay, replay.file, path.join(dir, 'trace.jsonl')), '--data-dir', dir],
    replay.prefs,
  );
  const browser = await launch();
  try {
    assert.equal(native.status, 0, native.stderr);
    const page = browser.pages()[0] || (await browser.newPage());
    // A first visit stores a new player's save record, the one the replay starts from.
    await page.goto(server.url);
    assert.equal((await waitForState(page, menuShown)).level, 1);
    assert.equal(JSON.parse(await readPageFile(page, '/data/prefs.json')).Save, replay.save);
    await page.waitForFunction(() => !Module.tapclimbFlushing());

    // The replay, with the fixed frame time and seed of a headless run (and its ads off).
    const trace = '/tmp/trace.jsonl';
    await page.goto(
      address(server.url, { args: ['--dt', DT, '--ads-fill', '0', ...replayFlags(replay, '/content/Replays/level01.input', trace)] }),
    );
    await page.waitForFunction(() => Module.tapclimbExitCode !== undefined, null, { timeout: 120000, polling: 100 });
    assert.equal(await page.evaluate(() => Module.tapclimbExitCode), 0);
    for (const [file, inPage] of [
      ['trace.jsonl', trace],
      ['prefs.json', '/data/prefs.json'],
    ]) {
      const d = firstDifference(file, fs.readFileSync(path.join(native.dir, file), 'utf8'), await readPageFile(page, inPage));
      assert.equal(d, '', d);
    }
    await page.waitForFunction(() => !Module.tapclimbFlushing());

    // Level 1 done: the next start is at level 2, and so is the one after.
    await page.goto(server.url);
    assert.equal((await waitForState(page, menuShown)).level, 2);
    await page.reload();
    assert.equal((await waitForState(page, menuShown)).level, 2);
    assert.deepEqual(browser.problems, []);
  } finally {
    await browser.close();
    fs.rmSync(native.dir, { recursive: true, force: true });
  }
});
