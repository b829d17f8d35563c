// A game kept over reloads, in headless Chromium: a link's offer and a game
// in progress come back after a reload, whole even when reloaded again
// before it is all back; a screen reader hears it once; with no room in the
// tab's storage the page says that a reload would lose it; and each tab
// keeps its own.  Every game is the native game on its moves.
//   node kept.mjs SITE NATIVE_GAME OUT_DIR
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { digestOf } from './harness.mjs';
import { contextWith, firstScreen, open, playNative, server, settled, statusText, tapKeys, transcriptText } from './chromium.mjs';

const phone = { viewport: { width: 360, height: 740 }, touch: true };
const replayed = async (page, moves) => {
  const want = playNative([...moves].map((move) => `${move}\n`).join(''));
  const got = await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() }));
  return got.length === want.stdout.length && got.digest === digestOf(want.stdout);
};

describe('the link and the game survive reloads', () => {
  test('a link\'s offer comes back after a reload, and Back leaves the page at once', async () => {
    const { page, context } = await open('about:blank', phone);
    await page.goto(server.home);
    await settled(page);
    await page.goto(`${server.home}#ruchy=1231231`);
    await page.waitForFunction(() => document.getElementById('replay') && !document.getElementById('replay').hidden, null,
      { timeout: 30000 });
    await page.reload();
    await settled(page);
    assert.equal(await page.locator('#replay').isVisible(), true, 'the offer is gone after a reload');
    await page.goBack();
    await page.waitForURL((url) => !url.href.startsWith(server.home), { timeout: 10000 }).catch(() => {});
    assert.ok(!page.url().startsWith(server.home), `the first Back stays on ${page.url()}`);
    await context.close();
  });

  test('a reload mid-game brings it back as it was, with a word, and plays on as the native game', async () => {
    const { page, context } = await open(undefined, phone);
    await settled(page);
    await tapKeys(page, '123');
    const before = { text: await transcriptText(page), wins: await page.locator('#wins').textContent() };
    await page.reload();
    await settled(page);
    await page.waitForFunction(() => document.body.dataset.state !== 'replaying' &&
      document.querySelectorAll('#transcript .turn').length >= 4, null, { timeout: 30000 });
    await settled(page);
    assert.equal(await transcriptText(page), before.text);
    assert.equal(await page.locator('#wins').textContent(), before.wins);
    assert.equal(await page.locator('#resume-notice').isVisible(), true, 'no word that the game came back');
    await tapKeys(page, '1231');
    await settled(page, ['over']);
    assert.ok(await replayed(page, '1231231'));
    // A finished game does not come back.
    await page.reload();
    await settled(page);
    assert.equal(await transcriptText(page), firstScreen);
    await context.close();
  });

  // What a screen reader hears of the transcript's live log after a reload
  // (what is added to it while it is live, once the page runs): the turn
  // that waits, not the whole game again; and the status says that the
  // game came back.
  test('after a reload, a screen reader hears that the game came back, and the turn that waits', async () => {
    const { page, context } = await open(undefined, {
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
    await settled(page);
    await tapKeys(page, '12312');
    const before = await transcriptText(page);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state !== 'replaying' &&
      document.querySelectorAll('#transcript .turn').length >= 6, null, { timeout: 30000 }).catch(() => {});
    await settled(page);
    assert.equal(await transcriptText(page), before);
    const heard = await page.evaluate(() => window.heard);
    const waits = before.slice(before.lastIndexOf('Twoje HP'));
    assert.ok(heard.endsWith(waits), `the turn that waits is not heard: ${JSON.stringify(heard.slice(-80))}`);
    assert.ok(heard.length <= waits.length + 40, `heard ${heard.length} characters of ${before.length}: ${JSON.stringify(heard.slice(0, 80))}…`);
    assert.match(await statusText(page), /^Wróciła przerwana gra\. /);
    await context.close();
  });

  // (A slow phone: the page is back, the game it gives back still on its
  // way, held until the second reload.)
  test('reloaded again while the game given back is on its way: it comes back whole', async () => {
    const { page, context } = await open(undefined, phone);
    await settled(page);
    await tapKeys(page, '12312');
    const before = await transcriptText(page);
    await page.route('**/oprychy.*wasm*', () => {});
    await page.reload({ waitUntil: 'commit' });
    await page.locator('#resume-notice').waitFor({ state: 'visible', timeout: 30000 });
    await page.unroute('**/oprychy.*wasm*');
    await page.reload();
    await settled(page);
    await page.waitForFunction(() => document.body.dataset.state !== 'replaying' &&
      document.querySelectorAll('#transcript .turn').length >= 6, null, { timeout: 30000 }).catch(() => {});
    await settled(page);
    assert.equal(await transcriptText(page), before, 'the game did not come back whole');
    await context.close();
  });

  // (The tab's storage filled by others before the page, once: what is
  // in it stays there over reloads.)
  test('with the tab\'s storage full, the page says that a reload would lose the game; with room, it keeps it', async () => {
    const { page, context } = await open(undefined, {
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
    await settled(page);
    assert.equal(await page.locator('#unkept').isVisible(), false, 'said before anything was played');
    await tapKeys(page, '12');
    assert.equal(await page.locator('#unkept').isVisible(), true, 'no word that the game cannot be kept');
    assert.match(await page.locator('#unkept').textContent(), /nie ma miejsca/);
    await page.reload();
    await settled(page);
    assert.equal(await transcriptText(page), firstScreen);
    // Room again: the word goes as the game is kept, and a reload brings it back.
    await page.evaluate(() => {
      for (const key of Object.keys(sessionStorage)) if (key.startsWith('someone else')) sessionStorage.removeItem(key);
    });
    await tapKeys(page, '12');
    assert.equal(await page.locator('#unkept').isVisible(), false, 'the word stays when the game is kept');
    const before = await transcriptText(page);
    await page.reload();
    await settled(page);
    await page.waitForFunction(() => document.body.dataset.state !== 'replaying' &&
      document.querySelectorAll('#transcript .turn').length >= 3, null, { timeout: 30000 }).catch(() => {});
    await settled(page);
    assert.equal(await transcriptText(page), before);
    await context.close();
  });

  // (Chromium with every site's cookies blocked, in its own settings: the
  // page may keep nothing at all, and both stores throw at a touch.)
  test('with storage blocked, the page says that the browser keeps nothing, not that it has no room', async () => {
    const context = await contextWith({ profile: { default_content_setting_values: { cookies: 2 } } }, phone);
    try {
      const { page } = await open(undefined, { context });
      await settled(page);
      assert.equal(await page.evaluate(() => {
        try {
          return typeof localStorage;
        } catch (error) {
          return error.name;
        }
      }), 'SecurityError', 'storage is not blocked here');
      const score = await page.locator('#score').textContent();
      assert.ok(score.includes('tej wizyty'), score);
      assert.equal(await page.locator('#unkept').isVisible(), false, 'said before anything was played');
      await tapKeys(page, '12');
      assert.equal(await page.locator('#unkept').isVisible(), true, 'no word that the game cannot be kept');
      const said = await page.locator('#unkept').textContent();
      assert.ok(/nie pozwala/.test(said) && !/miejsca/.test(said), said);
    } finally {
      await context.close();
    }
  });

  // A flood too long to give back on a reload (the page would play it all
  // again) is not kept: that is said.  A shorter one comes back.
  for (const { chars, back } of [{ chars: 900000, back: true }, { chars: 1200000, back: false }]) {
    test(`a pasted flood of ${chars / 1e6} MB, then a move, then a reload: ${back ? 'the game comes back' : 'a word that it could not be kept'}`, async () => {
      const { page, context } = await open(undefined, { viewport: { width: 900, height: 700 } });
      await settled(page);
      await page.locator('#line').focus();
      await page.keyboard.insertText('0 '.repeat(chars / 2));
      await page.keyboard.press('Enter');
      await settled(page);
      await page.keyboard.type('2');
      await page.keyboard.press('Enter');
      await settled(page);
      assert.equal(await page.locator('#unkept').isVisible(), !back, back ? 'a word that it was not kept' : 'no word that it was not kept');
      if (!back) assert.match(await page.locator('#unkept').textContent(), /za długa/);
      const before = await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() }));
      await page.reload();
      await settled(page);
      if (back) {
        await page.waitForFunction((length) => document.body.dataset.state === 'waiting' && oprychy.run.stdoutLength >= length,
          before.length, { timeout: 60000 });
        assert.deepEqual(await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() })), before);
      } else {
        assert.equal(await transcriptText(page), firstScreen);
      }
      await context.close();
    });
  }

  test('"Nowa gra" on the word starts over; another tab has a game of its own', async () => {
    const { page, context } = await open(undefined, phone);
    await settled(page);
    await tapKeys(page, '12');
    const other = await context.newPage();
    await other.goto(server.home);
    await settled(other);
    assert.equal(await transcriptText(other), firstScreen, 'the other tab took this tab\'s game');
    await page.reload();
    await page.locator('#restart').waitFor({ state: 'visible', timeout: 30000 });
    await page.locator('#restart').tap();
    await settled(page);
    assert.equal(await transcriptText(page), firstScreen);
    await page.reload();
    await settled(page);
    assert.equal(await transcriptText(page), firstScreen, 'the game put aside came back');
    await context.close();
  });
});
