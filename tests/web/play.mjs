// The browser build, played in headless Chromium as a player plays it: lines
// typed into the page's field, pasted, the touch buttons pressed.  Every game
// is checked against the native build of the same tree, run on the bytes that
// the player sent: the same standard output byte for byte, the same standard
// error, the same exit status, and a transcript that shows exactly that
// output with each sent line echoed where the player sent it (the newest
// part of it, after a flood).  Then what a page must do beyond the game:
// words that wrap between words on a phone, the newest turn in view on every
// screen, one thumb and no keyboard unless asked, no traps for a double tap
// or a late Enter, a missing game said plainly, play offline and take a new
// build at once, install, a screen reader's view, contrast, the fights won
// and the best, and the weight of a first visit.
//
//   node play.mjs SITE NATIVE_GAME OUT_DIR
//
// SITE is served by a plain static server on 127.0.0.1, in a folder deep
// below the root, as a host may put it; no request may leave that folder.
// Screenshots go to OUT_DIR.  Exit 77 (skipped) without a Chromium or
// playwright-core.
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  chromiumArgs, chromiumPath as findChromium, digestOf, driven, longest, playNative as playNativeGame, playSteps, serve,
  transcriptOf, transcriptText as pageTranscript,
} from './harness.mjs';

const [site, native, outDir] = process.argv.slice(2);
const skip = (why) => {
  console.log(`skipped: ${why}`);
  process.exit(77);
};

const chromiumPath = findChromium();
if (!chromiumPath) skip('no Chromium here (apt-get install chromium)');
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('no playwright-core here (npm ci)');
}
if (!existsSync(join(site, 'index.html'))) {
  console.error(`no site in ${site}`);
  process.exit(1);
}

// --- What a player does, and what it sends to the game's standard input.

// Each step says what it sends; the transcript echoes just that.
const line = (text) => ({
  sends: text + '\n',
  async do(page) {
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
  },
});
// Put into the field at once, as a paste or a phone keyboard's suggestion
// does it (an input event, no keys), then Enter.
const pasted = (text) => ({
  sends: text + '\n',
  async do(page) {
    await page.keyboard.insertText(text);
    await page.keyboard.press('Enter');
  },
});
const ctrlD = {
  sends: '',
  async do(page) {
    await page.keyboard.press('Control+D');
  },
};
// Types `text`, then Ctrl-D: the part line goes as it is.
const ctrlDPart = (text) => ({
  sends: text,
  async do(page) {
    await page.keyboard.type(text);
    await page.keyboard.press('Control+D');
  },
});
// Types `first`, takes back `back` characters with Backspace, then types
// `then` and Enter.
const edited = (first, back, then) => ({
  sends: first.slice(0, first.length - back) + then + '\n',
  async do(page) {
    await page.keyboard.type(first);
    for (let i = 0; i < back; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type(then);
    await page.keyboard.press('Enter');
  },
});
const tap = (label, sends) => ({
  sends,
  async do(page) {
    await page.getByRole('button', { name: label, exact: true }).tap();
  },
});
// The key that ends the input asks for a second tap, a moment after the
// first: one tap alone does nothing.
const fightToTheEnd = {
  sends: '',
  async do(page) {
    const key = page.locator('#end-input');
    await key.tap();
    await page.waitForTimeout(600);
    await key.tap();
  },
};
const lines = (...texts) => texts.map(line);
// On a phone: a tap on the line (which brings the keyboard), then the text
// and Enter.
const typedOnPhone = (text) => ({
  sends: text + '\n',
  async do(page) {
    await page.locator('#line').tap();
    await page.keyboard.insertText(text);
    await page.keyboard.press('Enter');
  },
});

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

// --- The server: a plain static one, with the site in a folder deep below
// its root.  It counts what it sends, every response, the service worker's
// included.

const folder = '/gry/tekstowe/oprychy/';
const server = await serve(site, { folder });
const home = server.home;
const strangers = server.strangers;

// --- The browser.

const args = chromiumArgs;
const browser = await chromium.launch({ executablePath: chromiumPath, args });

let failures = 0;
const fail = (what) => {
  ++failures;
  console.log(`FAIL ${what}`);
};
const ok = (what) => console.log(`ok   ${what}`);

// A page in a fresh context (its own storage, cache and service worker).
// The moment the first screen stands is noted as the page sees it.
async function openPage(options = {}) {
  const { viewport = { width: 900, height: 700 }, touch = false, context } = options;
  const ctx = context ?? (await browser.newContext({ viewport, hasTouch: touch, isMobile: touch }));
  const page = ctx.pages()[0] ?? (await ctx.newPage());
  // Every request, the service worker's too, stays in the site's folder.
  ctx.on('request', (request) => {
    if (!request.url().startsWith(home)) strangers.push(request.url());
  });
  page.on('pageerror', (error) => fail(`the page threw: ${error.message}`));
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.body?.dataset.state === 'waiting' && !window.firstScreenAt) window.firstScreenAt = performance.now();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
  });
  return page;
}

const lineFocused = (page) => page.evaluate(() => document.activeElement?.id === 'line');
const state = (page) => page.evaluate(() => document.body.dataset.state);
// Until the game waits for the player, or is over.
const settled = (page, states = ['waiting', 'over']) =>
  page.waitForFunction((states) => states.includes(document.body.dataset.state), states, { timeout: 10000 });

// Until the page's service worker is active, for ten seconds at most.
const workerReady = (page) =>
  page
    .evaluate(() =>
      Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(r, 10000, false))]))
    .then((ready) => ready || fail('no service worker takes charge of the page within ten seconds'));

const transcriptText = (page) => pageTranscript(driven(page));

const playNative = (input) => playNativeGame(native, input);

// Plays the steps on a page that is showing a new game, then checks it.
async function play(page, game) {
  const { input, echoes } = await playSteps(driven(page), game.steps, page);
  // What the page kept of the game's output: the count and the digest of
  // standard output (a flood is megabytes), standard error whole.
  const got = await page.evaluate(() => ({
    length: oprychy.stdoutLength,
    digest: typeof oprychy.stdoutDigest === 'function' ? oprychy.stdoutDigest() : null,
    stderr: oprychy.stderr,
    code: oprychy.exitCode,
    cut: oprychy.cutChars,
    notice: document.querySelector('#transcript .cut')?.textContent ?? '',
  }));
  const want = playNative(input);
  const problems = [];
  if (got.length !== want.stdout.length || got.digest !== digestOf(want.stdout))
    problems.push(`standard output differs from the native game's on ${JSON.stringify(input.slice(0, 200))}: ` +
                  `page ${got.length} bytes ${got.digest}, native ${want.stdout.length} bytes ${digestOf(want.stdout)}`);
  if (got.stderr !== want.stderr.toString())
    problems.push(`standard error: page ${JSON.stringify(got.stderr)}, native ${JSON.stringify(want.stderr.toString())}`);
  if (got.code !== want.code) problems.push(`exit status: page ${got.code}, native ${want.code}`);
  // A very long transcript keeps its newest part, and says where it was cut
  // and how much it keeps.
  const shown = await transcriptText(page);
  const expected = transcriptOf(want.stdout, echoes, want.stderr);
  if (got.cut > 0 && !/ostatnie [\d\s]+ znaków/.test(got.notice))
    problems.push(`the transcript was cut without a word of how much it keeps: ${JSON.stringify(got.notice)}`);
  if (shown !== expected.slice(got.cut))
    problems.push(`the transcript differs:\n--- shown\n${shown.slice(-2000)}\n--- expected\n${expected.slice(-2000)}\n---`);
  const status = await page.locator('#status').textContent();
  const words = { 0: 'padłeś', 1: 'nie dostała numeru oprycha' }[want.code];
  if (!status.includes('Koniec gry') || !status.includes(words) || !status.includes(`kod wyjścia: ${want.code}`))
    problems.push(`the page does not say in words how the game ended, with its exit status: ${status}`);
  if (!(await page.locator('#new-game').isVisible())) problems.push('no new-game button at the end');
  if (problems.length) fail(`${game.name}:\n  ${problems.join('\n  ')}`);
  else ok(game.name);
}

// Each game on a page of its own, opened afresh.
const firstScreenMs = [];
for (const game of games) {
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  firstScreenMs.push(await page.evaluate(() => window.firstScreenAt));
  await play(page, game);
  await page.context().close();
}

// --- A first visit: the first screen before anything is typed, the line
// focused and named, every new turn read out, and all that the visit
// loads, the service worker's copy of the site included.  Screenshots of a
// game in progress and of its end.
{
  server.reset();
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  const want = playNative('').stdout.toString('latin1');
  if ((await transcriptText(page)) !== want) fail(`first screen:\n${await transcriptText(page)}--- expected\n${want}`);
  else ok('first screen before any key');
  if ((await state(page)) !== 'waiting') fail('the first screen does not wait for the player');
  if (!(await lineFocused(page))) fail('the line does not have the keys when the page opens');
  await workerReady(page);
  const weight = { ...server.sent };

  // The screen reader's view: the field has a name, and each turn's first
  // line is in a live region within a second of Enter.
  const cdp = await page.context().newCDPSession(page);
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
  const field = nodes.find((node) => node.role?.value === 'textbox');
  if (!field?.name?.value) fail('the line has no name for a screen reader');
  else ok(`the line is named "${field.name.value}"`);
  // Thug 1 three times from a new game: 96 HP and weapon 2, 68 and 7, then
  // the medkit: 100 and 12.
  const turns = ['Twoje HP96, twoja bron2', 'Twoje HP68, twoja bron7', 'Twoje HP100, twoja bron12'];
  for (const [i, first] of turns.entries()) {
    await line('1').do(page);
    const deadline = Date.now() + 1000;
    let heard = false;
    while (!heard && Date.now() < deadline) {
      const { nodes, inLive } = await tree();
      heard = nodes.some((node) => node.name?.value?.includes(first) && inLive(node));
    }
    if (!heard) fail(`turn ${i + 2}: "${first}" is not in a live region within a second of Enter`);
    else ok(`turn ${i + 2}: "${first}" in a live region within a second`);
    if (i === 0) await page.screenshot({ path: join(outDir, 'web-desktop-in-progress.png') });
  }
  await ctrlD.do(page);
  await settled(page, ['over']);
  await page.screenshot({ path: join(outDir, 'web-desktop-end.png') });

  const limit = 300 * 1024;
  const ms = firstScreenMs.map(Math.round);
  console.log(`page: ${weight.bytes} bytes in ${weight.responses} responses on a first visit (budget ${limit}); ` +
              `first screen ${Math.min(...ms)} to ${Math.max(...ms)} ms after opening the page (aim 300 ms)`);
  if (weight.bytes > limit) fail(`a first visit loads ${weight.bytes} bytes, over the budget of ${limit}`);
  await page.context().close();
}

// --- A phone, 360 px wide: touch buttons only.  After a few turns the
// transcript's lines break only between words, as the rendered line boxes
// show; nothing scrolls sideways, at 320 px neither; the text is at least
// 14 px.  Then a new game.
const layout = (page) =>
  page.evaluate(() => {
    const transcript = document.getElementById('transcript');
    const cuts = [];
    let wraps = 0;
    const range = document.createRange();
    for (const node of transcript.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE) continue; // the game's own text
      const text = node.data;
      let top = null;
      for (let i = 0; i < text.length; ++i) {
        if (text[i] === '\n') {
          top = null; // the game's own line break
          continue;
        }
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const box = range.getClientRects()[0];
        if (!box) continue;
        if (top !== null && box.top > top + 1) {
          ++wraps;
          if (text[i - 1] !== ' ' || text[i] === ' ') cuts.push(text.slice(Math.max(0, i - 12), i) + '|' + text.slice(i, i + 12));
        }
        top = box.top;
      }
    }
    const page = document.scrollingElement;
    return {
      cuts,
      wraps,
      sideways: page.scrollWidth > page.clientWidth || transcript.scrollWidth > transcript.clientWidth,
      fontPx: parseFloat(getComputedStyle(transcript).fontSize),
    };
  });
{
  const page = await openPage({ viewport: { width: 360, height: 640 }, touch: true });
  await page.goto(home);
  await play(page, {
    name: 'touch buttons on a phone',
    steps: [tap('1, walcz z pierwszym', '1\n'), tap('1, walcz z pierwszym', '1\n'), tap('2, walcz z drugim', '2\n'),
            fightToTheEnd],
  });
  await page.screenshot({ path: join(outDir, 'web-phone-end.png') });
  await page.waitForTimeout(1100);
  await page.getByRole('button', { name: 'Nowa gra' }).tap();
  await settled(page);
  if (await lineFocused(page)) fail('on a touch screen the line takes the keys after a new game, and a keyboard pops up');
  for (const step of [tap('3, walcz z trzecim', '3\n'), tap('1, walcz z pierwszym', '1\n')]) {
    await step.do(page);
    await settled(page);
    if (await lineFocused(page)) fail('on a touch screen a key gives the line the keys, and a keyboard pops up');
  }
  await page.locator('#line').tap();
  if (!(await lineFocused(page))) fail('on a touch screen a tap on the line does not give it the keys');
  else ok('one thumb: the keys leave the keyboard down, a tap on the line brings it');
  await page.screenshot({ path: join(outDir, 'web-phone-in-progress.png') });
  for (const width of [360, 320]) {
    await page.setViewportSize({ width, height: 640 });
    const seen = await layout(page);
    const problems = [];
    if (seen.wraps === 0) problems.push('no line wraps at all, so nothing was judged');
    if (seen.cuts.length) problems.push(`words cut at ${seen.cuts.map((cut) => JSON.stringify(cut)).join(', ')}`);
    if (seen.sideways) problems.push('the page scrolls sideways');
    if (seen.fontPx < 14) problems.push(`the text is ${seen.fontPx} px`);
    if (problems.length) fail(`${width} px phone: ${problems.join('; ')}`);
    else ok(`${width} px phone: ${seen.wraps} lines wrapped, all between words; nothing scrolls sideways; ${seen.fontPx} px text`);
  }
  await page.context().close();
}

// With a mouse and a keyboard, the line keeps the keys after a button.
{
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  await page.getByRole('button', { name: '2, walcz z drugim', exact: true }).click();
  await settled(page);
  if (!(await lineFocused(page))) fail('with a mouse, the line does not have the keys after a button');
  else ok('with a mouse, the line keeps the keys after a button');
  const status = await page.locator('#status').textContent();
  if (!status.includes('Wpisz')) fail(`with a keyboard the status does not speak of typing: ${status}`);
  await page.context().close();
}

// --- The newest turn in view, from its first line, on a phone held either
// way and when the keyboard takes half of it: after each choice the status
// line and the thugs line of the newest turn are inside the transcript's
// view, the page itself does not scroll, and every control is on screen.
const newestTurn = (page) =>
  page.evaluate(() => {
    const transcript = document.getElementById('transcript');
    const view = transcript.getBoundingClientRect();
    const range = document.createRange();
    let status = null;
    let thugs = null;
    for (const node of transcript.childNodes) {
      if (node.nodeType !== Node.TEXT_NODE) continue;
      const at = node.data.lastIndexOf('Twoje HP');
      if (at < 0) continue;
      const end = node.data.indexOf('\n', node.data.indexOf('\n', at) + 1);
      status = [node, at];
      thugs = [node, end < 0 ? node.data.length : end];
    }
    const visible = ([node, at]) => {
      range.setStart(node, at);
      range.setEnd(node, Math.min(at + 1, node.data.length));
      const box = range.getBoundingClientRect();
      return box.top >= view.top - 1 && box.bottom <= view.bottom + 1;
    };
    const page = document.scrollingElement;
    const offScreen = [...document.querySelectorAll('button:not([hidden]), input')]
      .filter((control) => control.offsetParent && control.getBoundingClientRect().bottom > innerHeight + 1)
      .map((control) => control.textContent || control.id);
    const keyTops = [...document.querySelectorAll('#keys [data-line]')].map((key) => key.getBoundingClientRect().top);
    return {
      statusInView: status !== null && visible(status),
      thugsInView: thugs !== null && visible([thugs[0], Math.max(0, thugs[1] - 1)]),
      pageScrolls: page.scrollHeight > page.clientHeight + 1,
      offScreen,
      keysInOneRow: new Set(keyTops.map(Math.round)).size === 1,
    };
  });
const judgeView = async (page, where) => {
  const seen = await newestTurn(page);
  const problems = [];
  if (!seen.statusInView) problems.push('the newest "Twoje HP" line is out of view');
  if (!seen.thugsInView) problems.push("the newest thugs' line is out of view");
  if (seen.pageScrolls) problems.push('the page itself scrolls');
  if (seen.offScreen.length) problems.push(`controls below the screen: ${seen.offScreen.join(', ')}`);
  if (problems.length) fail(`${where}: ${problems.join('; ')}`);
  return { ...seen, problems };
};
for (const { width, height } of [{ width: 320, height: 568 }, { width: 360, height: 740 }, { width: 568, height: 320 }]) {
  const page = await openPage({ viewport: { width, height }, touch: true });
  await page.goto(home);
  await settled(page);
  const status = await page.locator('#status').textContent();
  if (!status.includes('Dotknij')) fail(`${width}×${height}: on a touch screen the status does not speak of a tap: ${status}`);
  let clean = true;
  for (const digit of ['1', '1', '3', '2']) {
    await page.locator(`#keys [data-line="${digit}"]`).tap();
    await settled(page);
    await page.waitForTimeout(50); // a frame for the page to scroll
    clean = !(await judgeView(page, `${width}×${height} after ${digit}`)).problems.length && clean;
  }
  if (height < 400 && !(await newestTurn(page)).keysInOneRow) {
    fail(`${width}×${height}: the number keys take more than one row`);
    clean = false;
  }
  if (width === 320) await page.screenshot({ path: join(outDir, 'web-phone-320-in-progress.png') });
  if (width === 360) {
    // The on-screen keyboard comes up: the visible area shrinks to 350.
    await page.locator('#line').tap();
    await page.setViewportSize({ width, height: 350 });
    await page.waitForTimeout(100);
    clean = !(await judgeView(page, `${width}×350, the keyboard up`)).problems.length && clean;
    await page.screenshot({ path: join(outDir, 'web-phone-keyboard.png') });
  }
  if (clean) ok(`${width}×${height}: the newest turn in view from its first line after each choice, nothing of the page scrolls`);
  await page.context().close();
}

// --- No traps.  The controls wait for the first screen; "Walcz do końca"
// needs a valid choice and a second tap; "Nowa gra" comes where no control
// stood, and neither a double tap nor an Enter just after the end does more
// than was meant.
{
  // The game arrives late: nothing can be pressed before it is here.
  const page = await openPage({ viewport: { width: 360, height: 740 }, touch: true });
  await page.route('**/oprychy.*wasm*', async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await route.continue();
  });
  await page.goto(home);
  await page.waitForSelector('#keys [data-line="2"]');
  const inert = await page.evaluate(() =>
    [...document.querySelectorAll('#keys button, #line, #send')].filter((c) => !c.hidden).every((c) => c.disabled));
  await page.locator('#keys [data-line="2"]').dispatchEvent('click');
  await settled(page);
  const shown = await transcriptText(page);
  const problems = [];
  if (!inert) problems.push('the controls can be pressed while the game loads');
  if (shown !== playNative('').stdout.toString('latin1')) problems.push(`a tap while loading reached the game: ${JSON.stringify(shown.slice(0, 80))}`);
  if (!(await page.locator('#keys [data-line="2"]').isEnabled())) problems.push('the keys stay off after the first screen');
  if (problems.length) fail(`loading: ${problems.join('; ')}`);
  else ok('loading: the controls are off until the first screen, and a tap then reaches nothing');
  await page.context().close();
}
{
  const page = await openPage({ viewport: { width: 360, height: 740 }, touch: true });
  await page.goto(home);
  const endKey = page.locator('#end-input');
  const oneTapDoesNothing = {
    sends: '',
    async do(page) {
      await endKey.tap();
      await page.waitForTimeout(300);
      const still = await page.evaluate(() => !oprychy.ended && document.body.dataset.state === 'waiting');
      if (!still) fail('one tap on "Walcz do końca" ended the input');
      await page.waitForTimeout(4500); // and it forgets the tap
    },
  };
  const endKeyIs = (want, when) => ({
    sends: '',
    async do() {
      if ((await endKey.isEnabled()) !== want) fail(`"Walcz do końca" is ${want ? 'off' : 'on'} ${when}`);
    },
  });
  await settled(page);
  await play(page, {
    name: '"Walcz do końca" after a valid choice, on a second tap',
    steps: [endKeyIs(false, 'at the first screen'), tap('1, walcz z pierwszym', '1\n'), endKeyIs(true, 'after a choice'),
            typedOnPhone('7'), endKeyIs(false, 'after a rebuke'), tap('2, walcz z drugim', '2\n'), oneTapDoesNothing,
            fightToTheEnd],
  });
  // Two quick taps on "Nowa gra", a second after the end: one new game,
  // nothing sent to it.
  await page.waitForTimeout(1100);
  const box = await page.locator('#new-game').boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await settled(page);
  await page.waitForTimeout(300);
  const after = await transcriptText(page);
  if ((await state(page)) !== 'waiting' || after !== playNative('').stdout.toString('latin1'))
    fail(`a double tap on "Nowa gra" did more than start one game: ${await state(page)}, ${JSON.stringify(after.slice(-120))}`);
  else ok('a double tap on "Nowa gra" starts one game and sends it nothing');
  await page.context().close();
}
{
  // A quick typist: the last choice and an Enter right after it.
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  for (const choice of ['1', '2', '3', '1', '2', '3', '1']) await line(choice).do(page);
  await settled(page, ['over']);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(300);
  const kept = (await state(page)) === 'over' && (await page.locator('#wins').textContent()) === '6';
  await page.waitForTimeout(1000);
  await page.keyboard.press('Enter');
  await settled(page).catch(() => {});
  if (!kept) fail('an Enter just after the end started a new game: the end and the score are gone');
  else if ((await state(page)) !== 'waiting') fail('an Enter on "Nowa gra" a while after the end does not start one');
  else ok('an Enter just after the end keeps the end and the score; a later one starts a new game');
  await page.context().close();
}

// --- Speech and contrast: one hidden word per error line, the keys named
// by their digits first, edges and focus rings at 3:1 at least.
{
  const page = await openPage();
  await page.goto(home);
  await play(page, { name: 'no number at the first screen, for its error line', steps: [line('abc')] });
  const words = await page.locator('#transcript .stderr .sr-only').count();
  if (words !== 1) fail(`the one error line carries ${words} hidden words for a screen reader`);
  else ok('the error line carries one hidden word');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Accessibility.enable');
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const keys = nodes.filter((node) => node.role?.value === 'button').map((node) => node.name?.value ?? '');
  const misnamed = ['1', '2', '3'].filter((digit) => !keys.some((name) => name.startsWith(`${digit},`)));
  if (misnamed.length) fail(`number keys not named by their digit first: ${misnamed.join(', ')} (${keys.join(' | ')})`);
  else ok('each number key is named by its digit first');
  await page.context().close();
}
{
  // At the first screen, the line has the keys and shows its focus ring.
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  const contrast = await page.evaluate(() => {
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
    const focused = document.activeElement;
    const ring = ratio(getComputedStyle(focused).outlineColor, ground);
    if (ring < 3) low.push(`focus ring ${ring.toFixed(2)}`);
    return low;
  });
  if (contrast.length) fail(`under 3:1 against the ground: ${contrast.join(', ')}`);
  else ok('edges and the focus ring are at least 3:1 against the ground');
  await page.context().close();
}

// --- The game cannot be had: fetching it fails, the server has no such
// file, it is no program, the browser has no WebAssembly.  The status says
// so and offers to try again; nothing on the page throws; no "Gra trwa".
const faults = [
  { name: 'the wasm request fails', says: 'pobrać', route: (route) => route.abort() },
  { name: 'the server has no wasm', says: 'nie ma pliku gry', never: 'połączenie', route: (route) => route.fulfill({ status: 404, body: 'nie ma' }) },
  { name: 'the wasm is not the build\'s', says: 'zły plik', route: (route) => route.fulfill({ status: 200, body: 'to nie gra' }) },
  { name: 'no WebAssembly in this browser', says: 'WebAssembly', init: () => delete globalThis.WebAssembly },
];
for (const fault of faults) {
  const page = await openPage();
  const said = [];
  await page.exposeFunction('noteStatus', (text) => said.push(text));
  await page.addInitScript(() =>
    addEventListener('DOMContentLoaded', () =>
      new MutationObserver(() => noteStatus(document.getElementById('status').textContent)).observe(
        document.getElementById('status'), { childList: true, characterData: true, subtree: true })));
  if (fault.route) await page.route('**/oprychy.*wasm*', fault.route);
  if (fault.init) await page.addInitScript(fault.init);
  await page.goto(home);
  await settled(page, ['failed', 'waiting', 'over']).catch(() => {});
  const status = await page.locator('#status').textContent();
  const problems = [];
  if ((await state(page)) !== 'failed') problems.push(`the page is ${await state(page)}`);
  if (!status.includes(fault.says) || (fault.never && status.includes(fault.never))) problems.push(`the status says: ${status}`);
  if (said.some((text) => text.includes('Gra trwa'))) problems.push('the status said "Gra trwa"');
  if (!(await page.getByRole('button', { name: 'Spróbuj ponownie' }).isVisible())) problems.push('no way to try again');
  if (!problems.length && fault.route) {
    // The host mended: trying again plays.
    await page.unroute('**/oprychy.*wasm*');
    await page.getByRole('button', { name: 'Spróbuj ponownie' }).click();
    await settled(page).catch(() => {});
    if ((await state(page)) !== 'waiting') problems.push('trying again does not bring the game');
  }
  if (problems.length) fail(`${fault.name}: ${problems.join('; ')}`);
  else ok(`${fault.name}: "${status}"`);
  await page.context().close();
}

// --- Offline: one visit online, then no network, and a reload brings the
// first screen back and plays a whole game.  Then a new build on the host:
// the next visit online takes it, and offline it stays.
{
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  await workerReady(page);
  await page.context().setOffline(true);
  await page.reload();
  await settled(page).catch(() => {});
  if ((await transcriptText(page)) !== playNative('').stdout.toString('latin1')) fail('offline, a reload does not bring the first screen back');
  else ok('offline, a reload brings the first screen back');
  await play(page, { name: 'a whole game offline after a reload', steps: lines('1', '2', '3', '1', '2', '3', '1') });

  // A new build: the same files with a new title, made into a site as the
  // build makes one.
  const build = mkdtempSync(join(tmpdir(), 'oprychy-site-'));
  cpSync(join(site, '..', 'stage'), join(build, 'stage'), { recursive: true });
  const index = join(build, 'stage', 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<title>', '<title>Nowe '));
  const stamp = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'stamp.mjs');
  spawnSync(process.execPath, [stamp, join(build, 'stage'), join(build, 'site')], { stdio: 'inherit' });
  const newName = readFileSync(join(build, 'site', 'sw.js'), 'utf8').match(/const cacheName = `[^`]* ([0-9a-f]+)`/)[1];
  server.root = join(build, 'site');
  await page.context().setOffline(false);
  // One visit online: the browser finds the new service worker, which keeps
  // the new build and drops the old, and the page, not yet played, reloads
  // itself once into the new build.
  await page.reload();
  let title = '';
  for (let waited = 0; waited < 10000 && !title.startsWith('Nowe '); waited += 100) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    title = await page.title().catch(() => '');
  }
  if (!title.startsWith('Nowe ')) fail(`the first visit online after a new build does not run it: the title is ${title}`);
  else ok('the first visit online after a new build runs the new build');
  await settled(page).catch(() => {});
  const kept = await page.evaluate(async () => (await caches.keys()).map((name) => name.split(' ').pop()));
  if (kept.join() !== newName) fail(`the caches after the new build: ${kept.join(', ')}`);
  await page.context().setOffline(true);
  await page.reload();
  await settled(page).catch(() => {});
  if (!(await page.title()).startsWith('Nowe ') || (await state(page)) !== 'waiting') fail('the new build does not play offline');
  else ok('the new build, the old one dropped, plays offline');
  server.root = site;
  rmSync(build, { recursive: true, force: true });
  await page.context().close();
}

// --- Installable, by Chromium's own verdict, in a profile of its own (an
// incognito window installs nothing).
{
  const profile = mkdtempSync(join(tmpdir(), 'oprychy-profile-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath, args });
  const page = await openPage({ context });
  await page.goto(home);
  await settled(page);
  await workerReady(page);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) fail(`Chromium does not find the page installable: ${JSON.stringify(installabilityErrors)}`);
  else ok('Chromium finds the page installable');
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}

// --- Fights won, and the best on this device: the longest game wins 13,
// the seventh fight of 1 2 3 1 2 3 1 kills after 6 won.
{
  const page = await openPage();
  const score = async () => ({
    wins: await page.locator('#wins').textContent(),
    best: await page.locator('#best').textContent(),
  });
  await page.goto(home);
  await play(page, { name: 'the longest game, for the fights won', steps: lines(...longest, '1') });
  const first = await score();
  await page.waitForTimeout(1100); // the end stands a moment before a new game can start
  await page.getByRole('button', { name: 'Nowa gra' }).click();
  await play(page, { name: 'a shorter game after it', steps: lines('1', '2', '3', '1', '2', '3', '1') });
  const second = await score();
  const status = await page.locator('#status').textContent();
  await page.reload();
  await settled(page);
  const reloaded = await score();
  const problems = [];
  if (first.wins !== '13' || first.best !== '13') problems.push(`after the longest game: ${JSON.stringify(first)}`);
  if (second.wins !== '6' || second.best !== '13') problems.push(`after the shorter one: ${JSON.stringify(second)}`);
  if (!status.includes('Wygrane walki: 6, rekord: 13')) problems.push(`the status says: ${status}`);
  if (reloaded.wins !== '0' || reloaded.best !== '13') problems.push(`after a reload: ${JSON.stringify(reloaded)}`);
  if (problems.length) fail(`fights won and the best: ${problems.join('; ')}`);
  else ok('fights won: 13, then 6 with the best still 13, and a reload keeps the best');
  await page.context().close();
}

// --- After the fall: how far the run could have gone.  Every game there is,
// played here by the native game: a position is alive when, after its
// choices and a 0, the game shows the rebuke and ends for want of a thug;
// the most fights that can be won from it, over all its games.
function nativeTree() {
  const most = new Map();
  let games = 0;
  const probe = (choices) => {
    const r = spawnSync(native, [], { input: choices.map((c) => `${c}\n`).join('') + '0\n' });
    return { alive: r.status !== 0, wins: r.stdout.toString('latin1').split('Twoje HP').length - 2 };
  };
  const explore = (choices, alive, wins) => {
    let m = wins;
    if (alive) {
      for (const choice of [1, 2, 3]) {
        const next = [...choices, choice];
        const after = probe(next);
        m = Math.max(m, explore(next, after.alive, after.wins));
      }
    } else ++games;
    most.set(choices.join(''), m);
    return m;
  };
  const best = explore([], true, 0);
  return { best, games, reachable: (run) => [...run].map((_, i) => most.get(run.slice(0, i + 1))) };
}
const tree = nativeTree();
if (tree.games !== 4149 || tree.best !== 13) fail(`the native game plays ${tree.games} games, the best winning ${tree.best}`);
else ok('the native game plays 4149 games, the best winning 13 fights');
const analysisOf = async (page) => {
  await page.waitForFunction(() => window.oprychy.analysis, null, { timeout: 10000 }).catch(() => {});
  return page.evaluate(() => window.oprychy.analysis ?? null);
};
for (const { name, steps, want } of [
  { name: 'the run 1 2 3 1 2 3 1', steps: lines('1', '2', '3', '1', '2', '3', '1'), want: [11, 9, 7, 6, 6, 6, 6] },
  { name: 'the longest game', steps: lines(...longest, '1'), want: Array(14).fill(13) },
  { name: 'thug 3 five times', steps: lines('3', '3', '3', '3', '3') },
  { name: 'a rebuke, then the end of the input', steps: [...lines('2', '9', '1'), ctrlD] },
]) {
  const page = await openPage();
  await page.goto(home);
  await play(page, { name: `${name}, for its analysis`, steps });
  const analysis = await analysisOf(page);
  const problems = [];
  if (!analysis) problems.push('no analysis at the end');
  else {
    const native = tree.reachable(analysis.run);
    if (analysis.best !== 13) problems.push(`the best is ${analysis.best}`);
    if (JSON.stringify(analysis.reachable) !== JSON.stringify(native))
      problems.push(`after each choice of ${analysis.run}: page ${analysis.reachable}, native ${native}`);
    if (want && JSON.stringify(analysis.reachable) !== JSON.stringify(want)) problems.push(`not ${want}`);
    const wins = Number(await page.locator('#wins').textContent());
    if (analysis.reachable.at(-1) !== wins) problems.push(`the run ends with ${analysis.reachable.at(-1)}, the game won ${wins}`);
    const chart = await page.locator('#analysis-chart').evaluate((svg) => ({
      bars: svg.querySelectorAll('rect').length, title: svg.querySelector('title').textContent }));
    if (chart.bars !== analysis.reachable.length || !chart.title.includes(analysis.reachable.join(', ')))
      problems.push(`the picture: ${JSON.stringify(chart)}`);
  }
  if (problems.length) fail(`analysis of ${name}: ${problems.join('; ')}`);
  else ok(`analysis of ${name}: ${analysis.reachable.join(' ')} after the choices ${analysis.run}, as the native game has it`);
  await page.context().close();
}

// The words on the first choice that lost ground, the share, and the link
// back: a replay of the run, byte for byte the native game's on its choices.
{
  const page = await openPage({ viewport: { width: 360, height: 740 }, touch: true });
  await page.addInitScript(() => {
    navigator.share = async (data) => {
      window.shared = data;
    };
  });
  await page.goto(home);
  await settled(page);
  for (const digit of '1231231') {
    await page.locator(`#keys [data-line="${digit}"]`).tap();
    await settled(page);
  }
  await analysisOf(page);
  const lost = await page.locator('#analysis-lost').textContent();
  if (!lost.includes('pierwszy wybór, 1,') || !lost.includes('11') || !lost.includes('a 2 zostawiało 13'))
    fail(`the first choice that lost ground is not told: ${lost}`);
  else ok(`the first choice that lost ground: ${lost}`);
  await page.screenshot({ path: join(outDir, 'web-phone-analysis.png') });
  await page.locator('#share').tap();
  const shared = await page.evaluate(() => window.shared ?? null);
  const problems = [];
  if (!shared) problems.push('nothing shared');
  else {
    if (!shared.text.includes('6 wygranych walk z 13 możliwych') || !shared.text.includes('1231231'))
      problems.push(`the text: ${shared.text}`);
    if (!shared.url.startsWith(home) || !shared.url.endsWith('#ruchy=1231231')) problems.push(`the link: ${shared.url}`);
  }
  if (problems.length) fail(`sharing: ${problems.join('; ')}`);
  else ok(`sharing: "${shared.text}" ${shared.url}`);
  await page.context().close();

  // No Web Share here: the clipboard has it.
  const plain = await openPage();
  await plain.addInitScript(() => {
    delete Navigator.prototype.share;
    navigator.clipboard.writeText = async (text) => {
      window.copied = text;
    };
  });
  await plain.goto(home);
  await play(plain, { name: 'a game to copy', steps: lines('1', '2', '3', '1', '2', '3', '1') });
  await analysisOf(plain);
  await plain.locator('#share').click();
  const copied = await plain.evaluate(() => window.copied ?? '');
  if (!copied.includes('1231231') || !copied.includes('#ruchy=1231231')) fail(`without Web Share, the clipboard has: ${copied}`);
  else ok('without Web Share, the text and the link go to the clipboard');
  await plain.context().close();

  if (shared) {
    for (const skip of [false, true]) {
      const replay = await openPage();
      await replay.goto(shared.url);
      await settled(replay);
      const offered = await replay.locator('#replay').isVisible();
      await replay.locator('#replay').click();
      if (skip) {
        await replay.waitForTimeout(700);
        await replay.locator('#skip').click();
      }
      await settled(replay, ['over']);
      const want = playNative('1\n2\n3\n1\n2\n3\n1\n');
      const got = await replay.evaluate(() => ({ length: oprychy.stdoutLength, digest: oprychy.stdoutDigest() }));
      const shown = await replay.evaluate(() => {
        const copy = document.getElementById('transcript').cloneNode(true);
        for (const hidden of copy.querySelectorAll('.sr-only, .cut, .echo')) hidden.remove();
        return copy.textContent;
      });
      const analysis = await analysisOf(replay);
      const problems = [];
      if (!offered) problems.push('no "Odtwórz" on opening the link');
      if (got.length !== want.stdout.length || got.digest !== digestOf(want.stdout) || shown !== want.stdout.toString('latin1'))
        problems.push('the replay is not the native game on its choices');
      if (JSON.stringify(analysis?.reachable) !== '[11,9,7,6,6,6,6]') problems.push(`its analysis: ${JSON.stringify(analysis)}`);
      if (problems.length) fail(`the link replayed${skip ? ', skipped to the end' : ''}: ${problems.join('; ')}`);
      else ok(`the link replayed${skip ? ', skipped to the end' : ''}: the native game, and the same analysis`);
      await replay.context().close();
    }
  }
}
for (const fragment of ['#ruchy=12a', `#ruchy=${'1'.repeat(15)}`, '#ruchy=4', '#ruchy=']) {
  const page = await openPage();
  await page.goto(home + fragment);
  await settled(page);
  const word = await page.locator('#update').textContent();
  const problems = [];
  if (!(await page.locator('#update').isVisible()) || !word.includes('nie niesie poprawnych ruchów')) problems.push(`the word: ${word}`);
  if (await page.locator('#replay').isVisible()) problems.push('a replay is offered');
  if ((await transcriptText(page)) !== playNative('').stdout.toString('latin1')) problems.push('no ordinary game');
  if (problems.length) fail(`the link ${fragment}: ${problems.join('; ')}`);
  else ok(`the link ${fragment}: said to be no run, and an ordinary game`);
  await page.context().close();
}

// The best is kept as soon as it is beaten, not only at the end; with no
// storage the header says that the best is this visit's.
{
  const page = await openPage();
  await page.goto(home);
  await settled(page);
  for (const choice of ['1', '2', '3']) await line(choice).do(page);
  await settled(page);
  await page.reload();
  await settled(page);
  const best = await page.locator('#best').textContent();
  if (best !== '3') fail(`three fights won, then a reload mid-game: the best is ${best}`);
  else ok('the best is kept mid-game, as soon as it is beaten');
  await page.context().close();
}
{
  const page = await openPage();
  await page.addInitScript(() =>
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no storage', 'SecurityError'); } }));
  await page.goto(home);
  await settled(page);
  const score = await page.locator('#score').textContent();
  if (!score.includes('tej wizyty') || score.includes('urządzeniu')) fail(`with no storage the header says: ${score}`);
  else ok(`with no storage the header says: ${score.replace(/\s+/g, ' ').trim()}`);
  await page.context().close();
}

if (strangers.length) fail(`requests left the site's folder or found nothing: ${[...new Set(strangers)].join(', ')}`);

await browser.close();
await server.close();
console.log(failures ? `${failures} failed` : 'the page plays every game as the console does');
process.exit(failures ? 1 : 0);
