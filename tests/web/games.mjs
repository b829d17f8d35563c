// The browser build, played in headless Chromium as a player plays it: lines
// typed into the page's field, pasted, edited, the touch keys pressed.
// Every game is checked against the native build of the same tree, run on
// the bytes that the player sent: the same standard output byte for byte,
// the same standard error, the same exit status, and a transcript that shows
// exactly that output with each sent line echoed where the player sent it
// (the newest part of it, after a flood).  Then a first visit: the first
// screen, what a screen reader hears, and all that the visit loads.
//   node games.mjs SITE NATIVE_GAME OUT_DIR
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { sayPage } from '../../web/words.js';
import { control, ctrlD, line, lines, longest, pause, workerReady } from './harness.mjs';
import { firstScreen, open, outDir, played, server, settled, state, transcriptText } from './chromium.mjs';

// --- What a player does, and what it sends to the game's standard input
// (each step is given the page as the checks drive it, and `page`, the
// Playwright page).

// Put into the field at once, as a paste or a phone keyboard's suggestion
// does it (an input event, no keys), then Enter.
const pasted = (text) => ({
  sends: text + '\n',
  async do({ page }) {
    await page.keyboard.insertText(text);
    await page.keyboard.press('Enter');
  },
});
// Types `text`, then Ctrl-D: the part line goes as it is.
const ctrlDPart = (text) => ({
  sends: text,
  async do({ page }) {
    await page.keyboard.type(text);
    await page.keyboard.press('Control+D');
  },
});
// Types `first`, takes back `back` characters with Backspace, then types
// `then` and Enter.
const edited = (first, back, then) => ({
  sends: first.slice(0, first.length - back) + then + '\n',
  async do({ page }) {
    await page.keyboard.type(first);
    for (let i = 0; i < back; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type(then);
    await page.keyboard.press('Enter');
  },
});
const tap = (label, sends) => ({
  sends,
  do: async ({ page }) => (await control(page, 'button', label)).tap(),
});
// The key that ends the input asks for a second tap, a moment after the
// first: one tap alone does nothing.
const fightToTheEnd = {
  sends: '',
  async do({ page }) {
    const key = page.locator('#end-input');
    await key.tap();
    await pause('secondTap');
    await key.tap();
  },
};

// --- The games: worked games typed line by line, and the hard cases.
const games = [
  { name: 'first screen, then no number', steps: [line('abc')] },
  { name: 'thug 1 three times, medkit, then Ctrl-D', steps: [...lines('1', '1', '1'), ctrlD] },
  { name: 'HP exactly 0 is alive, then Ctrl-D', steps: [...lines('1', '1', '3', '3', '2', '3'), ctrlD] },
  { name: 'seventh fight kills', steps: lines('1', '2', '3', '1', '2', '3', '1') },
  { name: 'longest game', steps: lines(...longest, '1') },
  { name: 'two numbers on one line', steps: [line('1 3'), ctrlD] },
  { name: 'wrong numbers and the rebuke', steps: [...lines('0', '4', '-1', '2147483648x'), line('2'), ctrlD] },
  { name: 'past the range after a choice', steps: [...lines('3', '-21474836480'), ctrlD] },
  { name: 'past even a long long at the first screen', steps: [line('99999999999999999999')] },
  { name: 'past even a long long after a choice', steps: [...lines('1', '-99999999999999999999'), ctrlD] },
  { name: 'Ctrl-D after a choice', steps: [line('3'), ctrlD] },
  { name: 'Ctrl-D at once', steps: [ctrlD] },
  { name: 'Ctrl-D after a wrong number', steps: [line('7'), ctrlD] },
  { name: 'hex is zero, then nothing', steps: [line('0x2')] },
  { name: 'Backspace edits the line', steps: [edited('5', 1, '2'), edited('123', 2, ''), edited('31', 1, '3'), ctrlD] },
  { name: 'Ctrl-D sends a part line', steps: [line('2'), ctrlDPart('1'), ctrlD] },
  { name: 'letters after a choice are no number', steps: [line('2'), line('abc'), line('1')] },
  { name: 'a Polish letter after a choice', steps: [line('2'), line('ł'), line('1')] },
  { name: 'a Polish letter right after the number', steps: [line('3ż')] },
  { name: 'a pasted line of signs and blanks', steps: [pasted(' +1  02 -3 +3 '), ctrlD] },
  { name: 'Ctrl-D on a part line, then more typed: the bytes join', steps: [ctrlDPart('1'), line('3'), line('1'), ctrlD] },
  { name: 'an empty line waits for more', steps: [line(''), line('  '), line('2'), ctrlD] },
  { name: 'a pasted flood of a hundred thousand wrong numbers', steps: [pasted('0 '.repeat(100000)), line('1'), ctrlD] },
  { name: 'a pasted megabyte of "4 "', steps: [pasted('4 '.repeat(1 << 19)), line('3'), ctrlD] },
];

describe('games typed on the page, each against the native game', () => {
  for (const game of games) {
    test(game.name, async () => {
      const { page, context, thrown } = await open();
      assert.deepEqual(await played(page, game.steps), []);
      assert.deepEqual(thrown, []);
      await context.close();
    });
  }
  test('the touch keys on a phone, and "Walcz do końca" on a second tap', async () => {
    const { page, context } = await open(undefined, { viewport: { width: 360, height: 640 }, touch: true });
    assert.deepEqual(await played(page, [tap(sayPage.key1, '1\n'), tap(sayPage.key1, '1\n'),
      tap(sayPage.key2, '2\n'), fightToTheEnd]), []);
    await page.screenshot({ path: join(outDir, 'web-phone-end.png') });
    await context.close();
  });
});

test('a first visit: the first screen, the line named and focused, each turn read out, and its weight', async () => {
  server.reset();
  const { page, context, driven } = await open();
  await settled(page);
  assert.equal(await transcriptText(page), firstScreen);
  assert.equal(await state(page), 'waiting');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'line', 'the line does not have the keys');
  assert.equal(await workerReady(page), true, 'no service worker takes charge of the page within thirty seconds');
  const weight = { ...server.sent };
  const firstScreenMs = Math.round(await page.evaluate(() => window.firstScreenAt));

  // The screen reader's view: the field has a name, and each turn's first
  // line is in a live region within a second of Enter.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Accessibility.enable');
  const tree = async () => {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const live = (node) => node.properties?.some((p) => p.name === 'live' && p.value.value !== 'off');
    const inLive = (node) => {
      for (let n = node; n; n = byId.get(n.parentId)) if (live(n)) return true;
      return false;
    };
    return { nodes, inLive };
  };
  const { nodes } = await tree();
  assert.ok(nodes.find((node) => node.role?.value === 'textbox')?.name?.value, 'the line has no name for a screen reader');
  // Thug 1 three times from a new game: 96 HP and weapon 2, 68 and 7, then
  // the medkit: 100 and 12.
  for (const [i, first] of ['Twoje HP96, twoja bron2', 'Twoje HP68, twoja bron7', 'Twoje HP100, twoja bron12'].entries()) {
    await line('1').do(driven);
    const deadline = Date.now() + 1000;
    let heard = false;
    while (!heard && Date.now() < deadline) {
      const { nodes, inLive } = await tree();
      heard = nodes.some((node) => node.name?.value?.includes(first) && inLive(node));
    }
    assert.ok(heard, `turn ${i + 2}: "${first}" is not in a live region within a second of Enter`);
    if (i === 0) await page.screenshot({ path: join(outDir, 'web-desktop-in-progress.png') });
  }
  await ctrlD.do(driven);
  await settled(page, ['over']);
  await page.screenshot({ path: join(outDir, 'web-desktop-end.png') });
  const limit = 300 * 1024;
  console.log(`page: ${weight.bytes} bytes in ${weight.responses} responses on a first visit (budget ${limit}); ` +
              `first screen ${firstScreenMs} ms after opening the page`);
  assert.ok(weight.bytes <= limit, `a first visit loads ${weight.bytes} bytes, over the budget of ${limit}`);
  await context.close();
});

// Many games in one tab, their moves typed and tapped by turns: after the
// twelfth the page holds no more listeners than after the second, and no
// more nodes but the one or two that its status makes and takes away (the
// garbage collected first; the first game makes what the
// page keeps from then on).  (Each line typed is a step of the browser's
// own undo history in the field, nodes and all, up to a thousand steps: a
// new game's line starts with none of the last game's.)
test('a dozen games in one tab, typed and tapped: as light after the twelfth as after the second', async () => {
  const { page, context } = await open(undefined, { viewport: { width: 360, height: 740 }, touch: true });
  const cdp = await context.newCDPSession(page);
  const weight = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    const { nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters');
    return { nodes, listeners: jsEventListeners };
  };
  const seen = [];
  for (let game = 1; game <= 12; ++game) {
    await settled(page);
    for (let move = 0; (await state(page)) !== 'over'; ++move) {
      if (move % 2) {
        await page.locator('#keys [data-line="1"]').tap();
      } else {
        await page.locator('#line').fill('1');
        await page.locator('#line').press('Enter');
      }
      await settled(page);
    }
    await pause('afterTheEnd');
    await page.waitForFunction(() => Boolean(window.oprychy.analysis), null, { timeout: 10000 });
    seen.push(await weight());
    await page.locator('#new-game').tap();
    await page.waitForFunction(() => document.body.dataset.state === 'waiting' && !window.oprychy.analysis, null, { timeout: 10000 });
  }
  // (A node or two comes and goes with the page's own status: growth is a
  // node or more with every game, ten or more by the twelfth.)
  const [second, last] = [seen[1], seen.at(-1)];
  assert.equal(last.listeners, second.listeners, `listeners after each game: ${JSON.stringify(seen)}`);
  assert.ok(last.nodes <= second.nodes + 2, `nodes after each game: ${JSON.stringify(seen)}`);
  await context.close();
});
