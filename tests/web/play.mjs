// Games as a player plays them, in every engine: typed, on the keys, with
// rebukes and Ctrl-D, each checked against the native game byte for byte;
// and what a first visit downloads, the page's worker keeping the site for
// play offline.  (Chromium's own ways of typing, pasting and tapping, and
// the hard cases of the game: games.mjs.)
//   node play.mjs chromium|firefox|webkit SITE NATIVE_GAME [OUT_DIR]
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { describe } from 'node:test';
import { engine, inEngines, native, open, session, site } from './driver.mjs';
import { ctrlD, key, line, lines, longest, playAgainstNative, serve, settled, siteFiles, waitUntil } from './harness.mjs';

const files = siteFiles(site);
const all = { engines: ['chromium', 'firefox', 'webkit'] };

describe(`games in ${engine}, as the native game plays them`, () => {
  const games = [
    ['the longest game, typed', lines(...longest, '1')],
    ['a game on the keys', ['1', '2', '3', '1', '2', '3', '1'].map(key)],
    ['rebukes, then Ctrl-D after a choice', [...lines('0', '4', '-1', '2147483647', '2'), ctrlD]],
    ['a line of signs and blanks, then Ctrl-D', [line(' +1  02 -3 +3 '), ctrlD]],
    ['no number at the first screen', lines('abc')],
    ['a number past even a long long at the first screen', lines('99999999999999999999')],
  ];
  for (const [name, steps] of games) {
    inEngines(all, name, async () => {
      const page = await open(session.server.home);
      try {
        assert.deepEqual(await playAgainstNative(page, steps, native), []);
      } finally {
        await page.close();
      }
    });
  }
});

// A first visit: the page, then its worker keeping the site for play
// offline, from a host that sends Last-Modified (as Python's server and most
// hosts do), and from one that sends no validators at all.  The game and the
// table of games are asked for once.  Chromium and Firefox ask for every
// file once; WebKit's worker does not see what the page loaded with its own
// elements (the scripts, the style, the page itself), and fetches those
// again: that is said, not failed.
describe(`a first visit in ${engine}`, () => {
  const bare = { engines: ['firefox', 'webkit'], why: 'in Chromium: safety.mjs, with the page played offline after it' };
  for (const validators of [true, false]) {
    inEngines(validators ? all : bare, `from a host ${validators ? 'with' : 'without'} validators: the game and its table once, and every file once where the worker sees them`, async (t) => {
      const host = await serve(site, { folder: '/gry/oprychy/', validators });
      const page = await open(host.home);
      try {
        await settled(page);
        // Once the worker is in charge, it has kept every file (or it would
        // not be); and the page has asked for the table of games, which it
        // does after the first screen.  (A sync look at the page, asked again
        // and again, rather than one call that waits inside the page.)
        await page.waitFor(() => Boolean(navigator.serviceWorker?.controller), null, 30000);
        await waitUntil(() => host.asked()[files.analysis.url] >= 1, 30000, 'the page asking for the table of games');
        // (the page as './', the game played, no worker, no source map)
        const wanted = readdirSync(site).filter((name) => !name.endsWith('.map')).length - 2;
        const kept = await page.evaluate(() =>
          caches.keys().then((keys) => caches.open(keys[0])).then((cache) => cache.keys()).then((all) => all.length));
        assert.ok(kept >= wanted, `the worker keeps ${kept} files of ${wanted}`);
        const asked = host.asked();
        for (const name of [files.packed.url, files.analysis.url])
          assert.equal(asked[name], 1, `${name}: ${JSON.stringify(asked)}`);
        const twice = Object.keys(asked).filter((name) => asked[name] > 1);
        if (engine !== 'webkit') assert.deepEqual(twice, [], JSON.stringify(asked));
        else t.diagnostic(`asked twice in WebKit: ${twice.map((name) => name || './').join(', ') || 'nothing'}`);
        assert.ok(Object.values(asked).every((count) => count <= 2), JSON.stringify(asked));
      } finally {
        await page.close();
        await host.close();
      }
    });
  }
});
