// A game kept over reloads: a link's offer and a game in progress come back
// after a reload, whole even when reloaded again before it is all back; a
// screen reader hears it once; with no room in the tab's storage, or none
// at all, the page says that a reload would lose it; and each tab keeps its
// own.  Every game is the native game on its moves; the page's words are
// its own (words.js).
//   node kept.mjs chromium|firefox|webkit SITE NATIVE_GAME
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { say } from '../../web/words.js';
import { can, engine, inEngines, native, open, session } from './driver.mjs';
import { digestOf, playNative, serve, settled, siteFiles, transcriptText, waitUntil } from './harness.mjs';

const files = siteFiles(process.argv[3]);
const firstScreen = playNative(native, '').stdout.toString('latin1');
const phone = { viewport: { width: 360, height: 740 }, touch: can.touch };
const home = () => session.server.home;
const replayed = async (page, moves) => {
  const want = playNative(native, [...moves].map((move) => `${move}\n`).join(''));
  const got = await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() }));
  return got.length === want.stdout.length && got.digest === digestOf(want.stdout);
};
// Taps the keys of these digits, each once the game waits again.
async function tapKeys(page, digits) {
  for (const digit of digits) {
    await page.tap(`#keys [data-line="${digit}"]`);
    await settled(page);
  }
}
// Whether the element is there for the player to see (as a screen draws it).
const shows = (page, id) => page.evaluate((id) => {
  const element = document.getElementById(id);
  return Boolean(element) && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
}, id);
const textOf = (page, id) => page.evaluate((id) => document.getElementById(id)?.textContent ?? null, id);
// Once the game given back has played out to at least `turns` turns.
const back = (page, turns) => page.waitFor((turns) => document.body.dataset.state !== 'replaying' &&
  document.querySelectorAll('#transcript .turn').length >= turns, turns, 30000).catch(() => {});
const all = { engines: ['chromium', 'firefox', 'webkit'] };
const withInit = { engines: ['chromium', 'firefox'], why: 'its driver runs no script before the page\'s own' };

describe(`the link and the game survive reloads, in ${engine}`, () => {
  // (In Firefox the first Back, after puppeteer's navigations over BiDi,
  // comes to the page without its link: which of the two leaves that entry
  // is not known yet.)
  inEngines({ engines: ['chromium', 'webkit'], why: 'its driver\'s history is not the player\'s' },
    'a link\'s offer comes back after a reload, and Back leaves the page at once', async () => {
    const page = await open('about:blank', phone);
    try {
      await page.goto(home());
      await settled(page);
      await page.goto(`${home()}#ruchy=1231231`);
      await page.waitFor(() => document.getElementById('replay') && !document.getElementById('replay').hidden, null, 30000);
      await page.reload();
      await settled(page);
      assert.equal(await shows(page, 'replay'), true, 'the offer is gone after a reload');
      await page.back();
      await waitUntil(async () => !(await page.url()).startsWith(home()), 10000, 'leaving the page').catch(() => {});
      const at = await page.url();
      assert.ok(!at.startsWith(home()), `the first Back stays on ${at}`);
    } finally {
      await page.close();
    }
  });

  inEngines(all, 'a reload mid-game brings it back as it was, with a word, and plays on as the native game', async () => {
    const page = await open(undefined, phone);
    try {
      await settled(page);
      await tapKeys(page, '123');
      const before = { text: await transcriptText(page), wins: await textOf(page, 'wins') };
      await page.reload();
      await settled(page);
      await back(page, 4);
      await settled(page);
      assert.equal(await transcriptText(page), before.text);
      assert.equal(await textOf(page, 'wins'), before.wins);
      assert.equal(await shows(page, 'resume-notice'), true, 'no word that the game came back');
      await tapKeys(page, '1231');
      await settled(page, ['over']);
      assert.ok(await replayed(page, '1231231'));
      // A finished game does not come back.
      await page.reload();
      await settled(page);
      assert.equal(await transcriptText(page), firstScreen);
    } finally {
      await page.close();
    }
  });

  // What a screen reader hears of the transcript's live log after a reload
  // (what is added to it while it is live, once the page runs): the turn
  // that waits, not the whole game again; and the status says that the
  // game came back.
  inEngines(withInit, 'after a reload, a screen reader hears that the game came back, and the turn that waits', async () => {
    const page = await open(undefined, {
      ...phone,
      init: () => {
        window.heard = '';
        new MutationObserver((changes) => {
          const log = document.getElementById('transcript');
          if (!window.oprychy || !log || log.getAttribute('aria-live') === 'off') return;
          for (const change of changes) {
            if (!log.contains(change.target)) continue;
            if (change.type === 'characterData') window.heard += change.target.data.slice(change.oldValue.length);
            for (const node of change.addedNodes) window.heard += node.textContent;
          }
        }).observe(document, { subtree: true, childList: true, characterData: true, characterDataOldValue: true });
      },
    });
    try {
      await settled(page);
      await tapKeys(page, '12312');
      const before = await transcriptText(page);
      await page.reload();
      await back(page, 6);
      await settled(page);
      assert.equal(await transcriptText(page), before);
      const heard = await page.evaluate(() => window.heard);
      const waits = before.slice(before.lastIndexOf('Twoje HP'));
      assert.ok(heard.endsWith(waits), `the turn that waits is not heard: ${JSON.stringify(heard.slice(-80))}`);
      assert.ok(heard.length <= waits.length + 40, `heard ${heard.length} characters of ${before.length}: ${JSON.stringify(heard.slice(0, 80))}…`);
      const status = await textOf(page, 'status');
      assert.ok(status.startsWith(say.givenBack), `the status: ${JSON.stringify(status)}`);
    } finally {
      await page.close();
    }
  });

  // (A slow phone reloaded twice: the page is back, the game it gives back
  // held by the host until the second reload.  A host that no browser
  // keeps a copy of, and no worker: the game comes from the host.)
  inEngines(all, 'reloaded again while the game given back is on its way: it comes back whole', async () => {
    const host = await serve(process.argv[3], { folder: '/gry/oprychy/', validators: false });
    const page = await open(host.home, phone);
    let letGo;
    try {
      await settled(page);
      await tapKeys(page, '12312');
      const before = await transcriptText(page);
      await page.evaluate(async () => {
        for (const worker of await navigator.serviceWorker.getRegistrations()) await worker.unregister();
        for (const name of await caches.keys()) await caches.delete(name);
      });
      const held = new Promise((resolve) => (letGo = resolve));
      host.answer((name) => name === files.packed.url || name === files.wasm.url, async (request, response) => {
        await held;
        response.socket.destroy();
      });
      await page.reload();
      await page.waitFor(() => document.getElementById('resume-notice') && !document.getElementById('resume-notice').hidden, null, 30000);
      assert.ok(host.fault.count >= 1, 'the game given back came from elsewhere than the host');
      host.answer(null);
      await page.reload();
      await back(page, 6);
      await settled(page);
      assert.equal(await transcriptText(page), before, 'the game did not come back whole');
    } finally {
      letGo?.();
      await page.close();
      await host.close();
    }
  });

  // (The tab's storage filled by others before the page, once: what is
  // in it stays there over reloads.)
  inEngines(withInit, 'with the tab\'s storage full, the page says that a reload would lose the game; with room, it keeps it', async () => {
    const page = await open(undefined, {
      ...phone,
      init: () => {
        if (sessionStorage.length) return;
        for (let size = 1 << 20, i = 0; size >= 1; size = Math.floor(size / 2)) {
          try {
            for (;;) sessionStorage.setItem(`someone else's ${i++}`, 'x'.repeat(size));
          } catch {
            // full at this size: a smaller one
          }
        }
      },
    });
    try {
      await settled(page);
      assert.equal(await shows(page, 'unkept'), false, 'said before anything was played');
      await tapKeys(page, '12');
      assert.equal(await shows(page, 'unkept'), true, 'no word that the game cannot be kept');
      assert.equal(await textOf(page, 'unkept'), say.unkept.full);
      await page.reload();
      await settled(page);
      assert.equal(await transcriptText(page), firstScreen);
      // Room again: the word goes as the game is kept, and a reload brings it back.
      await page.evaluate(() => {
        for (const key of Object.keys(sessionStorage)) if (key.startsWith('someone else')) sessionStorage.removeItem(key);
      });
      await tapKeys(page, '12');
      assert.equal(await shows(page, 'unkept'), false, 'the word stays when the game is kept');
      const before = await transcriptText(page);
      await page.reload();
      await settled(page);
      await back(page, 3);
      await settled(page);
      assert.equal(await transcriptText(page), before);
    } finally {
      await page.close();
    }
  });

  // (Chromium with every site's cookies blocked, Firefox with its storage
  // off, each in its own settings: the page may keep nothing at all.)
  inEngines({ engines: ['chromium', 'firefox'], why: 'MiniBrowser has no setting that refuses a page its storage' },
    'with storage refused, the best is this visit\'s, and a move brings the word that nothing is kept, not that there is no room',
    async () => {
      const page = await open(undefined, { ...phone, storage: 'blocked' });
      try {
        await settled(page);
        assert.equal(await page.evaluate(() => {
          try {
            localStorage.setItem('oprychy:próba', '1');
            return 'kept';
          } catch {
            return 'refused';
          }
        }), 'refused', 'the storage is not refused here');
        const score = await textOf(page, 'score');
        assert.ok(score.includes(say.thisVisit), score);
        assert.equal(await shows(page, 'unkept'), false, 'said before anything was played');
        await tapKeys(page, '12');
        assert.equal(await shows(page, 'unkept'), true, 'no word that the game cannot be kept');
        assert.equal(await textOf(page, 'unkept'), say.unkept.denied);
      } finally {
        await page.close();
      }
    });

  // A flood too long to give back on a reload (the page would play it all
  // again) is not kept: that is said.  A shorter one comes back.
  for (const { chars, back: comes } of [{ chars: 900000, back: true }, { chars: 1200000, back: false }]) {
    inEngines({ engines: ['chromium'], why: 'only Playwright pastes a megabyte into the line at once' },
      `a pasted flood of ${chars / 1e6} MB, then a move, then a reload: ${comes ? 'the game comes back' : 'a word that it could not be kept'}`,
      async () => {
        const page = await open();
        try {
          await settled(page);
          await page.native.locator('#line').focus();
          await page.native.keyboard.insertText('0 '.repeat(chars / 2));
          await page.press('Enter');
          await settled(page);
          await page.type('2');
          await page.press('Enter');
          await settled(page);
          assert.equal(await shows(page, 'unkept'), !comes, comes ? 'a word that it was not kept' : 'no word that it was not kept');
          if (!comes) assert.equal(await textOf(page, 'unkept'), say.unkept.long);
          const before = await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() }));
          await page.reload();
          await settled(page);
          if (comes) {
            await page.waitFor((length) => document.body.dataset.state === 'waiting' && oprychy.run.stdoutLength >= length,
              before.length, 60000);
            assert.deepEqual(await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() })), before);
          } else {
            assert.equal(await transcriptText(page), firstScreen);
          }
        } finally {
          await page.close();
        }
      });
  }

  inEngines({ engines: ['chromium', 'firefox'], why: 'its driver gives each page a browser of its own' },
    '"Nowa gra" on the word starts over; another tab has a game of its own', async () => {
      const page = await open(undefined, phone);
      try {
        await settled(page);
        await tapKeys(page, '12');
        const other = await page.newTab(home());
        await settled(other);
        assert.equal(await transcriptText(other), firstScreen, 'the other tab took this tab\'s game');
        await page.reload();
        // (The word that holds the button shows, not the button: that is
        // never hidden itself, and stands in index.html before the page's
        // script shows the word.)
        await page.waitFor(() => document.getElementById('resume-notice')?.hidden === false, null, 30000);
        await page.tap('#restart');
        await settled(page);
        assert.equal(await transcriptText(page), firstScreen);
        await page.reload();
        await settled(page);
        assert.equal(await transcriptText(page), firstScreen, 'the game put aside came back');
      } finally {
        await page.close();
      }
    });
});
