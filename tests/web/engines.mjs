// The page in the other engines a player has: Gecko (Firefox ESR) and
// WebKit (the engine of Safari and of every browser on an iPhone), on the
// one driver of every engine (driver.mjs).  The games are
// typed and tapped as in Chromium, and each is checked against the native
// game byte for byte; then a minimum font size, a crafted link, the page's
// security policy through a game and what a first visit downloads.  (What
// is sent while the page and its game load: traps.mjs; the hint, replays
// and shares: fallen.mjs; each in every engine.)
//   node engines.mjs firefox|webkit SITE NATIVE_GAME
// Exit 77 (skipped) where the engine or its driver is not here.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { describe, test } from 'node:test';
import { sayReplay } from '../../web/words.js';
import { engine, native, open as openPage, openWith as openPageWith, session, site, testMs } from './driver.mjs';
import {
  ctrlD, key, line, lines, longest, newestTurnLines, playAgainstNative, playNative, serve, settled, siteFiles, transcriptText,
  waitUntil,
} from './harness.mjs';

if (!['firefox', 'webkit'].includes(engine)) {
  console.error(`engines.mjs: no engine ${engine}: firefox or webkit`);
  process.exit(2);
}
const files = siteFiles(site);
const firstScreen = playNative(native, '').stdout.toString('latin1');
const open = (url, viewport) => openPage(url, { viewport });
const openWith = (prefs, url, viewport) => openPageWith(prefs, url, { viewport });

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
    test(name, { timeout: testMs }, async () => {
      const page = await open(session.server.home);
      try {
        assert.deepEqual(await playAgainstNative(page, steps, native), []);
      } finally {
        await page.close();
      }
    });
  }
});

describe(`the page in ${engine} cannot get stuck`, () => {
  // A minimum font size (Firefox's settings, 24 px) enlarges the text as
  // 150 % does, though not the rem: the newest turn still in view from
  // its first line to the thugs' strengths, on the screen, after each move,
  // as at 200 %, the moves made by the number keys.
  test('a minimum font size of 24 px at 360x640: the newest turn in view after each move', { timeout: testMs }, async (t) => {
    const page = await openWith({ 'font.minimum-size.x-western': 24 }, session.server.home, { width: 360, height: 640 });
    if (!page) {
      t.skip(`no preferences to start ${engine} with`);
      return;
    }
    try {
      await settled(page);
      assert.ok(await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('transcript')).lineHeight)) >= 30,
        'no minimum font size here');
      for (const digit of '1132') {
        await key(digit).do(page);
        await settled(page);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const { top, bottom, height, size } = await page.evaluate(newestTurnLines);
        const onScreen = await page.evaluate(() => {
          const box = document.getElementById('transcript').getBoundingClientRect();
          return { top: Math.round(box.top), bottom: Math.round(box.bottom), window: innerHeight };
        });
        assert.ok(top >= -1 && bottom <= height + 1, `after ${digit}: the turn's lines at ${top}..${bottom} px of a view ${height} px tall (${size})`);
        assert.ok(onScreen.top + top >= -1 && onScreen.top + bottom <= onScreen.window + 1,
          `after ${digit}: the turn's lines off the screen: ${JSON.stringify({ top, bottom, onScreen })}`);
      }
    } finally {
      await page.close();
    }
  });

  test('a link with a broken escape is said to be no run, and an ordinary game starts', { timeout: testMs }, async () => {
    const page = await open(`${session.server.home}#ruchy=12%3`);
    try {
      await settled(page);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'waiting');
      assert.equal(await page.evaluate(() => document.getElementById('link-notice').textContent), sayReplay.badLink());
      assert.equal(await transcriptText(page), firstScreen);
    } finally {
      await page.close();
    }
  });

  test("a game breaches nothing of the page's policy", { timeout: testMs }, async () => {
    const page = await open(session.server.home);
    try {
      await settled(page);
      await page.evaluate(() => {
        window.breaches = [];
        addEventListener('securitypolicyviolation', (event) => window.breaches.push(event.violatedDirective));
      });
      assert.deepEqual(await playAgainstNative(page, ['1', '2', '3', '1', '2', '3', '1'].map(key), native), []);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      assert.deepEqual(await page.evaluate(() => window.breaches), []);
    } finally {
      await page.close();
    }
  });
});

// A first visit: the page, then its worker keeping the site for play
// offline, from a host that sends Last-Modified (as Python's server and most
// hosts do), and in Firefox from one that sends no validators at all.  The
// game and the table of games are asked for once.  Firefox asks for every
// file once; WebKit's worker does not see what the page loaded with its own
// elements (the scripts, the style, the page itself), and fetches those
// again: that is said, not failed.
describe(`a first visit in ${engine}`, () => {
  for (const validators of engine === 'firefox' ? [true, false] : [true]) {
    test(`from a host ${validators ? 'with' : 'without'} validators: the game and its table once${engine === 'firefox' ? ', and every file once' : ''}`, { timeout: testMs }, async (t) => {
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
        if (engine === 'firefox') assert.deepEqual(twice, [], JSON.stringify(asked));
        else t.diagnostic(`asked twice in WebKit: ${twice.map((name) => name || './').join(', ') || 'nothing'}`);
        assert.ok(Object.values(asked).every((count) => count <= 2), JSON.stringify(asked));
      } finally {
        await page.close();
        await host.close();
      }
    });
  }
});
