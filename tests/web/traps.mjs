// No traps, in headless Chromium: what is sent before the game is here waits for it;
// "Walcz do końca" needs a valid choice and a second tap; "Nowa gra" comes
// where no control stood, and neither a double tap nor an Enter just after
// the end does more than was meant.  And what a screen reader and a weak
// eye need: one hidden word per error line, the keys named by their digits
// first, edges and focus rings at 3:1 at least.
//   node traps.mjs SITE NATIVE_GAME OUT_DIR
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { say } from '../../web/words.js';
import { echoesAtFirst } from './answer.mjs';
import { line, newestTurnLines, pause, siteFiles, transcriptOf, waitUntil } from './harness.mjs';
import { firstScreen, open, played, playNative, server, settled, site, state, statusText, transcriptText } from './chromium.mjs';

const phone = { viewport: { width: 360, height: 740 }, touch: true };
const tap = (digit) => ({ sends: `${digit}\n`, do: ({ page }) => page.locator(`#keys [data-line="${digit}"]`).tap() });

// The lines sent at the first screen (`sends`), each shown once as sent,
// and the game's answer to them as the native game gives it.  (`early`:
// sent before the page's script was here, when a thug's number first is
// answered at once, by index.html, and the rest come after its answer.)
async function answered(page, sends, early = false) {
  await page.waitForFunction(() => window.oprychy?.run?.stdoutLength > 0 && ['waiting', 'over'].includes(document.body.dataset.state),
    null, { timeout: 30000 });
  await settled(page);
  const want = playNative(sends);
  const shown = await transcriptText(page);
  assert.ok(shown.length > firstScreen.length + sends.length, 'the game did not answer the moves');
  const echoes = early ? echoesAtFirst(playNative, sends) : [{ offset: firstScreen.length, echo: sends }];
  assert.equal(shown, transcriptOf(want.stdout, echoes, Buffer.alloc(0)).slice(0, shown.length));
  assert.equal(await page.evaluate(() => document.querySelectorAll('#transcript .echo').length), sends.split('\n').length - 1);
}

// The game arrives late: the first screen is there before it, and a tap
// made then is kept, shown as sent, and played once the game is here, once
// (a double tap is one tap); if the game then cannot be had, the words say
// that the move was not played.  The game is held back until the checks let
// it go, however slow the machine is.
describe('the game arrives late', () => {
  for (const { name, act, release, sends } of [
    { name: 'a tap while it loads is played once it is here', act: (page) => page.locator('#keys [data-line="2"]').tap(),
      release: (route) => route.continue(), sends: '2\n' },
    { name: 'a double tap while it loads is one move', release: (route) => route.continue(), sends: '2\n',
      async act(page) {
        const box = await page.locator('#keys [data-line="2"]').boundingBox();
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
        await pause('doubleTap');
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      } },
    { name: 'taps on 1, 2 and 3, then a typed 2 while it loads: four moves, in order', release: (route) => route.continue(),
      sends: '1\n2\n3\n2\n',
      async act(page) {
        for (const digit of '123') {
          await page.locator(`#keys [data-line="${digit}"]`).tap();
          await pause('doubleTap');
        }
        await page.locator('#line').tap();
        await page.keyboard.insertText('2');
        await page.keyboard.press('Enter');
      } },
    { name: 'a tap, then the game cannot be had: the move was not played', act: (page) => page.locator('#keys [data-line="2"]').tap(),
      release: (route) => route.abort() },
  ]) {
    test(name, async () => {
      const { page, context } = await open(null, phone);
      let letGo;
      const held = new Promise((resolve) => (letGo = resolve));
      let asked;
      const askedFor = new Promise((resolve) => (asked = resolve));
      await page.route('**/oprychy.*wasm*', async (route) => {
        asked();
        await held;
        await release(route);
      });
      await page.goto(server.home);
      await askedFor;
      await page.waitForFunction(() => !document.querySelector('#keys [data-line="2"]').disabled, null, { timeout: 30000 });
      assert.equal(await transcriptText(page), firstScreen, 'the first screen is not there before the game');
      assert.doesNotMatch(await statusText(page), /Wczytywanie/, 'said to be loading before the player did anything');
      await act(page);
      assert.equal(await transcriptText(page), `${firstScreen}${sends ?? '2\n'}`, 'the taps are not shown as sent');
      assert.equal(await statusText(page), say.loading);
      letGo();
      if (sends) {
        await answered(page, sends);
      } else {
        await settled(page, ['failed']);
        assert.ok((await statusText(page)).includes(say.notPlayed), await statusText(page));
      }
      await context.close();
    });
  }
});

// The page's own script arrives late (a slow phone): the keys and the line
// are live from the first screen all the same, and what the player sends
// then is kept, in order, and played once the page is here.  Taps on two
// keys are two moves; a double tap on one is one.  (Taps as a finger makes
// them, wherever the key stands: a key that did not take it loses it.)
describe('the page\'s script arrives late', () => {
  const place = async (page, selector) => {
    const box = await page.locator(selector).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  const tapAt = async (page, selector) => page.touchscreen.tap(...await place(page, selector));
  for (const { name, act, sends } of [
    { name: 'a tap at the first screen is kept, and played once the page is here', sends: '2\n',
      act: (page) => tapAt(page, '#keys [data-line="2"]') },
    { name: 'taps on 1, 2 and 3, then a typed 2: four moves, in order', sends: '1\n2\n3\n2\n',
      async act(page) {
        for (const digit of '123') {
          await tapAt(page, `#keys [data-line="${digit}"]`);
          await pause('doubleTap');
        }
        await tapAt(page, '#line');
        await page.keyboard.insertText('2');
        await page.keyboard.press('Enter');
      } },
    { name: 'a double tap on one key is one move', sends: '3\n',
      async act(page) {
        // (The key's place looked up once: on two busy cores, a look
        // between the taps could set them a double tap's time apart.)
        const at = await place(page, '#keys [data-line="3"]');
        await page.touchscreen.tap(...at);
        await pause('doubleTap');
        await page.touchscreen.tap(...at);
      } },
  ]) {
    test(name, async () => {
      const { page, context } = await open(null, phone);
      let letGo;
      const held = new Promise((resolve) => (letGo = resolve));
      await page.route('**/page.*.js', async (route) => {
        await held;
        await route.continue();
      });
      await page.goto(server.home, { waitUntil: 'commit' });
      await page.waitForFunction((first) => document.getElementById('transcript')?.textContent === first &&
        document.getElementById('keys'), firstScreen, { timeout: 30000 });
      await act(page);
      letGo();
      await answered(page, sends, true);
      await context.close();
    });
  }
});

// The early script asks for the game and the page's scripts as soon as it
// is read, not once the rest of the document has come: the page is sent in
// two parts, the second only once the first has asked for all three (each
// once), and then it plays.
test('the early script asks for the game and the page\'s scripts before the rest of the page has come', async () => {
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  // (The early script is the last inline one.)
  const split = html.indexOf('</script>', html.lastIndexOf('<script>')) + '</script>'.length;
  const { packed, load, page: script } = siteFiles(site);
  const wanted = [packed.url, load.url, script.url];
  server.reset();
  let first = false;
  server.answer((name) => name === '', async (request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.write(html.slice(0, split));
    first = await waitUntil(() => wanted.every((url) => server.asked()[url] >= 1), 30000, 'the early script asking for its files')
      .catch(() => false);
    response.end(html.slice(split));
  });
  try {
    const { page, context } = await open(null, phone);
    await page.goto(server.home, { waitUntil: 'commit' });
    await page.waitForFunction(() => document.body?.dataset.state === 'waiting', null, { timeout: 30000 });
    assert.ok(first, `the early script did not ask for ${wanted.join(', ')} before the rest of the page came`);
    for (const url of wanted) assert.equal(server.asked()[url], 1, `how many times ${url} was asked for`);
    await page.locator('#keys [data-line="2"]').tap();
    await answered(page, '2\n');
    await context.close();
  } finally {
    server.answer(null);
  }
});

// The newest turn in view from its first line to the thugs' strengths,
// from the first screen on: while the page's script and the game are on
// their way, once the script is here, and once the game is, on a phone
// upright and on its side.
describe('the newest turn in view while the page comes', () => {
  for (const viewport of [{ width: 320, height: 568 }, { width: 568, height: 320 }]) {
    test(`${viewport.width}x${viewport.height}`, async () => {
      const { page, context } = await open(null, { viewport, touch: true });
      const gates = {};
      for (const [name, pattern] of [['script', '**/page.*.js'], ['game', '**/oprychy.*wasm*']]) {
        const held = new Promise((resolve) => (gates[name] = resolve));
        await page.route(pattern, async (route) => {
          await held;
          await route.continue();
        });
      }
      await page.goto(server.home, { waitUntil: 'commit' });
      await page.waitForFunction((first) => document.getElementById('transcript')?.textContent === first &&
        document.getElementById('keys'), firstScreen, { timeout: 30000 });
      const seen = {};
      const look = () => page.evaluate(newestTurnLines);
      seen.loading = await look();
      gates.script();
      await page.waitForFunction(() => Boolean(window.oprychy), null, { timeout: 30000 });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      seen.script = await look();
      gates.game();
      await settled(page);
      seen.game = await look();
      for (const [when, { top, bottom, height }] of Object.entries(seen))
        assert.ok(top >= -1 && bottom <= height + 1, `${when}: the turn's lines at ${top}..${bottom} px of a view ${height} px tall`);
      await context.close();
    });
  }
});

test('"Walcz do końca" only after a valid choice, and only on a second tap', async () => {
  const { page, context } = await open(undefined, phone);
  const endKey = page.locator('#end-input');
  const endKeyIs = (want, when) => ({
    sends: '',
    async do() {
      assert.equal(await endKey.isEnabled(), want, `"Walcz do końca" ${when}`);
    },
  });
  const oneTapDoesNothing = {
    sends: '',
    async do() {
      await endKey.tap();
      await pause('moment');
      assert.equal(await page.evaluate(() => !oprychy.run.ended && document.body.dataset.state === 'waiting'), true,
        'one tap on "Walcz do końca" ended the input');
      // and, in a while, it forgets the tap
      await page.waitForFunction(() => !('armed' in document.getElementById('end-input').dataset), null, { timeout: 10000 });
    },
  };
  const typedOnPhone = (text) => ({
    sends: text + '\n',
    async do() {
      await page.locator('#line').tap();
      await page.keyboard.insertText(text);
      await page.keyboard.press('Enter');
    },
  });
  const fightToTheEnd = {
    sends: '',
    async do() {
      await endKey.tap();
      await pause('secondTap');
      await endKey.tap();
    },
  };
  await settled(page);
  assert.deepEqual(await played(page, [endKeyIs(false, 'at the first screen'), tap('1'), endKeyIs(true, 'after a choice'),
    typedOnPhone('7'), endKeyIs(false, 'after a rebuke'), tap('2'), oneTapDoesNothing, fightToTheEnd]), []);

  // Two quick taps on "Nowa gra", a second after the end: one new game,
  // nothing sent to it.
  await pause('afterTheEnd');
  const box = await page.locator('#new-game').boundingBox();
  await page.evaluate(() => (window.oprychy.before = true));
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  // (The new game is set up in a task after the tap's.)
  await page.waitForFunction(() => !window.oprychy.before && document.body.dataset.state === 'waiting', null, { timeout: 30000 });
  await pause('moment');
  assert.equal(await state(page), 'waiting');
  assert.equal(await transcriptText(page), firstScreen, 'a double tap on "Nowa gra" sent something to the new game');
  await context.close();
});

// A double tap is two taps close together as the finger made them, however
// late a busy page gets to the second: on "Walcz do końca" it is one tap,
// and after "Pomiń" the second meets nothing.
test('a double tap on a busy page is one tap: "Walcz do końca" stays armed, the game goes on', async () => {
  const { page, context } = await open(undefined, phone);
  await settled(page);
  await page.locator('#keys [data-line="1"]').tap();
  await settled(page);
  const box = await page.locator('#end-input').boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await page.touchscreen.tap(at.x, at.y);
  // The page busy for a while, from just after the first tap.
  await page.evaluate(() => setTimeout(() => {
    const until = performance.now() + 1500;
    while (performance.now() < until);
  }));
  await pause('doubleTap');
  await page.touchscreen.tap(at.x, at.y);
  await pause('moment');
  assert.equal(await page.evaluate(() => !oprychy.run.ended && document.body.dataset.state === 'waiting'), true,
    'a double tap on a busy page ended the input');
  await context.close();
});

test('an Enter just after the end keeps the end and the score; a later one starts a new game', async () => {
  const { page, context, driven } = await open();
  await settled(page);
  for (const choice of ['1', '2', '3', '1', '2', '3', '1']) await line(choice).do(driven);
  await settled(page, ['over']);
  await page.keyboard.press('Enter');
  await pause('moment');
  assert.equal(await state(page), 'over', 'an Enter just after the end started a new game');
  assert.equal(await page.locator('#wins').textContent(), '6');
  await pause('afterTheEnd');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'waiting', null, { timeout: 30000 }).catch(() => {});
  assert.equal(await state(page), 'waiting', 'an Enter on "Nowa gra" a while after the end does not start one');
  await context.close();
});

test('one hidden word for a screen reader on the error line, not copied with the transcript, and the number keys named by their digits first', async () => {
  const { page, context } = await open();
  assert.deepEqual(await played(page, [line('abc')]), []);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Accessibility.enable');
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const said = nodes.filter((node) => node.role?.value === 'StaticText').map((node) => node.name?.value ?? '');
  assert.equal(said.filter((text) => text.includes(say.errorWord.trim())).length, 1, `the transcript's words: ${said.join(' | ')}`);
  // All of the transcript selected and copied: the console's text.
  // (Chromium leaves the last line break of any <pre> out of a selection.)
  const game = playNative('abc\n');
  assert.equal(await page.evaluate(() => {
    getSelection().selectAllChildren(document.getElementById('transcript'));
    return String(getSelection());
  }), transcriptOf(game.stdout, [{ offset: game.stdout.length, echo: 'abc\n' }], game.stderr).replace(/\n$/, ''));
  const names = nodes.filter((node) => node.role?.value === 'button').map((node) => node.name?.value ?? '');
  assert.deepEqual(['1', '2', '3'].filter((digit) => !names.some((name) => name.startsWith(`${digit},`))), [],
    `names: ${names.join(' | ')}`);
  await context.close();
});

test('edges and the focus ring at least 3:1 against the ground', async () => {
  const { page, context } = await open();
  await settled(page);
  const low = await page.evaluate(() => {
    const rgb = (color) => color.match(/[\d.]+/g).slice(0, 3).map(Number);
    const luminance = (color) => {
      const [r, g, b] = rgb(color).map((v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a, b) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    const ground = getComputedStyle(document.body).backgroundColor;
    const low = [];
    for (const control of document.querySelectorAll('input, button')) {
      const r = ratio(getComputedStyle(control).borderTopColor, ground);
      if (r < 3) low.push(`${control.id || control.textContent}: edge ${r.toFixed(2)}`);
    }
    const ring = ratio(getComputedStyle(document.activeElement).outlineColor, ground);
    if (ring < 3) low.push(`focus ring ${ring.toFixed(2)}`);
    return low;
  });
  assert.deepEqual(low, []);
  await context.close();
});
