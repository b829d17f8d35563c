// The whole site, kept for play without the network.  The cache's name
// changes with the build's content (and with the folder the site is in, so
// that two copies on one host keep out of each other's way): on the first
// visit online after a new build, the new build is fetched and the old one
// thrown away.  Its files come the one way the site's files come
// (fetch.js, written in here by the build: fetchFiles, digestOf, stored;
// a worker always has crypto.subtle, so fetch.js's own sha256 is never
// called here).
/* @FETCH@ */
/* global digestOf, fetchFiles, keptHeaders, stored */
const folder = self.registration.scope;
const cacheName = `oprychy ${folder} @BUILD@`;
// The page's own checked copies, handed over on its first visit so that no
// file is fetched twice (page.js puts them here; taken at the install).
const handed = `oprychy ${folder} handed`;
// Every file of the site with its digest, as the build wrote them.  The
// page takes the gzipped game where the browser can unpack it, and the
// plain one where it cannot: only that one is kept.  (A host that sends
// the gzipped one with Content-Encoding: gzip gives the plain one's bytes
// for it: right too.)
const packed = '@PACKED@';
const plain = '@PLAIN@';
const all = [/* @KEPT@ */];
const unused = typeof DecompressionStream === 'function' ? plain : packed;
const address = (file) => new URL(file, folder).href;
const digests = new Map(all.filter(([file]) => file !== unused).map(([file, integrity]) => [address(file), integrity]));
const plainDigest = all.find(([file]) => file === plain)[1];
const options = (url) => (url === address(packed) ? { plain: { integrity: plainDigest } } : {});
const get = fetchFiles('@stallMs@', () => performance.now());
// Whether a copy's bytes are the build's.
const right = async (url, bytes) => {
  const got = `sha256-${await digestOf(bytes)}`;
  return [digests.get(url), options(url).plain?.integrity].some((integrity) => integrity === got);
};

// A file is kept only when its bytes are the build's, in a fresh response
// of its own (a page the host redirected to is kept as the page itself):
// the page's own copy, where it handed one over, else the host's, by the
// one way files come (the browser's cache first, then the host asked
// afresh).  A file that is wrong both ways is not kept, nor is the site:
// the next visit tries again.
async function keep(cache, url) {
  const copy = await caches.open(handed).then((those) => those.match(url)).catch(() => null);
  if (copy) {
    const bytes = new Uint8Array(await copy.clone().arrayBuffer());
    if (await right(url, bytes)) return cache.put(url, copy);
  }
  const got = await get({ url, integrity: digests.get(url) }, { ...options(url), cached: true });
  return cache.put(url, stored(got));
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) =>
        Promise.all([...digests.keys()].map((url) => keep(cache, url))).catch((error) =>
          caches.delete(cacheName).then(() => Promise.reject(error))))
      .then(() => self.skipWaiting()),
  );
});

// Only this folder's caches are this worker's to drop: an older build's,
// and the page's copies once kept.  (A site in a folder below has caches
// of its own name.)
self.addEventListener('activate', (event) => {
  const old = (name) => name.startsWith(`oprychy ${folder} `) && name !== cacheName;
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter(old).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// Every file that is missing from the cache, or not right, kept again
// (once at a time): a cache that went missing is filled again.
let mending = null;
const mend = () =>
  (mending ??= caches.open(cacheName).then(async (cache) => {
    for (const url of digests.keys()) {
      const copy = await cache.match(url);
      if (!copy || !(await right(url, new Uint8Array(await copy.arrayBuffer())))) await keep(cache, url).catch(() => {});
    }
  }).finally(() => (mending = null)));

// The site's own files from the cache, each looked at before it is given:
// a copy that is missing or not right is dropped, and the host's given
// instead, as it comes, and kept once it is whole and right.  A page that
// asks past every cache (a copy of it failed: 'reload') gets the host's
// too, kept so.  Anything else, and the rest of a file (Range), is the
// network's, as is every file of a site in a folder below, whose own
// worker keeps it.  The page is kept as the folder's address ('./'):
// opened by its own name (index.html), with a query or without, it is the
// same page.
const page = address('index.html');
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || request.headers.has('Range')) return;
  const { origin, pathname } = new URL(request.url);
  const url = origin + pathname === page ? folder : origin + pathname;
  if (!digests.has(url)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    if (request.cache !== 'reload') {
      const copy = await cache.match(url);
      if (copy && (await right(url, new Uint8Array(await copy.clone().arrayBuffer())))) return copy;
      event.waitUntil(mend());
    }
    const response = await fetch(request.mode === 'navigate' ? url : request);
    if (!response.ok || !response.body) return response;
    // (The page's copy as it comes, so that the page sees its progress; the
    // worker's, kept when it is whole and right.)
    const [given, checked] = response.body.tee();
    event.waitUntil(new Response(checked).arrayBuffer().then(async (whole) => {
      const bytes = new Uint8Array(whole);
      if (await right(url, bytes)) await cache.put(url, stored({ bytes, headers: response.headers }));
    }).catch(() => {}));
    return new Response(given, { status: response.status, statusText: response.statusText, headers: keptHeaders(response.headers) });
  })());
});
