// No traps, in every engine: what is sent before the game is here waits for
// it; "Walcz do końca" needs a valid choice and a second tap; "Nowa gra"
// comes where no control stood, and neither a double tap nor an Enter just
// after the end does more than was meant; the newest turn in view while the
// page comes, and after each move at a minimum font size.  And what a screen
// reader and a weak eye need: one hidden word per error line, the keys named
// by their digits first, edges and focus rings at 3:1 at least.  Every game is the native game on its moves; the
// page's words are its own (words.js).
//   node traps.mjs chromium|firefox|webkit SITE NATIVE_GAME [OUT_DIR]
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe } from 'node:test';
import { say } from '../../web/words.js';
import { echoesAtFirst } from './answer.mjs';
import { can, engine, inEngines, native, open, openWith, session, site, stepMs, within } from './driver.mjs';
import {
  key, line, newestTurnLines, pause, playNative, played as playedOn, settled, siteFiles, transcriptOf, transcriptText,
  waitUntil,
} from './harness.mjs';

const files = siteFiles(site);
const firstScreen = playNative(native, '').stdout.toString('latin1');
const phone = { viewport: { width: 360, height: 740 }, touch: can.touch };
const all = { engines: ['chromium', 'firefox', 'webkit'] };
// (Taps as a finger makes them, at a place and a moment of the test's
// choosing, need a touch screen: Chromium's, here.)
const touch = { engines: ['chromium'], why: 'no touch screen in its driver: a double tap is two clicks of the driver\'s pace' };
// (A page given before it has all loaded: only Chromium's driver gives one;
// the others wait for the load, which a held script holds too.)
const early = { engines: ['chromium'], why: 'its driver gives the page only once it has loaded, and a held script holds that' };

const state = (page) => page.evaluate(() => document.body.dataset.state);
const statusText = (page) => page.evaluate(() => document.getElementById('status').textContent);
const drawn = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
const tap = (digit) => ({ sends: `${digit}\n`, do: (page) => page.tap(`#keys [data-line="${digit}"]`) });
// A line typed as on a phone: a tap on the line, the text, Enter.
const typed = (text) => ({
  sends: `${text}\n`,
  async do(page) {
    await page.tap('#line');
    await page.type(text);
    await page.press('Enter');
  },
});
// (Chromium) The middle of the element, for taps on the touch screen.
const placeOf = async (page, selector) => {
  const box = await page.native.locator(selector).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
};
const touchAt = (page, at) => within(stepMs, 'a touch', page.native.touchscreen.tap(...at));

const played = (page, steps) => playedOn(page, steps, native);

// The host holds back these files of the site, each group until its
// `letGo(fail)` (fail: the connection then cut, as a link that drops
// does); its `asked` once the page has asked for one of them.
function hold(groups) {
  const gates = {};
  for (const [group, names] of Object.entries(groups)) {
    const gate = { names };
    gate.held = new Promise((resolve) => (gate.letGo = resolve));
    gate.asked = new Promise((resolve) => (gate.ask = resolve));
    gates[group] = gate;
  }
  const gateOf = (name) => Object.values(gates).find((gate) => gate.names.includes(name));
  session.server.answer((name) => Boolean(gateOf(name)), async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).split('/').pop();
    const gate = gateOf(name);
    gate.ask();
    if (await gate.held) {
      response.destroy();
      return;
    }
    const body = readFileSync(join(site, name));
    response.writeHead(200, { 'Content-Type': name.endsWith('.js') ? 'text/javascript' : 'application/octet-stream',
      'Content-Length': body.length }).end(body);
  });
  return gates;
}
const game = [files.packed.url, files.wasm.url];

// The lines sent at the first screen (`sends`), each shown once as sent,
// and the game's answer to them as the native game gives it.  (`early`:
// sent before the page's script was here, when a thug's number first is
// answered at once, by index.html, and the rest come after its answer.)
async function answered(page, sends, early = false) {
  await page.waitFor(() => window.oprychy?.run?.stdoutLength > 0 && ['waiting', 'over'].includes(document.body.dataset.state),
    null, 30000);
  await settled(page);
  const want = playNative(native, sends);
  const shown = await transcriptText(page);
  assert.ok(shown.length > firstScreen.length + sends.length, 'the game did not answer the moves');
  const echoes = early ? echoesAtFirst((input) => playNative(native, input), sends) : [{ offset: firstScreen.length, echo: sends }];
  assert.equal(shown, transcriptOf(want.stdout, echoes, Buffer.alloc(0)).slice(0, shown.length));
  assert.equal(await page.evaluate(() => document.querySelectorAll('#transcript .echo').length), sends.split('\n').length - 1);
}

// The game arrives late: the first screen is there before it, and a tap
// made then is kept, shown as sent, and played once the game is here, once
// (a double tap is one tap); if the game then cannot be had, the words say
// that the move was not played.  The host holds the game back until the
// checks let it go, however slow the machine is.  (Taps on two keys, in the
// same half second, are two moves.)
describe(`the game arrives late, in ${engine}`, () => {
  for (const { name, where = all, act, fail = false, sends } of [
    { name: 'a tap while it loads is played once it is here', act: (page) => page.tap('#keys [data-line="2"]'), sends: '2\n' },
    { name: 'a double tap while it loads is one move', where: touch, sends: '2\n',
      async act(page) {
        const at = await placeOf(page, '#keys [data-line="2"]');
        await touchAt(page, at);
        await pause('doubleTap');
        await touchAt(page, at);
      } },
    { name: 'taps on 1, 2 and 3, then a typed 2 while it loads: four moves, in order', sends: '1\n2\n3\n2\n',
      async act(page) {
        for (const digit of '123') {
          await page.tap(`#keys [data-line="${digit}"]`);
          await pause('doubleTap');
        }
        await typed('2').do(page);
      } },
    { name: 'a tap, then the game cannot be had: the move was not played', fail: true,
      act: (page) => page.tap('#keys [data-line="2"]') },
  ]) {
    inEngines(where, name, async () => {
      const { game: gate } = hold({ game });
      // (In Chromium the page is given once its document has come: a game
      // held back may hold its load.)
      const page = await open(undefined, { ...phone, loaded: false });
      try {
        await within(30000, 'the page asking for the game', gate.asked);
        await page.waitFor(() => !document.querySelector('#keys [data-line="2"]').disabled && Boolean(window.oprychy), null, 30000);
        assert.equal(await transcriptText(page), firstScreen, 'the first screen is not there before the game');
        assert.ok(!(await statusText(page)).includes(say.loading), 'said to be loading before the player did anything');
        await act(page);
        assert.equal(await transcriptText(page), `${firstScreen}${sends ?? '2\n'}`, 'the taps are not shown as sent');
        assert.equal(await statusText(page), say.loading);
        gate.letGo(fail);
        if (sends) {
          await answered(page, sends);
        } else {
          await settled(page, ['failed']);
          assert.ok((await statusText(page)).includes(say.notPlayed), await statusText(page));
        }
      } finally {
        gate.letGo(fail);
        session.server.answer(null);
        await page.close();
      }
    });
  }
});

// The page's own script arrives late (a slow phone): the keys and the line
// are live from the first screen all the same, and what the player sends
// then is kept, in order, and played once the page is here.  Taps on two
// keys are two moves; a double tap on one is one.  (Taps as a finger makes
// them, wherever the key stands: a key that did not take it loses it.)
describe(`the page's script arrives late, in ${engine}`, () => {
  const tapAt = async (page, selector) => touchAt(page, await placeOf(page, selector));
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
        await within(stepMs, 'typing 2', page.native.keyboard.insertText('2'));
        await page.press('Enter');
      } },
    { name: 'a double tap on one key is one move', sends: '3\n',
      async act(page) {
        // (The key's place looked up once: on two busy cores, a look
        // between the taps could set them a double tap's time apart.)
        const at = await placeOf(page, '#keys [data-line="3"]');
        await touchAt(page, at);
        await pause('doubleTap');
        await touchAt(page, at);
      } },
  ]) {
    inEngines(early, name, async () => {
      const { script: gate } = hold({ script: [files.page.url] });
      const page = await open(undefined, { ...phone, loaded: false });
      try {
        await page.waitFor((first) => document.getElementById('transcript')?.textContent === first &&
          document.getElementById('keys'), firstScreen, 30000);
        await act(page);
        gate.letGo();
        await answered(page, sends, true);
      } finally {
        gate.letGo();
        session.server.answer(null);
        await page.close();
      }
    });
  }
});

// The early script asks for the game and the page's scripts as soon as it
// is read, not once the rest of the document has come: the page is sent in
// two parts, the second only once the first has asked for all three (each
// once), and then it plays.
inEngines(all, 'the early script asks for the game and the page\'s scripts before the rest of the page has come', async () => {
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  // (The early script is the last inline one.)
  const split = html.indexOf('</script>', html.lastIndexOf('<script>')) + '</script>'.length;
  const wanted = [files.packed.url, files.load.url, files.page.url];
  const server = session.server;
  server.reset();
  // (The first answer is the one checked: WebKit may ask for the page once
  // more, when its files have long been asked for.)
  let first;
  server.answer((name) => name === '', async (request, response, count) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.write(html.slice(0, split));
    const asked = await waitUntil(() => wanted.every((url) => server.asked()[url] >= 1), 30000, 'the early script asking for its files')
      .then(() => true, () => false);
    if (count === 1) first = asked;
    response.end(html.slice(split));
  });
  let page;
  try {
    page = await open(undefined, { ...phone, loaded: false });
    await page.waitFor(() => document.body?.dataset.state === 'waiting', null, 30000);
    assert.ok(first, `the early script did not ask for ${wanted.join(', ')} before the rest of the page came`);
    for (const url of wanted) assert.equal(server.asked()[url], 1, `how many times ${url} was asked for`);
    await tap('2').do(page);
    await answered(page, '2\n');
  } finally {
    server.answer(null);
    await page?.close();
  }
});

// The newest turn in view from its first line to the thugs' strengths,
// from the first screen on: while the page's script (where the engine
// gives a page before its load) and the game are on their way, once the
// script is here, and once the game is, on a phone upright and on its side.
describe(`the newest turn in view while the page comes, in ${engine}`, () => {
  for (const viewport of [{ width: 320, height: 568 }, { width: 568, height: 320 }]) {
    inEngines(all, `${viewport.width}x${viewport.height}`, async (t) => {
      const gates = hold(early.engines.includes(engine) ? { script: [files.page.url], game } : { game });
      const seen = {};
      const look = () => page.evaluate(newestTurnLines);
      const page = await open(undefined, { viewport, touch: can.touch, loaded: false });
      try {
        if (gates.script) {
          await page.waitFor((first) => document.getElementById('transcript')?.textContent === first &&
            document.getElementById('keys'), firstScreen, 30000);
          seen.loading = await look();
          gates.script.letGo();
        }
        await page.waitFor(() => Boolean(window.oprychy), null, 30000);
        await drawn(page);
        seen.script = await look();
        gates.game.letGo();
        await settled(page);
        seen.game = await look();
        for (const [when, { top, bottom, height, size }] of Object.entries(seen))
          assert.ok(top >= -1 && bottom <= height + 1, `${when}: the turn's lines at ${top}..${bottom} px of a view ${height} px tall (${size})`);
        // (MiniBrowser's window is no narrower than about 450 px: WebKit
        // shows the upright phone as wide as it can.)
        const wide = parseInt(seen.game.size, 10);
        if (engine === 'webkit' && wide > viewport.width) t.diagnostic(`a window ${seen.game.size}: as narrow as MiniBrowser goes`);
        else assert.ok(Math.abs(wide - viewport.width) <= 16, `a page ${seen.game.size} wide, not ${viewport.width}`);
      } finally {
        for (const gate of Object.values(gates)) gate.letGo();
        session.server.answer(null);
        await page.close();
      }
    });
  }
});

// A minimum font size (Firefox's settings, 24 px) enlarges the text as
// 150 % does, though not the rem: the newest turn still in view from its
// first line to the thugs' strengths, on the screen, after each move, as at
// 200 %, the moves made by the number keys.
inEngines({ engines: ['firefox'], why: 'only Firefox is started here with a setting of its own (a minimum font size)' },
  'a minimum font size of 24 px at 360x640: the newest turn in view after each move', async () => {
    const page = await openWith({ 'font.minimum-size.x-western': 24 }, session.server.home, { viewport: { width: 360, height: 640 } });
    try {
      await settled(page);
      assert.ok(await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('transcript')).lineHeight)) >= 30,
        'no minimum font size here');
      for (const digit of '1132') {
        await key(digit).do(page);
        await settled(page);
        await drawn(page);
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

// (Chromium: the second tap on "Nowa gra" a touch screen's, a finger's
// moment after the first.)
inEngines(touch, '"Walcz do końca" only after a valid choice, and only on a second tap', async () => {
  const page = await open(undefined, phone);
  const endKeyIs = (want, when) => ({
    sends: '',
    async do() {
      assert.equal(await page.evaluate(() => !document.getElementById('end-input').disabled), want, `"Walcz do końca" ${when}`);
    },
  });
  const oneTapDoesNothing = {
    sends: '',
    async do() {
      await page.tap('#end-input');
      await pause('moment');
      assert.equal(await page.evaluate(() => !oprychy.run.ended && document.body.dataset.state === 'waiting'), true,
        'one tap on "Walcz do końca" ended the input');
      // and, in a while, it forgets the tap
      await page.waitFor(() => !('armed' in document.getElementById('end-input').dataset), null, 10000);
    },
  };
  const fightToTheEnd = {
    sends: '',
    async do() {
      await page.tap('#end-input');
      await pause('secondTap');
      await page.tap('#end-input');
    },
  };
  try {
    await settled(page);
    assert.deepEqual(await played(page, [endKeyIs(false, 'at the first screen'), tap('1'), endKeyIs(true, 'after a choice'),
      typed('7'), endKeyIs(false, 'after a rebuke'), tap('2'), oneTapDoesNothing, fightToTheEnd]), []);

    // Two quick taps on "Nowa gra", a second after the end: one new game,
    // nothing sent to it.
    await pause('afterTheEnd');
    const at = await placeOf(page, '#new-game');
    await page.evaluate(() => (window.oprychy.before = true));
    await touchAt(page, at);
    await touchAt(page, at);
    // (The new game is set up in a task after the tap's.)
    await page.waitFor(() => !window.oprychy.before && document.body.dataset.state === 'waiting', null, 30000);
    await pause('moment');
    assert.equal(await state(page), 'waiting');
    assert.equal(await transcriptText(page), firstScreen, 'a double tap on "Nowa gra" sent something to the new game');
  } finally {
    await page.close();
  }
});

// A double tap is two taps close together as the finger made them, however
// late a busy page gets to the second: on "Walcz do końca" it is one tap,
// and after "Pomiń" the second meets nothing.
inEngines(touch, 'a double tap on a busy page is one tap: "Walcz do końca" stays armed, the game goes on', async () => {
  const page = await open(undefined, phone);
  try {
    await settled(page);
    await page.tap('#keys [data-line="1"]');
    await settled(page);
    const at = await placeOf(page, '#end-input');
    await touchAt(page, at);
    // The page busy for a while, from just after the first tap.
    await page.evaluate(() => setTimeout(() => {
      const until = performance.now() + 1500;
      while (performance.now() < until);
    }));
    await pause('doubleTap');
    await touchAt(page, at);
    await pause('moment');
    assert.equal(await page.evaluate(() => !oprychy.run.ended && document.body.dataset.state === 'waiting'), true,
      'a double tap on a busy page ended the input');
  } finally {
    await page.close();
  }
});

inEngines(all, 'an Enter just after the end keeps the end and the score; a later one starts a new game', async () => {
  const page = await open();
  try {
    await settled(page);
    for (const choice of ['1', '2', '3', '1', '2', '3', '1']) await line(choice).do(page);
    await settled(page, ['over']);
    // (The end gives "Nowa gra" the focus in the frame after it: the Enter
    // then meets it, as a player's does.)
    await page.waitFor(() => document.activeElement?.id === 'new-game', null, 5000);
    await page.press('Enter');
    await pause('moment');
    assert.equal(await state(page), 'over', 'an Enter just after the end started a new game');
    assert.equal(await page.evaluate(() => document.getElementById('wins').textContent), '6');
    await pause('afterTheEnd');
    await page.press('Enter');
    await page.waitFor(() => document.body.dataset.state === 'waiting', null, 30000).catch(() => {});
    assert.equal(await state(page), 'waiting', 'an Enter on "Nowa gra" a while after the end does not start one');
  } finally {
    await page.close();
  }
});

// (The accessibility tree, as a screen reader gets it, read through
// Chromium's DevTools.)
inEngines({ engines: ['chromium'], why: 'its accessibility tree is read here only through Chromium\'s DevTools' },
  'one hidden word for a screen reader on the error line, not copied with the transcript, and the number keys named by their digits first',
  async () => {
    const page = await open();
    try {
      assert.deepEqual(await played(page, [line('abc')]), []);
      const cdp = await within(stepMs, 'a DevTools session', page.native.context().newCDPSession(page.native));
      await within(stepMs, 'the accessibility tree', cdp.send('Accessibility.enable'));
      const { nodes } = await within(stepMs, 'the accessibility tree', cdp.send('Accessibility.getFullAXTree'));
      const said = nodes.filter((node) => node.role?.value === 'StaticText').map((node) => node.name?.value ?? '');
      assert.equal(said.filter((text) => text.includes(say.errorWord.trim())).length, 1, `the transcript's words: ${said.join(' | ')}`);
      // All of the transcript selected and copied: the console's text.
      // (Chromium leaves the last line break of any <pre> out of a selection.)
      const game = playNative(native, 'abc\n');
      assert.equal(await page.evaluate(() => {
        getSelection().selectAllChildren(document.getElementById('transcript'));
        return String(getSelection());
      }), transcriptOf(game.stdout, [{ offset: game.stdout.length, echo: 'abc\n' }], game.stderr).replace(/\n$/, ''));
      const names = nodes.filter((node) => node.role?.value === 'button').map((node) => node.name?.value ?? '');
      assert.deepEqual(['1', '2', '3'].filter((digit) => !names.some((name) => name.startsWith(`${digit},`))), [],
        `names: ${names.join(' | ')}`);
    } finally {
      await page.close();
    }
  });

inEngines(all, 'edges and the focus ring at least 3:1 against the ground', async () => {
  const page = await open();
  try {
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
  } finally {
    await page.close();
  }
});
