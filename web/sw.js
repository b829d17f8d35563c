// The whole site, kept for play without the network.  The cache's name
// changes with the build's content (and with the folder the site is in, so
// that two copies on one host keep out of each other's way): on the first
// visit online after a new build, the new build is fetched and the old one
// thrown away.
const folder = self.registration.scope;
const cacheName = `oprychy ${folder} @BUILD@`;
// Every file of the site with its digest, as the build wrote them.  The
// page takes the gzipped game where the browser can unpack it, and the
// plain one where it cannot: only that one is kept.
const unused = typeof DecompressionStream === 'function' ? '@PLAIN@' : '@PACKED@';
const files = [/* @KEPT@ */].filter(([file]) => file !== unused);

// A file is kept only when its bytes are the build's.  The copy that the
// page has just been given comes first, from the browser's own cache: the
// site's files are named by their content, so such a copy is this build's
// or fails its digest (the page itself, which keeps its name, may be an
// older one).  Then the server's, asked afresh.  A file that is wrong both
// ways is not kept, nor is the site: the next visit tries again.
async function keep(cache, [file, integrity]) {
  for (const mode of ['force-cache', 'reload']) {
    try {
      const response = await fetch(new Request(file, { cache: mode, integrity }));
      if (response.ok) return await cache.put(file, response);
    } catch {
      // not this copy
    }
  }
  throw new Error(`oprychy: no good copy of ${file}`);
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) =>
        Promise.all(files.map((file) => keep(cache, file))).catch((error) =>
          caches.delete(cacheName).then(() => Promise.reject(error))))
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
// The page is kept as the folder's address ('./'): opened by its own name
// (index.html), with a query or without, it is the same page.
const page = new URL('index.html', folder).href;
self.addEventListener('fetch', (event) => {
  // (A page that asks past every cache, or for the rest of a file, asks
  // the host.)
  if (event.request.method !== 'GET' || event.request.cache === 'reload' || event.request.headers.has('Range')) return;
  const url = new URL(event.request.url);
  const asked = url.origin + url.pathname === page ? folder : event.request;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(asked, { ignoreSearch: true }))
      .then((kept) => kept || fetch(event.request)),
  );
});
