// The page's service worker: after one visit the game starts with no network.
// Each build has a cache of its own, named after its files (make_dist.py fills
// in VERSION and FILES); a new build's worker fills its cache, takes over and
// deletes the old one.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tapclimb-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      // From the server, not the browser's HTTP cache: one build's files only.
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(
          keys.filter((k) => k.startsWith('tapclimb-') && k !== CACHE).map((k) => caches.delete(k)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // The page's address carries the game's flags: the cached page serves them all.
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(event.request)),
  );
});
