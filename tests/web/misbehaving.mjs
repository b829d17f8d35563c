// Hosts that misbehave as real ones do, and what a player must get of the
// page all the same: the same cases in every engine (hosts.mjs runs them,
// on driver.mjs).  Each case is
//   run({ open, server })
// with `open(url)` a page of its own, driven as harness.mjs drives one
// (evaluate, waitFor, click, and close), and `server` the site's host
// (harness.mjs's serve), whose fault the case puts in with server.answer;
// the runner takes it away after the case.  Every wait has its deadline,
// as a multiple of the page's own clock for a stalled host where it waits
// on that clock.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { stallMs } from '../../web/clocks.js';
import { sayPage } from '../../web/words.js';
import { lines, playAgainstNative, rebuilt, settled, siteFiles, waitUntil } from './harness.mjs';

export function hostCases(site, native) {
  const files = siteFiles(site);
  const bytes = (url) => readFileSync(join(site, url));
  const types = { js: 'text/javascript; charset=utf-8', gz: 'application/gzip', wasm: 'application/wasm' };
  // A file's headers as the host sends it, and `more`.
  const head = (url, more) => ({
    'Content-Type': types[url.split('.').pop()], 'Last-Modified': statSync(join(site, url)).mtime.toUTCString(), ...more,
  });
  // What the doc's hosting advice gives the files named by their content.
  const immutable = { 'Cache-Control': 'public, max-age=31536000, immutable' };
  const state = (page) => page.evaluate(() => document.body.dataset.state);
  const status = (page) => page.evaluate(() => document.getElementById('status').textContent);
  const failed = async (page, ms) => {
    await page.waitFor(() => document.body.dataset.state === 'failed', null, ms);
    return status(page);
  };
  // A whole game, as the native game plays it.
  const plays = async (page) => {
    await settled(page);
    assert.deepEqual(await playAgainstNative(page, lines('1', '2', '3', '1', '2', '3', '1'), native), []);
  };
  // How many times the game was asked for, whichever one this browser plays.
  const gameAsked = (asked) => (asked[files.packed.url] ?? 0) + (asked[files.wasm.url] ?? 0);
  const retry = (page) => page.click('#retry');
  // Once the page's own worker (its folder's) keeps the site and has the
  // page: for two minutes at most, as a busy machine may take.
  const kept = (page) => page.waitFor(() => navigator.serviceWorker?.controller?.scriptURL === new URL('sw.js', location.href).href,
    null, 120000);
  // The page opened anew at `url`, in the same tab, and waiting.
  // (URL, or without one the page reloaded.)
  const visit = async (page, url) => {
    await page.evaluate((to) => {
      window.before = true;
      setTimeout(() => (to ? location.assign(to) : location.reload()));
    }, url);
    await waitUntil(() => page.evaluate(() => !window.before && document.readyState !== 'loading').catch(() => false), 30000,
      `the page at ${url ?? 'its reload'}`);
    await settled(page);
  };
  // The host gone: every request dropped, as offline.
  const gone = (server) => server.answer(() => true, (request, response) => response.socket.destroy());
  // The files that the page plays with, as the build named them: the game
  // this browser plays, the page's scripts, the table and what the page
  // makes of it.
  const played = (page) => page.evaluate((all) => [typeof DecompressionStream === 'function' ? all.packed : all.wasm,
    all.load, all.page, all.analysis, all.fallen], files);
  // Whether the worker keeps each of them, right by its digest.
  const keptRight = (page, wanted) => page.evaluate(async (wanted) => {
    const names = await caches.keys();
    const own = names.find((name) => name.startsWith(`oprychy ${new URL('./', location.href).href} `) && !name.endsWith(' handed'));
    if (!own) return false;
    const cache = await caches.open(own);
    for (const { url, integrity } of wanted) {
      const copy = await cache.match(url);
      if (!copy) return false;
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await copy.arrayBuffer()));
      if (`sha256-${btoa(String.fromCharCode(...digest))}` !== integrity) return false;
    }
    return true;
  }, wanted);
  const hinted = (page) => page.waitFor(() => window.oprychy?.hints !== null && window.oprychy?.hints !== undefined, null, 30000);

  return [
    {
      name: 'a slow link: the page\'s script comes a piece every stallMs/2, past stallMs in all: the game, never a word of a failure',
      async run({ open, server }) {
        const { url } = files.page;
        const script = bytes(url);
        const piece = Math.ceil(script.length / 4);
        server.answer((name) => name === url, (request, response) => {
          response.writeHead(200, head(url, { 'Content-Length': script.length }));
          for (let i = 0; i < 4; i++) {
            setTimeout(() => {
              response.write(script.subarray(i * piece, (i + 1) * piece));
              if (i === 3) response.end();
            }, (i * stallMs) / 2);
          }
        });
        const page = await open(server.home);
        try {
          // (Each stand the page takes, looked at as the page comes.)
          const stands = new Set();
          await waitUntil(async () => {
            const now = await state(page);
            stands.add(now);
            return now === 'waiting';
          }, 4 * stallMs + 30000, 'the game on a slow link');
          assert.deepEqual([...stands].filter((one) => one === 'failed'), [], 'the page said it failed while its script came');
          assert.equal(await page.evaluate(() => document.getElementById('retry').onclick), null,
            'the page offered to try again while its script came');
          await plays(page);
        } finally {
          await page.close();
        }
      },
    },
    {
      name: 'the host goes silent half-way through the page\'s script: said; "Spróbuj ponownie" asks for the rest of it alone, and plays',
      async run({ open, server }) {
        const { url } = files.page;
        const script = bytes(url);
        const half = script.length >> 1;
        let once = 0;
        server.answer((name) => name === url && once++ === 0, (request, response) => {
          response.writeHead(200, head(url, { 'Content-Length': script.length }));
          response.write(script.subarray(0, half));
        });
        server.reset();
        const page = await open(server.home);
        try {
          assert.equal(await failed(page, 3 * stallMs + 30000), sayPage.noPageScript);
          await retry(page);
          await plays(page);
          assert.ok(server.ranges.includes(`${url} bytes=${half}-`), `the rest of the script was not asked for: ${server.ranges}`);
          // (What the page asked for, before its worker, which keeps the
          // site, asked for it again.)
          const asked = {};
          const worker = server.log.indexOf('sw.js');
          for (const name of worker < 0 ? server.log : server.log.slice(0, worker)) asked[name] = (asked[name] ?? 0) + 1;
          assert.equal(asked[files.load.url], 1, `the game's glue, asked for again: ${JSON.stringify(asked)}`);
          assert.equal(gameAsked(asked), 1, `the game, asked for again: ${JSON.stringify(asked)}`);
        } finally {
          await page.close();
        }
      },
    },
    // A deploy caught half-way: half of a script, sent with the one-year
    // immutable Cache-Control that the hosting advice gives, then the host
    // mended.
    ...[['the page\'s script', files.page.url], ['the game\'s glue', files.load.url]].map(([what, url]) => ({
      name: `${what} cut in half by a deploy, immutable, then mended: "Spróbuj ponownie" asks the host, and the game starts`,
      async run({ open, server }) {
        const script = bytes(url);
        const half = script.subarray(0, script.length >> 1);
        let broken = true;
        server.answer((name) => broken && name === url, (request, response) =>
          response.writeHead(200, head(url, { ...immutable, 'Content-Length': half.length })).end(half));
        server.reset();
        const page = await open(server.home);
        try {
          assert.equal(await failed(page, 30000), sayPage.noPageScript);
          const before = server.asked()[url];
          broken = false;
          await retry(page);
          await plays(page);
          assert.ok(server.asked()[url] > before, `${url} was not asked of the host again`);
        } finally {
          await page.close();
        }
      },
    })),
    {
      name: 'what the page makes of the table, cut in half once, immutable: the hints are there, and after a reload too',
      async run({ open, server }) {
        const { url } = files.fallen;
        const script = bytes(url);
        const half = script.subarray(0, script.length >> 1);
        let once = 0;
        server.answer((name) => name === url && once++ === 0, (request, response) =>
          response.writeHead(200, head(url, { ...immutable, 'Content-Length': half.length })).end(half));
        const page = await open(server.home);
        try {
          await settled(page);
          await hinted(page);
          await visit(page);
          await hinted(page);
          assert.equal(await page.evaluate(() => document.getElementById('hint').hidden), false, 'no hint after the reload');
        } finally {
          await page.close();
        }
      },
    },
    // A host that sends the packed game as an encoding of the plain one:
    // the browser unpacks it, and the page has the plain game's bytes.
    ...['gzip', 'x-gzip'].map((encoding) => ({
      name: `the packed game sent with Content-Encoding: ${encoding}: the game`,
      async run({ open, server }) {
        const { url } = files.packed;
        const packed = bytes(url);
        server.answer((name) => name === url, (request, response) =>
          response.writeHead(200, head(url, { 'Content-Encoding': encoding, 'Content-Length': packed.length })).end(packed));
        const page = await open(server.home);
        try {
          await plays(page);
        } finally {
          await page.close();
        }
      },
    })),
    {
      name: 'a host that redirects the folder to index.html: the page on every later visit, after the host stops, and offline',
      async run({ open, server }) {
        server.answer((name) => name === '', (request, response) =>
          response.writeHead(302, { Location: `${server.home}index.html` }).end());
        const page = await open(server.home);
        try {
          await settled(page);
          await kept(page);
          await visit(page, server.home);
          server.answer(null);
          await visit(page, server.home);
          gone(server);
          await visit(page, server.home);
          await plays(page);
        } finally {
          await page.close();
        }
      },
    },
    ...[
      ['spoilt', (urls) => Promise.all(urls.map(async (url) => {
        for (const name of await caches.keys()) {
          const cache = await caches.open(name);
          if (await cache.match(url)) await cache.put(url, new Response('zepsute'));
        }
      }))],
      ['cleared', async () => {
        for (const name of await caches.keys()) await caches.delete(name);
      }],
    ].map(([what, harm]) => ({
      name: `the worker's copies ${what} while the host is fine: the page heals from the host, and plays offline again`,
      async run({ open, server }) {
        const page = await open(server.home);
        try {
          await settled(page);
          await kept(page);
          const wanted = await played(page);
          await page.evaluate(harm, wanted.map(({ url }) => url));
          await visit(page, server.home);
          await hinted(page);
          await plays(page);
          await waitUntil(() => keptRight(page, wanted), 30000, 'the worker keeping right copies again');
          gone(server);
          await visit(page, server.home);
          await hinted(page);
          await plays(page);
        } finally {
          await page.close();
        }
      },
    })),
    {
      name: 'two builds in nested folders of one host: each its own page, no reload, and no word of a new version',
      async run({ open, server }) {
        const below = rebuilt(site, 'Stara ');
        server.sites['stara/'] = below.root;
        const page = await open(server.home);
        try {
          await settled(page);
          await kept(page);
          await visit(page, `${server.home}stara/`);
          assert.match(await page.evaluate(() => document.title), /^Stara /);
          await page.evaluate(() => (window.stays = true));
          await page.click('#keys [data-line="1"]');
          await settled(page);
          await kept(page);
          assert.equal(await page.evaluate(() => window.stays), true, 'the page in the folder below reloaded itself');
          assert.equal(await page.evaluate(() => document.getElementById('update').hidden), true,
            'a new version said to wait, though there is none');
          await visit(page, server.home);
          assert.doesNotMatch(await page.evaluate(() => document.title), /^Stara /);
          assert.equal(await page.evaluate(() => document.getElementById('update').hidden), true);
        } finally {
          await page.close();
          delete server.sites['stara/'];
          below.remove();
        }
      },
    },
  ];
}
