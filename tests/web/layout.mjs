// The page on every screen, in headless Chromium: words that wrap between
// words on a phone, the newest turn in view from its first line after each
// choice, one thumb and no keyboard unless asked, and at any text size every
// control in reach and big enough for a finger.
//   node layout.mjs SITE NATIVE_GAME OUT_DIR
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { say, sayFallen, sayPage } from '../../web/words.js';
import { control, pause } from './harness.mjs';
import { browser, contextWith, drawn, newGame, open, outDir, settled, state, statusText, tapKey, tapKeys } from './chromium.mjs';

const lineFocused = (page) => page.evaluate(() => document.activeElement?.id === 'line');

// Where the transcript's lines break: only between words, as the rendered
// line boxes show; nothing scrolls sideways; the size of the text.
const wrapping = (page) =>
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

// The newest turn's status line and thugs' line inside the transcript's
// view; controls below the screen; whether the page itself scrolls.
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
      return box.top >= Math.max(view.top, 0) - 1 && box.bottom <= Math.min(view.bottom, innerHeight) + 1;
    };
    const page = document.scrollingElement;
    const offScreen = [...document.querySelectorAll('button:not([hidden]), input')]
      .filter((control) => control.offsetParent && control.getBoundingClientRect().bottom > innerHeight + 1)
      .map((control) => control.textContent || control.id);
    const keyTops = [...document.querySelectorAll('#keys [data-line]')].map((key) => key.getBoundingClientRect().top);
    const keysOff = [...document.querySelectorAll('#keys [data-line]')].filter((key) => {
      const box = key.getBoundingClientRect();
      return box.top < -1 || box.bottom > innerHeight + 1;
    }).map((key) => key.textContent);
    return {
      keysOff,
      statusInView: status !== null && visible(status),
      thugsInView: thugs !== null && visible([thugs[0], Math.max(0, thugs[1] - 1)]),
      pageScrolls: page.scrollHeight > page.clientHeight + 1,
      offScreen,
      keysInOneRow: new Set(keyTops.map(Math.round)).size === 1,
    };
  });
// (With large text on a small screen the page itself scrolls; the turn and
// the number keys are then in view together.)
const viewProblems = (seen, large = false) => [
  ...(seen.statusInView ? [] : ['the newest "Twoje HP" line is out of view']),
  ...(seen.thugsInView ? [] : ["the newest thugs' line is out of view"]),
  ...(seen.keysOff.length ? [`number keys out of view: ${seen.keysOff.join(', ')}`] : []),
  ...(seen.pageScrolls && !large ? ['the page itself scrolls'] : []),
  ...(seen.offScreen.length && !large ? [`controls below the screen: ${seen.offScreen.join(', ')}`] : []),
];

describe('a phone', () => {
  test('360 px, touch: the keys leave the keyboard down, a tap on the line brings it; words wrap between words at 360 and 320 px', async () => {
    const { page, context } = await open(undefined, { viewport: { width: 360, height: 640 }, touch: true });
    await settled(page);
    await tapKey(page, '1');
    await settled(page);
    assert.equal(await lineFocused(page), false, 'on a touch screen a key gives the line the keys, and a keyboard pops up');
    await tapKey(page, '1');
    await settled(page);
    await page.locator('#line').tap();
    assert.equal(await lineFocused(page), true, 'a tap on the line does not give it the keys');
    await page.screenshot({ path: join(outDir, 'web-phone-in-progress.png') });
    for (const width of [360, 320]) {
      await page.setViewportSize({ width, height: 640 });
      const seen = await wrapping(page);
      assert.ok(seen.wraps > 0, 'no line wraps at all, so nothing was judged');
      assert.deepEqual(seen.cuts, [], `${width} px: words cut`);
      assert.equal(seen.sideways, false, `${width} px: the page scrolls sideways`);
      assert.ok(seen.fontPx >= 14, `${width} px: the text is ${seen.fontPx} px`);
    }
    await context.close();
  });

  test('a new game on a touch screen leaves the keyboard down', async () => {
    const { page, context } = await open(undefined, { viewport: { width: 360, height: 640 }, touch: true });
    await settled(page);
    await tapKeys(page, '1231231');
    await pause('afterTheEnd');
    await newGame(page);
    assert.equal(await lineFocused(page), false);
    assert.equal(await statusText(page), say.prompt(true, false));
    await context.close();
  });

  test('with a mouse and a keyboard, the line keeps the keys after a button, and the status speaks of typing', async () => {
    const { page, context } = await open();
    await settled(page);
    await (await control(page, 'button', sayPage.key2)).click();
    await settled(page);
    assert.equal(await lineFocused(page), true);
    assert.equal(await statusText(page), say.prompt(false, false));
    await context.close();
  });
});

// A phone on its side with the keyboard up: 160 px of 360 left, and the
// line scrolled into view as the browser does.  The newest turn still
// from its first line, and nothing else off the screen.
test('640×360 on its side, the keyboard up to 160 px: the newest turn in view from its first line', async () => {
  const { page, context } = await open(undefined, { viewport: { width: 640, height: 360 }, touch: true });
  await settled(page);
  for (const digit of ['1', '1']) {
    await tapKey(page, digit);
    await settled(page);
  }
  await page.locator('#line').tap();
  await page.setViewportSize({ width: 640, height: 160 });
  await page.evaluate(() => document.getElementById('line').scrollIntoView({ block: 'nearest' }));
  await drawn(page);
  await page.screenshot({ path: join(outDir, 'web-side-keyboard.png') });
  assert.deepEqual(viewProblems(await newestTurn(page)), [], 'the keyboard up');
  await page.locator('#line').fill('3');
  await page.locator('#line').press('Enter');
  await settled(page);
  await drawn(page);
  assert.deepEqual(viewProblems(await newestTurn(page)), [], 'after a move typed');
  await context.close();
});

// Pinched to 2.5×, the page is seen closer, not laid out again: the
// transcript and the keys stand where they stood, and the player pans.
test('pinched to 2.5×: the layout stays as it is', async () => {
  const { page, context } = await open(undefined, { viewport: { width: 360, height: 640 }, touch: true });
  await settled(page);
  await tapKey(page, '1');
  await settled(page);
  await drawn(page);
  const layout = () => page.evaluate(() => ['transcript', 'keys', 'line'].map((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return `${id} ${Math.round(box.top + scrollY)}..${Math.round(box.bottom + scrollY)}`;
  }));
  const before = await layout();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2.5 });
  await page.waitForFunction(() => visualViewport.scale > 2, null, { timeout: 5000 });
  await drawn(page);
  await page.screenshot({ path: join(outDir, 'web-pinched.png') });
  assert.deepEqual(await layout(), before, 'zoomed in');
  await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
  await drawn(page);
  assert.deepEqual(await layout(), before, 'zoomed out again');
  await context.close();
});

// Every enabled control that is not on the screen is brought there by a
// swipe (here the wheel, which scrolls only what a finger can); what stays
// out of reach.
const outOfReach = async (page) => {
  const controls = await page.$$eval('button, input', (all) =>
    all.map((control, i) => ({ i, on: !control.disabled && !control.hidden && control.offsetParent !== null,
      name: control.textContent.trim() || control.id })));
  const lost = [];
  for (const { i, on, name } of controls) {
    if (!on) continue;
    const inView = () => page.evaluate((i) => {
      const box = document.querySelectorAll('button, input')[i].getBoundingClientRect();
      return box.top >= -1 && box.bottom <= innerHeight + 1;
    }, i);
    for (let swipes = 0; swipes < 30 && !(await inView()); ++swipes) {
      const below = await page.evaluate((i) => document.querySelectorAll('button, input')[i].getBoundingClientRect().top > 0, i);
      const { height } = page.viewportSize();
      await page.mouse.move(5, below ? height - 5 : 5);
      await page.mouse.wheel(0, below ? 120 : -120);
      await drawn(page);
    }
    if (!(await inView())) lost.push(name);
  }
  return lost;
};
const tooSmall = (page) =>
  page.$$eval('button, input', (all) =>
    all.filter((control) => !control.hidden && control.offsetParent !== null)
      .map((control) => ({ name: control.textContent.trim() || control.id, box: control.getBoundingClientRect() }))
      .filter(({ box }) => box.width < 44 - 0.5 || box.height < 44 - 0.5)
      .map(({ name, box }) => `${name} ${Math.round(box.width)}×${Math.round(box.height)}`));
const endInView = (page) =>
  page.evaluate(() => ['status', 'new-game'].filter((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return !(box.top >= -1 && box.bottom <= innerHeight + 1 && box.height > 0);
  }));

// Every screen and text size the layout is held to, each visited once, and
// what is looked at on it:
//   turn   the newest turn in view from its first line after each choice;
//   reach  every control in reach, at least 44×44 px, and the end in view;
//   clear  the hint's figures inside their keys, and the chart's numbers
//          apart and inside it;
//   chart  the chart's numbers at least 12 px, its dashed line labelled.
// (320×256: a screen of 1280×1024 zoomed to 400 %, where the page too
// scrolls, as with large text.  A minimum font size, 24 px, enlarges the
// text as 150 % does, but not the rem, nor what is measured in it.)
const screens = [
  { width: 320, height: 568, looks: ['turn', 'chart', 'clear'] },
  { width: 360, height: 740, looks: ['turn', 'reach'] },
  { width: 568, height: 320, looks: ['turn', 'reach', 'clear'] },
  { width: 320, height: 568, textScale: 2, looks: ['turn', 'reach', 'clear'] },
  { width: 360, height: 640, textScale: 2, looks: ['turn'] },
  { width: 320, height: 256, looks: ['turn', 'reach'] },
  { width: 360, height: 640, minimumFont: 24, looks: ['turn'] },
  { width: 320, height: 568, textScale: 1.5, looks: ['reach'] },
  { width: 360, height: 350, looks: ['reach'] },
  { width: 568, height: 320, textScale: 2, looks: ['clear'] },
  { width: 360, height: 640, textScale: 1.5, looks: ['clear'] },
];

// Where the chart's numbers spill past it, overlap, or are struck through
// by the best's line.
const chartProblems = (page) => page.locator('#analysis-chart').evaluate((svg) => {
  const chart = svg.getBoundingClientRect();
  const boxes = [...svg.querySelectorAll('text')].map((text) => ({ text: text.textContent, box: text.getBoundingClientRect() }));
  const found = [];
  for (const { text, box } of boxes)
    if (box.left < chart.left - 0.5 || box.right > chart.right + 0.5) found.push(`"${text}" past the chart's edge`);
  for (const [i, a] of boxes.entries())
    for (const b of boxes.slice(i + 1))
      if (a.box.left < b.box.right && b.box.left < a.box.right && a.box.top < b.box.bottom && b.box.top < a.box.bottom)
        found.push(`"${a.text}" and "${b.text}" overlap`);
  // (A figure's ink, in the chart's own units: from its baseline up by
  // the height of a digit, about three quarters of its size.)
  const best = svg.querySelector('.best');
  const line = { y: best.y1.baseVal.value, from: best.x1.baseVal.value, to: best.x2.baseVal.value };
  for (const text of svg.querySelectorAll('text:not(.best-label)')) {
    const y = text.y.baseVal[0].value;
    const size = parseFloat(text.getAttribute('font-size'));
    const half = text.getComputedTextLength() / 2;
    const x = text.x.baseVal[0].value;
    if (y - 0.75 * size - 1 < line.y && line.y < y + 1 && x - half < line.to && line.from < x + half)
      found.push(`"${text.textContent}" struck through by the best's line`);
  }
  return found;
});

describe('every screen and text size, each visited once', () => {
  for (const { width, height, textScale = 1, minimumFont, looks } of screens) {
    const name = `${width}×${height}, text at ${textScale * 100} %${minimumFont ? `, a minimum font size of ${minimumFont} px` : ''}`;
    test(`${name}: ${looks.join(', ')}`, async () => {
      const screen = { viewport: { width, height }, touch: true };
      const { page, context } = await open(undefined, {
        ...screen, textScale,
        context: minimumFont && (await contextWith({ webkit: { webprefs: { minimum_font_size: minimumFont } } }, screen)),
      });
      await settled(page);
      // The first game, the hint off: the turn after each choice, and what
      // is in reach mid-game and at its end.
      const large = textScale > 1 || height < 300 || minimumFont;
      if (looks.includes('turn')) {
        if (minimumFont) assert.ok(await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('transcript')).lineHeight)) >= 30,
          'no minimum font size here');
        for (const digit of ['1', '1', '3', '2']) {
          await tapKey(page, digit);
          await settled(page);
          await drawn(page); // the page scrolled
          assert.deepEqual(viewProblems(await newestTurn(page), large), [], `after ${digit}`);
        }
        if (minimumFont) await page.screenshot({ path: join(outDir, 'web-phone-minimum-font.png') });
        if (height < 400) assert.equal((await newestTurn(page)).keysInOneRow, true, 'the number keys take more than one row');
        if (width === 320 && textScale === 1) await page.screenshot({ path: join(outDir, 'web-phone-320-in-progress.png') });
        if (width === 320 && textScale === 2) await page.screenshot({ path: join(outDir, 'web-phone-320-text-200-in-progress.png') });
        if (width === 360 && textScale === 1 && !minimumFont) {
          // The on-screen keyboard comes up: the visible area shrinks to 350.
          await page.locator('#line').tap();
          await page.setViewportSize({ width, height: 350 });
          await drawn(page);
          assert.deepEqual(viewProblems(await newestTurn(page)), [], 'the keyboard up');
          await page.screenshot({ path: join(outDir, 'web-phone-keyboard.png') });
          await page.setViewportSize({ width, height });
          await page.locator('#line').blur();
        }
      } else if (looks.includes('reach')) {
        await tapKeys(page, ['1', '2', '3']);
      }
      if (looks.includes('reach')) {
        await drawn(page);
        assert.deepEqual(await outOfReach(page), [], 'mid-game, out of reach');
        assert.deepEqual(await tooSmall(page), [], 'mid-game, under 44×44 px');
        // (The rest as the page's own click, which scrolls nothing: the
        // view at the end is the page's.  After the turns above, fought to
        // the end: "Walcz do końca", twice.)
        const rest = looks.includes('turn') ? ['#end-input', '#end-input'] : ['1', '2', '3', '1'].map((digit) => `#keys [data-line="${digit}"]`);
        for (const control of rest) {
          await page.locator(control).dispatchEvent('click');
          if (control === '#end-input') await pause('secondTap');
          else await settled(page);
        }
        await settled(page, ['over']);
        await drawn(page);
        assert.deepEqual(await endInView(page), [], 'at the end, not in view without scrolling');
        assert.deepEqual(await outOfReach(page), [], 'at the end, out of reach');
        assert.deepEqual(await tooSmall(page), [], 'at the end, under 44×44 px');
        if (textScale === 2) await page.screenshot({ path: join(outDir, 'web-phone-320-text-200.png') });
      }
      // Then a game of its own, the hint turned on at its first screen: the
      // figures in their keys, and the chart after 1231231.
      if (looks.includes('chart') || looks.includes('clear')) {
        if (looks.includes('turn') || looks.includes('reach')) {
          if ((await state(page)) !== 'over') {
            await page.locator('#end-input').tap();
            await pause('secondTap');
            await page.locator('#end-input').tap();
          }
          await settled(page, ['over']);
          await pause('afterTheEnd');
          await newGame(page);
          // (A tap right after "Nowa gra" is the second of a double tap, and
          // goes nowhere: the player's next tap comes later.)
          await pause('secondTap');
        }
        if (looks.includes('clear')) {
          await (await control(page, 'switch', sayPage.hint)).tap();
          await page.waitForFunction(() => window.oprychy.hints, null, { timeout: 10000 });
          await drawn(page);
          const spilled = await page.$$eval('#keys [data-line]', (keys) => keys
            .filter((key) => key.scrollWidth > key.clientWidth + 1 || key.scrollHeight > key.clientHeight + 1)
            .map((key) => `key ${key.dataset.line}: ${key.scrollWidth}×${key.scrollHeight} in ${key.clientWidth}×${key.clientHeight}`));
          assert.deepEqual(spilled, [], 'figures out of their keys');
        }
        await tapKeys(page, '1231231');
        await page.waitForFunction(() => window.oprychy.analysis, null, { timeout: 10000 });
        await drawn(page);
        if (looks.includes('chart')) {
          const chart = await page.locator('#analysis-chart').evaluate((svg) => {
            const texts = [...svg.querySelectorAll('text')];
            const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
            return {
              sizes: texts.map((text) => parseFloat(getComputedStyle(text).fontSize) * scale),
              labels: texts.map((text) => text.textContent),
            };
          });
          assert.ok(chart.sizes.length > 0, 'no numbers on the chart');
          assert.deepEqual(chart.sizes.filter((px) => px < 12 - 0.01).map(Math.round), [], 'numbers under 12 px');
          assert.ok(chart.labels.includes(sayFallen.chartBest(13)), `no label on the dashed line: ${chart.labels.join(' | ')}`);
        }
        if (looks.includes('clear')) {
          if (textScale === 1) await page.locator('#analysis').screenshot({ path: join(outDir, `web-chart-${width}x${height}.png`) });
          assert.deepEqual(await chartProblems(page), []);
        }
      }
      await context.close();
    });
  }
});

// A high-contrast theme sets the colours itself: whatever the page says by
// colour alone is then lost.  The hint's switch must still show whether it
// is on, "Walcz do końca" whether it waits for its second tap, and what the
// player sent must still stand apart from the game's text: each of them
// looks otherwise in something that such a theme leaves as it is.
// (Neither the focus nor a hover tells it: only the control itself.)
const looks = (page, selector) => page.mouse.move(0, 0).then(() => page.evaluate((selector) => {
  document.activeElement?.blur();
  const element = document.querySelector(selector);
  const style = getComputedStyle(element);
  const marks = ['::before', '::after'].map((part) => getComputedStyle(element, part).content);
  return [...['color', 'backgroundColor', 'borderColor', 'borderStyle', 'borderWidth', 'outlineStyle', 'boxShadow',
    'fontWeight', 'fontStyle', 'textDecorationLine'].map((name) => `${name} ${style[name]}`), ...marks].join('; ');
}, selector));
describe('a high-contrast theme (forced colours)', () => {
  test('the switch on and off, the armed key, and the echo apart from the game\'s text', async () => {
    const { page, context } = await open(undefined, { viewport: { width: 360, height: 640 } });
    await page.emulateMedia({ forcedColors: 'active' });
    await settled(page);
    const off = await looks(page, '#hint');
    await page.locator('#hint').click();
    assert.equal(await page.locator('#hint').getAttribute('aria-checked'), 'true');
    assert.notEqual(await looks(page, '#hint'), off, 'the switch looks the same on and off');
    await page.locator('#line').fill('2');
    await page.locator('#line').press('Enter');
    await settled(page);
    const unarmed = await looks(page, '#end-input');
    await page.locator('#end-input').click();
    assert.equal(await page.locator('#end-input').getAttribute('data-armed'), '');
    assert.notEqual(await looks(page, '#end-input'), unarmed, '"Walcz do końca" looks the same armed');
    assert.notEqual(await looks(page, '#transcript .echo'), await looks(page, '#transcript'), 'the echo looks like the game\'s text');
    await context.close();
  });
});

// Printed (Ctrl-P): the transcript whole, as the game wrote it, every turn
// of it on paper, dark on light; no control, which paper cannot press.
test('printed, the whole transcript is on paper, and no control', async () => {
  const { page, context } = await open(undefined, { viewport: { width: 360, height: 640 }, touch: true });
  await settled(page);
  await tapKeys(page, '123123');
  await page.emulateMedia({ media: 'print' });
  await drawn(page);
  const printed = await page.evaluate(() => {
    const transcript = document.getElementById('transcript');
    const style = getComputedStyle(transcript);
    return {
      cut: transcript.scrollHeight > transcript.clientHeight + 1 || transcript.scrollTop > 0,
      page: document.scrollingElement.scrollHeight >= transcript.scrollHeight,
      controls: [...document.querySelectorAll('button, input')].filter((control) => control.checkVisibility())
        .map((control) => control.id || control.textContent),
      dark: style.color,
      ground: getComputedStyle(document.body).backgroundColor,
    };
  });
  await page.screenshot({ path: join(outDir, 'web-printed.png'), fullPage: true });
  assert.equal(printed.cut, false, 'the transcript is cut to its box');
  assert.equal(printed.page, true, 'the page is shorter than the transcript');
  assert.deepEqual(printed.controls, [], 'controls on paper');
  assert.deepEqual([printed.dark, printed.ground], ['rgb(0, 0, 0)', 'rgb(255, 255, 255)'], 'not dark on light');
  await context.close();
});

// With JavaScript off the game cannot run: the page says so, and nothing on
// it invites a move (no keys, no line, no switch, no word to choose a thug).
test('JavaScript off: the page says the game needs it, and invites no move', async () => {
  const context = await browser.newContext({ javaScriptEnabled: false, viewport: { width: 360, height: 640 } });
  const { page } = await open(undefined, { context });
  const seen = await page.evaluate((words) => ({
    notice: [...document.querySelectorAll('noscript')].length > 0 && document.body.innerText.includes(words),
    controls: [...document.querySelectorAll('button, input')].filter((control) => control.checkVisibility())
      .map((control) => control.id || control.textContent),
    status: document.getElementById('status').checkVisibility() ? document.getElementById('status').textContent : '',
  }), sayPage.noScript);
  assert.ok(seen.notice, 'no word that the game needs JavaScript');
  assert.deepEqual(seen.controls, [], 'controls to play with, on a page that cannot play');
  assert.equal(seen.status, '', 'a status line that asks for a move');
  await context.close();
});
