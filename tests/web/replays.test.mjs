// Every committed replay, run headless by the web build under node, gives what
// the native build gives: the trace, the save file, the analytics and log files
// and the standard output, byte for byte. A difference names its first line.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import {
  NATIVE_GAME,
  NODE_GAME,
  REPLAYS,
  WEB_BUILD,
  firstDifference,
  readReplay,
  replayFlags,
  runIn,
} from './harness.mjs';

const WEB_CONTENT = path.join(WEB_BUILD, 'web/content');
const FILES = ['trace.jsonl', 'prefs.json', 'analytics.jsonl', 'tapclimb.log'];
const read = (dir, name) => (fs.existsSync(path.join(dir, name)) ? fs.readFileSync(path.join(dir, name), 'utf8') : '(no file)');

test('every committed replay gives the native build\'s files under node', { concurrency: 4 }, async (t) => {
  const replays = fs.readdirSync(REPLAYS).filter((f) => f.endsWith('.input')).sort();
  assert.ok(replays.length > 0, `no replays in ${REPLAYS}`);
  const runs = replays.map((name) =>
    t.test(name, async () => {
      const replay = readReplay(path.join(REPLAYS, name));
      const flags = (dir) => ['--headless', ...replayFlags(replay, replay.file, path.join(dir, 'trace.jsonl')), '--data-dir', dir];
      const [native, web] = await Promise.all([
        runIn(NATIVE_GAME, flags, replay.prefs),
        runIn(process.execPath, (dir) => ['--no-experimental-fetch', NODE_GAME, ...flags(dir), '--content', WEB_CONTENT], replay.prefs),
      ]);
      try {
        assert.equal(native.status, 0, `the native run failed: ${native.stderr}`);
        assert.equal(web.status, 0, `the web run failed: ${web.stderr}`);
        const differences = [
          ...FILES.map((f) => firstDifference(f, read(native.dir, f), read(web.dir, f))),
          firstDifference('standard output', native.stdout, web.stdout),
          firstDifference('standard error', native.stderr, web.stderr),
        ].filter(Boolean);
        assert.deepEqual(differences, [], differences.join('\n'));
        assert.notEqual(read(web.dir, 'trace.jsonl'), '', 'the trace is empty');
      } finally {
        for (const run of [native, web]) fs.rmSync(run.dir, { recursive: true, force: true });
      }
    }),
  );
  await Promise.all(runs);
});
