// The whole site, kept for play without the network.  The cache's name
// changes with the build's content (and with the folder the site is in, so
// that two copies on one host keep out of each other's way): on the first
// visit online after a new build, the new build is fetched and the old one
// thrown away.
const folder = self.registration.scope;
const cacheName = `oprychy ${folder} @BUILD@`;
// The page takes the gzipped game where the browser can unpack it, and the
// plain one where it cannot: only that one is kept.
const unused = typeof DecompressionStream === 'function' ? 'oprychy.wasm' : 'oprychy.wasm.gz';
const files = [@KEPT@].filter((file) => file !== unused);

self.addEventListener('install', (event) => {
  // Asked of the server again, not taken from the browser's cache, so that
  // a new build is never filled with the files of the old.
  const requests = files.map((file) => new Request(file, { cache: 'no-cache' }));
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(requests))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  const old = (name) => name.startsWith(`oprychy ${folder} `) && name !== cacheName;
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter(old).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The site's own files from the cache, anything else as the network has it.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(event.request)),
  );
});
