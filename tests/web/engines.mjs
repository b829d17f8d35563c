// The page in the other engines a player has: Gecko (Firefox ESR) and
// WebKit (the engine of Safari and of every browser on an iPhone), on the
// one driver of every engine (driver.mjs): the hint, a replay and a share
// without a clipboard.  (What is sent while the page and its game load, and
// a minimum font size: traps.mjs; a crafted link and the page's security
// policy: strict.mjs; games against the native game and a first visit:
// play.mjs.)
//   node engines.mjs firefox|webkit SITE NATIVE_GAME
// Exit 77 (skipped) where the engine or its driver is not here.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { engine, native, open as openPage, session, testMs } from './driver.mjs';
import {
  key, line, pause, playAgainstNative, playNative, settled, transcriptOf,
} from './harness.mjs';

if (!['firefox', 'webkit'].includes(engine)) {
  console.error(`engines.mjs: no engine ${engine}: firefox or webkit`);
  process.exit(2);
}
const open = (url, viewport) => openPage(url, { viewport });

// After the fall, and a run's link: the hint's figures, a replay that the
// keys cannot join, and a share where the browser has neither Web Share nor
// a clipboard, in this engine's own ways of doing them.
describe(`hints, replays and shares in ${engine}`, () => {
  test('the hint shows the most fights still to be won after each key', { timeout: testMs }, async () => {
    const page = await open(session.server.home);
    try {
      await settled(page);
      await page.click('#hint');
      await page.waitFor(() => Array.isArray(window.oprychy.hints), null, 10000);
      assert.deepEqual(await page.evaluate(() => window.oprychy.hints), [11, 13, 7]);
      await key('2').do(page);
      await settled(page);
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#keys [data-line]')]
        .filter((key) => !['none', 'normal'].includes(getComputedStyle(key, '::after').content))
        .map((key) => key.dataset.hint)), ['12', '13', '11']);
    } finally {
      await page.close();
    }
  });

  test('a replay of a link: the keys inert while it plays, then the native game on its moves', { timeout: testMs }, async () => {
    const page = await open(`${session.server.home}#ruchy=1231231`);
    try {
      await settled(page);
      await page.click('#replay');
      assert.equal(await page.evaluate(() => document.querySelector('#keys [data-line="1"]').disabled), true);
      await page.click('#keys [data-line="3"]').catch(() => {}); // a disabled key: nothing, or refused
      await settled(page, ['over']);
      assert.equal(await page.evaluate(() => window.oprychy.run.stdoutLength),
        playNative(native, '1\n2\n3\n1\n2\n3\n1\n').stdout.length);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      assert.deepEqual(await page.evaluate(() => window.oprychy.analysis.reachable), [11, 9, 7, 6, 6, 6, 6]);
    } finally {
      await page.close();
    }
  });

  test('a skipped replay: a move after each turn, none after the fatal one, and no record', { timeout: testMs }, async () => {
    const link = '1'.repeat(14);
    const page = await open(`${session.server.home}#ruchy=${link}`);
    try {
      await settled(page);
      await page.click('#replay');
      await pause('watching');
      await page.click('#skip');
      await settled(page, ['over']);
      // The game reads a move at each turn it shows, the fatal one the last.
      const turns = playNative(native, `${[...link].join('\n')}\n`).stdout.toString('latin1').split('Twoje HP').length - 1;
      assert.equal(await page.evaluate(() => document.querySelectorAll('#transcript .echo').length), turns);
      assert.equal(await page.evaluate(() => document.getElementById('best').textContent), '0', 'the replay set the record');
    } finally {
      await page.close();
    }
  });

  test('the whole transcript copied is the console\'s text, with no word for a screen reader', { timeout: testMs }, async () => {
    const page = await open(session.server.home);
    try {
      await settled(page);
      await line('abc').do(page);
      await settled(page, ['over']);
      const game = playNative(native, 'abc\n');
      assert.equal(await page.evaluate(() => {
        getSelection().selectAllChildren(document.getElementById('transcript'));
        return String(getSelection());
      }), transcriptOf(game.stdout, [{ offset: game.stdout.length, echo: 'abc\n' }], game.stderr));
    } finally {
      await page.close();
    }
  });

  test('a share with neither Web Share nor a clipboard: the text and the link on the page, selected', { timeout: testMs }, async () => {
    const page = await open(session.server.home);
    try {
      assert.deepEqual(await playAgainstNative(page, ['1', '2', '3', '1', '2', '3', '3'].map(key), native), []);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      await page.evaluate(() => {
        Object.defineProperty(navigator, 'share', { value: undefined, configurable: true });
        Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
      });
      await page.click('#share');
      await page.waitFor(() => !document.getElementById('share-text').hidden, null, 5000);
      const shown = await page.evaluate(() => {
        const field = document.getElementById('share-text');
        return { text: field.value, selected: field.value.slice(field.selectionStart, field.selectionEnd) };
      });
      assert.ok(shown.text.endsWith('#ruchy=1231233'), shown.text);
      assert.equal(shown.selected, shown.text);
    } finally {
      await page.close();
    }
  });
});
