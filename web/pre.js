// The page's side of the game, run before it starts (emscripten's --pre-js):
// its command line from the page's address, one game at a time (Web Locks),
// the save in the browser's persistent storage (IndexedDB, mounted at /data),
// the log lines on the console, and the page events the game must hear at once.
//
// Address: index.html?args=FLAGS (the game's flags, space-separated) and, for
// a run in a folder of its own (--data-dir), &prefs=TEXT to start it with that
// prefs.json. Without --data-dir the game plays on the player's saved progress.

(function () {
  const DATA = '/data';
  const LOCK = 'tapclimb-save';
  const params = new URLSearchParams(location.search);
  const args = (params.get('args') || '').split(' ').filter((a) => a.length > 0);
  const ownFolder = args.indexOf('--data-dir') >= 0 ? args[args.indexOf('--data-dir') + 1] : null;
  if (!ownFolder) args.unshift('--data-dir', DATA);
  Module.arguments = args;

  // What the page shows over the game: one line, or none. The loading line
  // goes when the game starts; any other stays until it is replaced.
  const LOADING = 'Loading…';
  function notice(text) {
    const el = document.getElementById('notice');
    if (!el) return;
    el.textContent = text;
    el.hidden = !text;
  }
  Module.tapclimbNotice = notice;

  // Log lines: errors as errors, the rest (info lines, analytics) as plain lines.
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => (text.startsWith('error: ') ? console.error(text) : console.log(text));

  // --- storage: the data folder in memory, copied to IndexedDB after each save ---
  let persistent = false;
  let toldNotKept = false;
  function progressNotKept(why) {
    persistent = false;
    if (toldNotKept) return;
    toldNotKept = true;
    console.warn('tapclimb: progress will not be kept: ' + why);
    const text = 'Progress will not be kept: this browser does not let the game store it.';
    notice(text);
    setTimeout(() => document.getElementById('notice').textContent === text && notice(''), 6000);
  }
  // The copy in progress ({finish}), and whether writes came during it.
  let flushing = null;
  let flushAgain = false;
  // Called by the game after each save (engine/platform/DataFolder.cpp). One
  // copy at a time; writes during one are in the next. A copy is one IndexedDB
  // transaction: it stores all of the folder or none of it.
  let leaving = false; // the page is going: flushAtOnce does the copy
  Module.tapclimbFlush = function flush() {
    if (!persistent || leaving) return;
    if (flushing) {
      flushAgain = true;
      return;
    }
    const copy = (flushing = {});
    copy.finish = (err) => {
      if (flushing !== copy) return;
      flushing = null;
      if (err) progressNotKept('the browser refused to store it (' + (err.message || err.name || err) + ')');
      else if (flushAgain) {
        flushAgain = false;
        flush();
      }
    };
    FS.syncfs(false, copy.finish);
  };
  Module.tapclimbFlushing = () => flushing !== null;

  // emscripten's IndexedDB file system (3.1.6) drops the browser's refusals:
  // its error handlers read a `this` that is not the request, and a
  // transaction that aborts (a quota refused) never calls back. So the page
  // asks IndexedDB itself whether it opens, and hears aborted copies itself.
  function probeIndexedDB(answer) {
    let req;
    try {
      req = indexedDB.open(DATA);
    } catch (e) {
      answer(e);
      return;
    }
    req.onsuccess = () => {
      req.result.close();
      answer(null);
    };
    req.onerror = (e) => {
      e.preventDefault();
      answer(req.error || new Error('IndexedDB does not open'));
    };
  }
  function hearAbortedCopies() {
    const db = IDBFS.dbs[DATA];
    if (!db) return;
    const transaction = db.transaction.bind(db);
    db.transaction = (...args) => {
      const t = transaction(...args);
      t.addEventListener('abort', () => flushing && flushing.finish(t.error || new Error('the copy was aborted')));
      return t;
    };
  }

  // When the page goes there is no time for a copy's reads: the folder's files
  // go into one transaction started at once, which the browser finishes after
  // the page has gone.
  function flushAtOnce() {
    const db = persistent && IDBFS.dbs[DATA];
    if (!db) return;
    try {
      const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      for (const name of FS.readdir(DATA)) {
        const path = DATA + '/' + name;
        if (!FS.isFile(FS.stat(path).mode)) continue;
        IDBFS.loadLocalEntry(path, (err, entry) => {
          if (!err) store.put(entry, path);
        });
      }
      // Now, not when the page's last task ends (it may not run again).
      if (transaction.commit) transaction.commit();
    } catch (e) {
      console.warn('tapclimb: the last save may not be kept (' + e + ')');
    }
  }

  function mountStorage(done) {
    FS.mkdir(DATA);
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      progressNotKept('this browser has no IndexedDB');
      done();
      return;
    }
    probeIndexedDB((err) => {
      if (err) {
        progressNotKept('IndexedDB does not open (' + (err.message || err) + ')');
        done();
        return;
      }
      FS.mount(IDBFS, {}, DATA);
      FS.syncfs(true, (err2) => {
        if (err2) progressNotKept('IndexedDB cannot be read (' + (err2.message || err2) + ')');
        else {
          persistent = true;
          hearAbortedCopies();
        }
        done();
      });
    });
  }

  // --- one game at a time: the tab that holds the lock plays; others wait ---
  function takeLock(start) {
    if (!navigator.locks) {
      start();  // no Web Locks here: nothing to coordinate with
      return;
    }
    navigator.locks
      .request(LOCK, { ifAvailable: true }, (lock) => {
        if (lock) {
          start();
          return new Promise(() => {});  // held for as long as the page lives
        }
        notice('The game is open in another tab or window. Close it to play here.');
        Module.tapclimbBlocked = true;
        // When the other game closes, start afresh with its saved progress.
        navigator.locks.request(LOCK, () => location.reload());
        return undefined;
      })
      .catch((e) => {
        console.warn('tapclimb: Web Locks failed (' + e + '); playing without them');
        start();
      });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    if (ownFolder) {
      // A run of its own (a replay, a test): its folder in memory, never the save.
      FS.mkdirTree(ownFolder);
      const prefs = params.get('prefs');
      if (prefs !== null) FS.writeFile(ownFolder + '/prefs.json', prefs);
      return;
    }
    addRunDependency('tapclimb-lock');
    takeLock(() => {
      addRunDependency('tapclimb-storage');
      removeRunDependency('tapclimb-lock');
      mountStorage(() => removeRunDependency('tapclimb-storage'));
    });
  });

  // --- page events the game hears at once, not at its next frame ---
  // Sound may start inside the player's first gesture (browsers forbid it before).
  const gesture = () => {
    if (Module._tapclimb_page_gesture) Module._tapclimb_page_gesture();
  };
  for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown'])
    addEventListener(type, gesture, { capture: true, passive: true });
  // A hidden page makes no sound; the game itself pauses at its next frame.
  document.addEventListener('visibilitychange', () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (document.hidden) ctx.suspend();
    else ctx.resume();
  });
  // Gone for good: the game's quit path (a beaten best score is stored).
  addEventListener('pagehide', () => {
    if (!Module._tapclimb_page_left || Module.tapclimbBlocked || !Module.calledRun) return;
    // No copy that needs more of the page's time: it would hold the last one up.
    leaving = true;
    Module._tapclimb_page_left();
    flushAtOnce();
  });
  // Back from the browser's page cache after that quit: start again.
  addEventListener('pageshow', (e) => {
    if (e.persisted) location.reload();
  });

  // The game's end (a run with --frames; a browser's player never quits it).
  Module.onExit = (code) => {
    Module.tapclimbExitCode = code;
  };
  Module.onRuntimeInitialized = () => {
    const el = document.getElementById('notice');
    if (el && el.textContent === LOADING) notice('');
  };

  // A benchmark (bench/web_bench.mjs) that sets window.tapclimbMeasure before
  // the page loads gets each animation frame's cost, and the times (since the
  // navigation) of the first frame and of the first with the menu shown.
  const measure = window.tapclimbMeasure;
  if (measure) {
    measure.costs = [];
    let start = 0;
    Module.preMainLoop = () => {
      start = performance.now();
    };
    Module.postMainLoop = () => {
      const now = performance.now();
      measure.costs.push(now - start);
      if (measure.firstFrame === undefined) measure.firstFrame = now;
      if (measure.menu === undefined) {
        const s = Module.tapclimbState();
        if (s && s.screens && s.screens.menu) measure.menu = now;
      }
    };
  }

  // --- test hooks: the state line --state-at traces (for the frame just run) ---
  Module.tapclimbState = () => {
    if (!Module.calledRun || Module.tapclimbExitCode !== undefined) return null;
    const line = UTF8ToString(Module._tapclimb_state());
    return line ? JSON.parse(line) : null;
  };
  // Where the named UI control is: {x, y} in the page's CSS pixels, or null.
  Module.tapclimbLocate = (name) => {
    if (!Module.calledRun || Module.tapclimbExitCode !== undefined) return null;
    const text = allocateUTF8(name);
    const at = UTF8ToString(Module._tapclimb_locate(text));
    _free(text);
    if (!at) return null;
    const [x, y] = at.split(' ').map(Number);
    const canvas = document.getElementById('canvas');
    const ratio = canvas.width / canvas.clientWidth;
    return { x: x / ratio, y: y / ratio };
  };
})();
