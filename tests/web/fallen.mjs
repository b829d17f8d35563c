// After the fall, and a run's link, in every engine: the hint's figures on
// the keys, a replay of a link that the keys cannot join, a skipped replay,
// the transcript copied whole, and a share where the browser has neither
// Web Share nor a clipboard.  Every replay is the native game on its moves,
// byte for byte.  (What needs Chromium's touch screen, its scripts before
// the page's own or its clipboard: replay.mjs.)
//   node fallen.mjs chromium|firefox|webkit SITE NATIVE_GAME [OUT_DIR]
import assert from 'node:assert/strict';
import { describe } from 'node:test';
import { engine, inEngines, native, open, session, stepMs } from './driver.mjs';
import { digestOf, key, line, pause, playAgainstNative, playNative, settled, transcriptOf } from './harness.mjs';

const all = { engines: ['chromium', 'firefox', 'webkit'] };
// A test on a page of its own at the site's home and `fragment`, closed
// however the test ends.
const onPage = (fragment, fn) => async () => {
  const page = await open(`${session.server.home}${fragment}`);
  try {
    await fn(page);
  } finally {
    await page.close();
  }
};
// The game the page played is the native game on these moves, byte for byte.
const nativeOn = (moves) => playNative(native, [...moves].map((move) => `${move}\n`).join(''));
async function replayed(page, moves) {
  const want = nativeOn(moves).stdout;
  assert.deepEqual(await page.evaluate(() => ({ length: window.oprychy.run.stdoutLength, digest: window.oprychy.run.stdoutDigest() })),
    { length: want.length, digest: digestOf(want) }, `the replay is not the native game on ${moves}`);
}

describe('the hint and the link that replays a run', () => {
  inEngines(all, 'the hint shows the most fights still to be won after each key', onPage('', async (page) => {
    await settled(page);
    await page.click('#hint');
    await page.waitFor(() => Array.isArray(window.oprychy.hints), null, 10000);
    assert.deepEqual(await page.evaluate(() => window.oprychy.hints), [11, 13, 7]);
    await key('2').do(page);
    await settled(page);
    // (the figures as drawn on the keys)
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#keys [data-line]')]
      .filter((key) => !['none', 'normal'].includes(getComputedStyle(key, '::after').content))
      .map((key) => key.dataset.hint)), ['12', '13', '11']);
  }));

  // Played out or skipped to its end: the keys inert while it plays, then
  // the native game on its moves, the page showing its text, and the same
  // analysis as after the player's own game.
  for (const skip of [false, true]) {
    inEngines(all, `a replay of a link, ${skip ? 'skipped to its end' : 'played out'}: the keys inert, then the native game on its moves`,
      onPage('#ruchy=1231231', async (page) => {
        await settled(page);
        assert.equal(await page.evaluate(() => document.getElementById('replay').hidden), false, 'no "Odtwórz" on opening the link');
        await page.click('#replay');
        assert.equal(await page.evaluate(() => document.querySelector('#keys [data-line="1"]').disabled), true);
        // A click on a disabled key, while the replay plays: nothing, or
        // refused.  (Chromium's driver would wait for the key to be enabled,
        // till the replay is over: there the click is made at once.)
        const three = '#keys [data-line="3"]';
        await (page.native ? page.native.locator(three).click({ force: true, timeout: stepMs }) : page.click(three).catch(() => {}));
        if (skip) {
          await pause('watching');
          await page.click('#skip');
        }
        await settled(page, ['over']);
        await replayed(page, '1231231');
        assert.equal(await page.evaluate(() => {
          const copy = document.getElementById('transcript').cloneNode(true);
          for (const hidden of copy.querySelectorAll('.cut, .echo')) hidden.remove();
          return copy.textContent;
        }), nativeOn('1231231').stdout.toString('latin1'));
        await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
        assert.deepEqual(await page.evaluate(() => window.oprychy.analysis.reachable), [11, 9, 7, 6, 6, 6, 6]);
      }));
  }

  const skipped = '1'.repeat(14);
  inEngines(all, 'a skipped replay: a move after each turn, none after the fatal one, and no record',
    onPage(`#ruchy=${skipped}`, async (page) => {
      await settled(page);
      await page.click('#replay');
      await pause('watching');
      await page.click('#skip');
      await settled(page, ['over']);
      // The game reads a move at each turn it shows, the fatal one the last.
      const turns = nativeOn(skipped).stdout.toString('latin1').split('Twoje HP').length - 1;
      assert.equal(await page.evaluate(() => document.querySelectorAll('#transcript .echo').length), turns);
      await replayed(page, skipped.slice(0, turns));
      assert.equal(await page.evaluate(() => document.getElementById('best').textContent), '0', 'the replay set the record');
    }));
});

describe('after the fall: the transcript copied, and a share', () => {
  inEngines(all, 'the whole transcript copied is the console\'s text, with no word for a screen reader', onPage('', async (page) => {
    await settled(page);
    await line('abc').do(page);
    await settled(page, ['over']);
    const game = playNative(native, 'abc\n');
    const whole = transcriptOf(game.stdout, [{ offset: game.stdout.length, echo: 'abc\n' }], game.stderr);
    // (Chromium leaves the last line break out of any selection's text, a
    // plain <pre>'s too: its own way, not the page's.)
    assert.equal(await page.evaluate(() => {
      getSelection().selectAllChildren(document.getElementById('transcript'));
      return String(getSelection());
    }), engine === 'chromium' ? whole.replace(/\n$/, '') : whole);
  }));

  inEngines(all, 'a share with neither Web Share nor a clipboard: the text and the link on the page, selected',
    onPage('', async (page) => {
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
      assert.ok(shown.text.endsWith(`${session.server.home}#ruchy=1231233`), shown.text);
      assert.equal(shown.selected, shown.text);
    }));
});
