// The page strict with what it is given and with itself, in every engine: a
// crafted link is said to be no run and an ordinary game starts; the page's
// security policy is set as strict as the page allows, and a whole game, its
// analysis, a share and a replay breach nothing of it.  Every game is the
// native game on its moves; the page's words are its own (words.js).
//   node strict.mjs chromium|firefox|webkit SITE NATIVE_GAME [OUT_DIR]
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { describe } from 'node:test';
import { sayReplay } from '../../web/words.js';
import { can, engine, inEngines, native, open, session } from './driver.mjs';
import { key, pause, playAgainstNative, playNative, settled, transcriptText } from './harness.mjs';

const firstScreen = playNative(native, '').stdout.toString('latin1');
const all = { engines: ['chromium', 'firefox', 'webkit'] };

// What the page breaches of its policy and what it throws, noted in the
// page: from its start where the engine runs a script before the page's own
// (init), else (WebKit) from the moment the page is given.
function watch() {
  window.breaches = [];
  window.thrown = [];
  addEventListener('securitypolicyviolation', (event) => window.breaches.push(`${event.violatedDirective} ${event.blockedURI}`));
  addEventListener('error', (event) => window.thrown.push(String(event.message)));
  addEventListener('unhandledrejection', (event) => window.thrown.push(String(event.reason)));
}
async function watched(url, options = {}) {
  const page = await open(url, can.init ? { ...options, init: watch } : options);
  if (!can.init) await page.evaluate(watch);
  return page;
}
const noted = (page) => page.evaluate(() => ({ breaches: window.breaches, thrown: window.thrown }));
const shown = (selector) => (page) => page.evaluate((sought) => {
  const element = document.querySelector(sought);
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
}, selector);
const sha256 = (text) => `'sha256-${createHash('sha256').update(text).digest('base64').replace(/[+/]/g, '\\$&')}'`;

describe(`a crafted link, in ${engine}`, () => {
  // Broken %-escapes, and runs that are none.
  for (const fragment of ['#ruchy=%ZZ', '#ruchy=%', '#ruchy=12%3', '#ruchy=%E0%A4%A', '#ruchy=1%0A2', '#ruchy=%31%32%34']) {
    inEngines(all, `${fragment} is said to be no run, and an ordinary game starts`, async () => {
      const page = await watched(session.server.home + fragment);
      try {
        await settled(page).catch(() => {});
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'waiting');
        assert.equal(await page.evaluate(() => document.getElementById('link-notice').textContent), sayReplay.badLink());
        assert.equal(await shown('#replay')(page), false, 'a replay offered');
        assert.equal(await transcriptText(page), firstScreen);
        assert.deepEqual((await noted(page)).thrown, []);
      } finally {
        await page.close();
      }
    });
  }
  inEngines(all, 'an escaped run is a run: #ruchy=%31%32 offers its replay', async () => {
    const page = await open(`${session.server.home}#ruchy=%31%32`);
    try {
      await settled(page);
      assert.equal(await shown('#replay')(page), true, 'no replay offered');
    } finally {
      await page.close();
    }
  });
});

describe(`the page's security policy, in ${engine}`, () => {
  inEngines(all, 'it is set, as strict as the page allows', async () => {
    const page = await open(session.server.home);
    try {
      const policy = await page.evaluate(() =>
        document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? '');
      for (const directive of ["default-src 'self'",
                               "object-src 'none'", "base-uri 'none'", "form-action 'none'", "require-trusted-types-for 'script'"])
        assert.ok(policy.includes(directive), `no ${directive} in ${policy}`);
      // Scripts: the site's own, and the two inline scripts (the keys made
      // live; the early requests for the game and the page's scripts) by
      // their digests, and no other.
      const inline = await page.evaluate(() => [...document.querySelectorAll('script:not([src]):not([type])')]
        .map((script) => script.textContent));
      assert.equal(inline.length, 2);
      // (blob: for the page's own scripts, which it runs from the bytes it
      // checked; where the browser keeps Trusted Types, only those.)
      assert.match(policy, new RegExp(`(^|; )script-src 'self' blob: ${inline.map(sha256).join(' ')} 'wasm-unsafe-eval'(;|$)`));
      // Style: index.html's, and the one that the page's script puts in for
      // what it alone shows (in effect: the analysis shows as a column), each
      // by its digest, and no other.
      await page.waitFor(() => Boolean(window.oprychy), null, 30000);
      const styles = await page.evaluate(() => [...document.querySelectorAll('style')].map((style) => style.textContent));
      assert.equal(styles.length, 2);
      assert.match(policy, new RegExp(`(^|; )style-src ${styles.map(sha256).join(' ')}(;|$)`));
      assert.equal(await page.evaluate(() => {
        const analysis = document.getElementById('analysis');
        analysis.hidden = false;
        return getComputedStyle(analysis).flexDirection;
      }), 'column');
    } finally {
      await page.close();
    }
  });

  inEngines(all, 'a whole game, its analysis, a share and a replay breach nothing', async () => {
    const page = await watched(session.server.home, { viewport: { width: 360, height: 740 } });
    let url;
    try {
      assert.deepEqual(await playAgainstNative(page, ['1', '2', '3', '1', '2', '3', '1'].map(key), native), []);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      // (Web Share as a phone has it, the shared text kept.)
      await page.evaluate(() => {
        Object.defineProperty(navigator, 'share', {
          configurable: true,
          value: async (data) => {
            window.shared = data;
          },
        });
      });
      await page.click('#share');
      await page.waitFor(() => Boolean(window.shared), null, 5000);
      ({ url } = await page.evaluate(() => window.shared));
      assert.match(url, /#ruchy=1231231$/);
      assert.deepEqual(await noted(page), { breaches: [], thrown: [] });
    } finally {
      await page.close();
    }
    const replay = await watched(url);
    try {
      await settled(replay);
      await replay.click('#replay');
      await pause('watching');
      await replay.click('#skip');
      await settled(replay, ['over']);
      assert.equal(await replay.evaluate(() => window.oprychy.run.stdoutLength),
                   playNative(native, '1\n2\n3\n1\n2\n3\n1\n').stdout.length);
      assert.deepEqual(await noted(replay), { breaches: [], thrown: [] });
    } finally {
      await replay.close();
    }
  });
});
