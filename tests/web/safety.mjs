// The page that cannot get stuck, in headless Chromium: a host that answers
// wrongly (a maintenance page for the game, a script missing), a game that
// cannot be had, a browser without the newer interfaces, a first visit from a
// host that sends no validators.  Every game is checked against the native
// game.  (A crafted link and the page's security policy: strict.mjs, in every
// engine.)
//   node safety.mjs SITE NATIVE_GAME
// Exit 77 (skipped) without a Chromium or playwright-core.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { stallMs } from '../../web/clocks.js';
import { say, sayFault, sayPage } from '../../web/words.js';
import {
  chromiumArgs, chromiumPath, control, driven, key, lines, playAgainstNative, playNative, serve, settled, siteFiles, transcriptText,
  waitUntil, workerReady,
} from './harness.mjs';

const [site, native] = process.argv.slice(2);
const executablePath = chromiumPath();
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  chromium = null;
}
if (!executablePath || !chromium) {
  // (CI installs both: there a missing one is a failure.)
  console.log(`${process.env.CI === 'true' ? 'FAILED' : 'skipped'}: ${executablePath ? 'no playwright-core here (npm ci)' : 'no Chromium here (apt-get install chromium)'}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
}

// The site's files by what they are, as the build named them.
const {
  packed: { url: packed }, wasm: { url: plain }, analysis: { url: analysis }, fallen: { url: fallen },
  page: { url: pageScript },
} = siteFiles(site);
const firstScreen = playNative(native, '').stdout.toString('latin1');
const maintenance = (request, response) =>
  response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end('<h1>Przerwa techniczna</h1>');

let browser;
let server;
before(async () => {
  browser = await chromium.launch({ executablePath, args: chromiumArgs });
  server = await serve(site, { folder: '/gry/oprychy/' });
});
// A fault lasts one test, whatever becomes of it.
afterEach(() => server.answer(null));
after(async () => {
  await browser?.close();
  await server?.close();
});

// A page in a fresh context (its own storage, caches and service worker),
// with whatever it threw and every breach of its policy noted from the
// start, and `init` run before the page's scripts.
async function open(url, { init, offline = false, context: given, waitUntil = 'load' } = {}) {
  const context = given ?? (await browser.newContext({ viewport: { width: 900, height: 700 } }));
  const page = context.pages()[0] ?? (await context.newPage());
  const thrown = [];
  page.on('pageerror', (error) => thrown.push(error.message));
  await page.addInitScript(() => {
    window.breaches = [];
    addEventListener('securitypolicyviolation', (event) =>
      window.breaches.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  if (init) await page.addInitScript(init);
  if (offline) await context.setOffline(true);
  await page.goto(url, { waitUntil });
  return { page, context, thrown, driven: driven(page) };
}
const state = (page) => page.evaluate(() => document.body.dataset.state);
// The keys and the line that act, or look as they do when they act, as
// the player sees them: enabled, or at full strength.
const liveControls = (page) =>
  page.$$eval('#keys [data-line], #line, #send', (all) => all
    .filter((control) => !control.disabled || getComputedStyle(control).opacity === '1')
    .map((control) => control.id || control.textContent));
// What the caches of this page's origin hold, by file name.
const cached = (page) =>
  page.evaluate(async () => {
    const names = [];
    for (const key of await caches.keys()) {
      const cache = await caches.open(key);
      for (const request of await cache.keys()) names.push(new URL(request.url).pathname.split('/').pop());
    }
    return names;
  });

describe('a host that answers wrongly', () => {
  test("a maintenance page for the game: the page says the server gave a wrong file, keeps nothing, and plays once the host is mended", async () => {
    server.answer((name) => name === packed, maintenance);
    const { page, context, thrown } = await open(server.home);
    await settled(driven(page), ['failed', 'waiting', 'over']).catch(() => {});
    assert.equal(await state(page), 'failed');
    assert.equal(await page.locator('#status').textContent(), sayFault.wrong);
    await control(page, 'button', sayPage.retry); // (there, by its words)
    assert.ok(!(await cached(page)).includes(packed), 'the wrong file is kept');
    server.answer(null);
    await (await control(page, 'button', sayPage.retry)).click();
    await settled(driven(page)).catch(() => {});
    assert.equal(await state(page), 'waiting', 'trying again after the host is mended does not play');
    assert.equal(await workerReady(page), true);
    await context.setOffline(true);
    await page.reload();
    await settled(driven(page)).catch(() => {});
    assert.equal(await state(page), 'waiting', 'offline afterwards, the page does not play');
    assert.deepEqual(thrown, []);
    await context.close();
  });

  test('the game right for the page and wrong for its worker: the page\'s copy is kept, and the next visit plays', async () => {
    // The first answer is the game, not to be kept by the browser; every
    // later one, the maintenance page.  The worker keeps the page's own
    // checked copy, handed over, and asks the host for nothing.
    const game = readFileSync(join(site, packed));
    server.answer((name) => name === packed, (request, response, count) => {
      if (count > 1) return maintenance(request, response);
      response.writeHead(200, { 'Content-Type': 'application/gzip', 'Cache-Control': 'no-store' }).end(game);
    });
    const { page, context } = await open(server.home);
    await settled(driven(page));
    assert.equal(await workerReady(page), true);
    await waitUntil(async () => (await cached(page)).includes(packed), 15000, 'the worker keeping the game');
    const copy = await page.evaluate(async (name) => {
      const own = (await caches.keys()).find((key) => !key.endsWith(' handed'));
      return [...new Uint8Array(await (await (await caches.open(own)).match(name)).arrayBuffer())];
    }, packed);
    assert.ok(Buffer.from(copy).equals(game), 'the game kept is not the build\'s');
    assert.equal(server.fault.count, 1, 'the worker asked the host for the game');
    server.answer(null);
    await page.reload();
    await settled(driven(page), ['failed', 'waiting', 'over']).catch(() => {});
    assert.equal(await state(page), 'waiting', `after the host is mended: ${await page.locator('#status').textContent()}`);
    assert.equal(await workerReady(page), true);
    await context.setOffline(true);
    await page.reload();
    await settled(driven(page)).catch(() => {});
    assert.equal(await state(page), 'waiting', 'offline afterwards, the page does not play');
    await context.close();
  });

  // A script of the page that the host has not, or not as the build made it.
  const badScripts = [
    ['missing on the server', (request, response) => response.writeHead(404).end('nie ma')],
    ['not the build\'s', (request, response) =>
      response.writeHead(200, { 'Content-Type': 'text/javascript' }).end('document.title = "obcy";')],
  ];
  // (Also with the rest of the page held back, just after its early
  // script, until the page has said it cannot start: the document still
  // loading then.)
  const whole = readFileSync(join(site, 'index.html'), 'utf8');
  const cut = whole.indexOf('</script>', whole.lastIndexOf('<script>')) + '</script>'.length;
  for (const [what, reply] of badScripts) {
    for (const held of [false, true]) {
      test(`the page's script ${what}${held ? ', the rest of the page still coming' : ''}: the page says it cannot start the game, and plays once the host is mended`, async () => {
        let letGo;
        const rest = new Promise((resolve) => (letGo = resolve));
        server.answer((name) => name === pageScript || (held && name === ''), async (request, response, count) => {
          if (!request.url.endsWith('/')) return reply(request, response);
          if (count > 1) return response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(whole);
          response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
          response.write(whole.slice(0, cut));
          await rest;
          response.end(whole.slice(cut));
        });
        try {
          const { page, context } = await open(server.home, { waitUntil: 'commit' });
          await page.waitForFunction(() => document.body?.dataset.state === 'failed', null, { timeout: 10000 }).catch(() => {});
          letGo();
          await page.waitForLoadState('domcontentloaded', { timeout: 10000 });
          assert.equal(await state(page), 'failed');
          assert.equal(await page.locator('#status').textContent(), sayPage.noPageScript);
          assert.deepEqual(await liveControls(page), [], 'controls that look as if they play, on a page that cannot');
          assert.notEqual(await page.title(), 'obcy');
          server.answer(null);
          await (await control(page, 'button', sayPage.retry)).click();
          await settled(driven(page)).catch(() => {});
          assert.equal(await state(page), 'waiting');
          assert.deepEqual(await liveControls(page), ['line', 'send', '1', '2', '3'], 'the controls of a game that plays');
          await context.close();
        } finally {
          letGo();
        }
      });
    }
  }

  for (const [what, reply] of badScripts) {
    test(`what the page makes of the table of games ${what}: the game plays to its end, which stands as it was, with no hints`, async () => {
      server.answer((name) => name === fallen, reply);
      const { page, context, thrown } = await open(server.home);
      await settled(driven(page));
      await waitUntil(() => server.fault.count >= 1, 15000, 'the page asking for what it makes of the table');
      assert.deepEqual(await playAgainstNative(driven(page), ['1', '2', '3', '1', '2', '3', '1'].map(key), native), []);
      assert.equal(await state(page), 'over');
      assert.equal(await page.locator('#status').textContent(), say.over(0, 6, 6));
      await page.waitForFunction(() => document.getElementById('hint').hidden, null, { timeout: 10000 });
      assert.equal(await page.locator('#analysis').isVisible(), false);
      assert.equal(await page.evaluate(() => window.oprychy.analysis), undefined);
      assert.notEqual(await page.title(), 'obcy');
      assert.deepEqual(thrown, []);
      await context.close();
    });
  }
});

// The game cannot be had: fetching it fails, the server has no such file,
// it is no program, the browser has no WebAssembly.  The status says so and
// offers to try again; nothing on the page throws; no "Gra trwa"; and once
// the host is mended, trying again plays.
describe('the game cannot be had', () => {
  for (const fault of [
    { name: 'the request for the game fails', says: sayFault.fetch, route: (route) => route.abort() },
    { name: 'the server has no game', says: sayFault.missing(404), route: (route) => route.fulfill({ status: 404, body: 'nie ma' }) },
    { name: 'the game is not the build\'s', says: sayFault.wrong, route: (route) => route.fulfill({ status: 200, body: 'to nie gra' }) },
    { name: 'no WebAssembly in this browser', says: sayFault.noWasm, init: () => delete globalThis.WebAssembly },
  ]) {
    test(`${fault.name}: said, with a way to try again`, async () => {
      const context = await browser.newContext({ viewport: { width: 900, height: 700 } });
      const page = await context.newPage();
      const thrown = [];
      page.on('pageerror', (error) => thrown.push(error.message));
      const said = [];
      await page.exposeFunction('noteStatus', (text) => said.push(text));
      await page.addInitScript(() =>
        addEventListener('DOMContentLoaded', () =>
          new MutationObserver(() => noteStatus(document.getElementById('status').textContent)).observe(
            document.getElementById('status'), { childList: true, characterData: true, subtree: true })));
      if (fault.route) await page.route('**/oprychy.*wasm*', fault.route);
      if (fault.init) await page.addInitScript(fault.init);
      await page.goto(server.home);
      await settled(driven(page), ['failed', 'waiting', 'over']).catch(() => {});
      const status = await page.locator('#status').textContent();
      assert.equal(await state(page), 'failed');
      assert.equal(status, fault.says);
      assert.equal(said.some((text) => text.includes('Gra trwa')), false, 'the status said "Gra trwa"');
      await control(page, 'button', sayPage.retry); // (there, by its words)
      assert.deepEqual(await liveControls(page), [], 'controls that look as if they play, on a page that cannot');
      assert.deepEqual(thrown, []);
      if (fault.route) {
        await page.unroute('**/oprychy.*wasm*');
        await (await control(page, 'button', sayPage.retry)).click();
        await settled(driven(page)).catch(() => {});
        assert.equal(await state(page), 'waiting', 'trying again does not bring the game');
      }
      await context.close();
    });
  }
});

// A host that stalls or drops: the page says so within a few seconds of
// no progress, one wait for each fault, in the right words, with a way to
// try again; a page without its style says so, and stays playable.
describe('a host that stalls or drops the connection', () => {
  const game = readFileSync(join(site, packed));
  // Headers and the first part of the file, then nothing, for good.
  const stall = (request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': game.length });
    response.write(game.subarray(0, 100));
  };
  // The same, and then the connection goes.
  const drop = (request, response) => {
    stall(request, response);
    setTimeout(() => response.socket.destroy(), 100);
  };
  for (const { what, file, reply, says } of [
    { what: 'the game never finishes', file: packed, reply: stall, says: sayFault.stalled },
    { what: 'the page\'s script never comes', file: pageScript, reply: () => {}, says: sayPage.noPageScript },
    { what: 'the connection drops mid-download', file: packed, reply: drop, says: sayFault.dropped },
    // (the first ask fails as the network does, and the second stalls)
    { what: 'the game, asked again, never finishes', file: packed,
      reply: (request, response, count) => (count > 1 ? stall(request, response) : response.socket.destroy()),
      says: sayFault.stalled },
  ]) {
    test(`${what}: said, with a way to try again`, async () => {
      server.answer((name) => name === file, reply);
      // (A page whose script never comes never finishes loading.)
      const { page, context, thrown } = await open(server.home, { waitUntil: 'commit' });
      await page.waitForFunction(() => document.body.dataset.state === 'failed', null, { timeout: 20000 }).catch(() => {});
      assert.equal(await state(page), 'failed', `still: ${await page.locator('#status').textContent()}`);
      assert.equal(await page.locator('#status').textContent(), says);
      await control(page, 'button', sayPage.retry); // (there, by its words)
      assert.deepEqual(await liveControls(page), [], 'controls that look as if they play, on a page that cannot');
      assert.ok(server.fault.count <= 2, `the file was asked for ${server.fault.count} times`);
      assert.deepEqual(thrown, []);
      server.answer(null);
      await (await control(page, 'button', sayPage.retry)).click({ noWaitAfter: true });
      await settled(driven(page)).catch(() => {});
      assert.equal(await state(page), 'waiting', 'trying again after the host is mended does not play');
      await context.close();
    });
  }

  test('a host that changes the page\'s style: its policy refuses it, the page says so, and the keys stay big enough', async () => {
    // (as a host that minifies pages for speed would, unasked)
    const page = readFileSync(join(site, 'index.html'), 'utf8').replace(/<style>([^<]*)<\/style>/, '<style>$1 </style>');
    server.answer((name) => name === '', (request, response) =>
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page));
    const { page: tab, context } = await open(server.home);
    await settled(driven(tab));
    await tab.locator('#style-notice').waitFor({ state: 'visible', timeout: 10000 }).catch(() => {});
    assert.equal(await tab.locator('#style-notice').isVisible(), true, 'no word of the missing style');
    const small = await tab.$$eval('#keys [data-line]', (keys) => keys.map((key) => key.getBoundingClientRect())
      .filter((box) => box.width < 44 || box.height < 44).map((box) => `${box.width}×${box.height}`));
    assert.deepEqual(small, []);
    assert.deepEqual(await playAgainstNative(driven(tab), lines('1', '2', '3', '1', '2', '3', '1'), native), []);
    await context.close();
  });
});

describe('a browser without the newer interfaces', () => {
  const fallbacks = [
    ['no compileStreaming or instantiateStreaming', () => {
      delete WebAssembly.compileStreaming;
      delete WebAssembly.instantiateStreaming;
    }],
    ['no DecompressionStream', () => delete globalThis.DecompressionStream],
    ['no service worker', () => delete Navigator.prototype.serviceWorker],
  ];
  for (const [what, init] of fallbacks) {
    test(`${what}: the game plays as the native one`, async () => {
      server.reset();
      const { page, context, thrown } = await open(server.home, { init });
      await settled(driven(page));
      // What the page asked for before it registered its worker (which runs
      // with the browser's own interfaces, not the ones taken away here).
      const worker = server.log.indexOf('sw.js');
      const asked = {};
      for (const name of worker < 0 ? server.log : server.log.slice(0, worker)) asked[name] = (asked[name] ?? 0) + 1;
      assert.deepEqual(await playAgainstNative(driven(page), lines('1', '2', '3', '1', '2', '3', '1'), native), []);
      assert.deepEqual(thrown, []);
      // Only the game that this browser plays is fetched, once.
      const unpacks = await page.evaluate(() => typeof DecompressionStream === 'function');
      assert.equal(asked[unpacks ? packed : plain], 1, `the game it plays: ${JSON.stringify(asked)}`);
      assert.equal(asked[unpacks ? plain : packed], undefined, `the game it does not play: ${JSON.stringify(asked)}`);
      await context.close();
    });
  }
});

describe('a first visit from a host that sends no validators', () => {
  // The worker has kept the site once every file of it is in its cache.
  // (All the site's files but the maps, the worker and the game not played,
  // and the page as './'.  A promise is a truthy answer to waitForFunction:
  // the count is polled from here.)
  const wanted = readdirSync(site).filter((name) => !name.endsWith('.map')).length - 2;
  const siteKept = (page) => waitUntil(() => page.evaluate(async () => {
    const keys = await caches.keys();
    return keys.length ? (await (await caches.open(keys[0])).keys()).length : 0;
  }).then((kept) => kept >= wanted), 10000, 'the worker keeping the whole site');

  test('each file comes once, the worker keeps the whole site, and the page plays offline', async () => {
    const bare = await serve(site, { folder: '/gry/oprychy/', validators: false });
    try {
      const { page, context } = await open(bare.home);
      await settled(driven(page));
      assert.equal(await workerReady(page), true);
      await siteKept(page);
      await waitUntil(() => bare.asked()[analysis] >= 1, 15000, 'the table of games, asked for after the first screen');
      const twice = Object.entries(bare.asked()).filter(([, count]) => count > 1);
      assert.deepEqual(twice, [], `asked more than once: ${JSON.stringify(bare.asked())}`);
      await context.setOffline(true);
      await page.reload();
      await settled(driven(page));
      assert.equal(await transcriptText(driven(page)), firstScreen);
      await context.close();
    } finally {
      await bare.close();
    }
  });

  // (Late past the page's clock for a stalled host, on any machine: the
  // host answers only after a whole game, and no sooner than a second past
  // stallMs after the table was asked for.)
  test('a table that comes late: the worker waits for it, and nothing is asked for twice', async () => {
    const bare = await serve(site, { folder: '/gry/oprychy/', validators: false });
    let letGo;
    let askedAt = null;
    const held = new Promise((resolve) => (letGo = resolve));
    try {
      const table = readFileSync(join(site, analysis));
      bare.answer((name) => name === analysis, async (request, response) => {
        askedAt ??= Date.now();
        await held;
        response.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' }).end(table);
      });
      const { page, context } = await open(bare.home);
      await settled(driven(page));
      // A whole game while the table is on its way: time for a worker to
      // have begun keeping the site, had it been let.
      assert.deepEqual(await playAgainstNative(driven(page), ['1', '2', '3', '1', '2', '3', '1'].map(key), native), []);
      assert.equal(bare.asked()['sw.js'], undefined, 'the worker began before the page had the table');
      await waitUntil(() => askedAt !== null, 15000, 'the table, asked for');
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, askedAt + stallMs + 1000 - Date.now())));
      letGo();
      assert.equal(await workerReady(page), true);
      await siteKept(page);
      const twice = Object.entries(bare.asked()).filter(([, count]) => count > 1);
      assert.deepEqual(twice, [], `asked more than once: ${JSON.stringify(bare.asked())}`);
      await context.close();
    } finally {
      letGo();
      await bare.close();
    }
  });
});
