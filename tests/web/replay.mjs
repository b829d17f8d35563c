// After the fall, in headless Chromium: how far the run could have gone,
// sharing it, the link that replays it, the best kept on the device, and
// the hint on the keys.  Every figure is the native game's, every replay
// byte for byte the native game on its moves.  What is here needs
// Chromium: its touch screen (taps at a place and a moment of the test's
// choosing), scripts run before the page's own (Web Share and a clipboard
// that note what they are given, a seeded store) and its second tab; the
// hint, a replay, a skip, a copy and a share without a clipboard, as every
// engine does them: fallen.mjs.
//   node replay.mjs SITE NATIVE_GAME OUT_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { say, sayFallen, sayPage, sayReplay } from '../../web/words.js';
import { control, ctrlD, digestOf, line, lines, longest, pause, pauses } from './harness.mjs';
import { browser, firstScreen, native, newGame, open, outDir, played, playNative, server, settled, state, statusText, tapKey,
  tapKeys, transcriptText } from './chromium.mjs';

// Every game there is, played here by the native game: a position is alive
// when, after its choices and a 0, the game shows the rebuke and ends for
// want of a thug; the most fights that can be won from it, over all its
// games (for a fatal choice, the fights won before it).  One shell plays
// all the positions of a depth, a game each: Node starting six thousand
// games itself would take longer than the games.
function nativeTree() {
  const most = new Map();
  let games = 0;
  const seen = new Map([['', { alive: true, wins: 0 }]]);
  for (let depth = [[]]; depth.length;) {
    const next = depth.flatMap((choices) => [1, 2, 3].map((choice) => [...choices, choice]));
    // (each game's output, then its exit status, each ended by a \x01)
    const script = 'while read -r moves; do "$0" <<EOF\n$moves 0\nEOF\nprintf "\\001%d\\001" $?; done';
    const r = spawnSync('sh', ['-c', script, native], { input: next.map((choices) => `${choices.join(' ')}\n`).join(''),
      maxBuffer: 1 << 30 });
    const played = r.stdout.toString('latin1').split('\x01');
    assert.equal(played.length, 2 * next.length + 1, `the native game played ${(played.length - 1) / 2} of ${next.length} positions`);
    next.forEach((choices, i) => seen.set(choices.join(''),
      { alive: played[2 * i + 1] !== '0', wins: played[2 * i].split('Twoje HP').length - 2 }));
    depth = next.filter((choices) => seen.get(choices.join('')).alive);
  }
  const probe = (choices) => seen.get(choices.join(''));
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
  return {
    best, games,
    reachable: (run) => [...run].map((_, i) => most.get(run.slice(0, i + 1))),
    after: (run) => ['1', '2', '3'].map((digit) => most.get(run + digit)),
  };
}
const tree = nativeTree();
const analysisOf = async (page) => {
  await page.waitForFunction(() => window.oprychy.analysis, null, { timeout: 10000 }).catch(() => {});
  return page.evaluate(() => window.oprychy.analysis ?? null);
};
const replayed = async (page, moves) => {
  const want = playNative([...moves].map((move) => `${move}\n`).join(''));
  const got = await page.evaluate(() => ({ length: oprychy.run.stdoutLength, digest: oprychy.run.stdoutDigest() }));
  return got.length === want.stdout.length && got.digest === digestOf(want.stdout);
};
const phone = { viewport: { width: 360, height: 740 }, touch: true };

test('the native game plays 4149 games, the best winning 13 fights', () => {
  assert.equal(tree.games, 4149);
  assert.equal(tree.best, 13);
});

describe('how far the run could have gone, as the native game has it', () => {
  for (const { name, steps, want } of [
    { name: 'the run 1 2 3 1 2 3 1', steps: lines('1', '2', '3', '1', '2', '3', '1'), want: [11, 9, 7, 6, 6, 6, 6] },
    { name: 'the longest game', steps: lines(...longest, '1'), want: Array(14).fill(13) },
    { name: 'thug 3 five times', steps: lines('3', '3', '3', '3', '3') },
    { name: 'a rebuke, then the end of the input', steps: [...lines('2', '9', '1'), ctrlD] },
  ]) {
    test(name, async () => {
      const { page, context, thrown } = await open();
      assert.deepEqual(await played(page, steps), []);
      const analysis = await analysisOf(page);
      assert.ok(analysis, 'no analysis at the end');
      assert.equal(analysis.best, 13);
      assert.deepEqual(analysis.reachable, tree.reachable(analysis.run));
      if (want) assert.deepEqual(analysis.reachable, want);
      assert.equal(analysis.reachable.at(-1), Number(await page.locator('#wins').textContent()));
      const chart = await page.locator('#analysis-chart').evaluate((svg) => ({
        bars: svg.querySelectorAll('rect').length, title: svg.querySelector('title').textContent }));
      assert.equal(chart.bars, analysis.reachable.length);
      assert.ok(chart.title.includes(analysis.reachable.join(', ')), chart.title);
      assert.deepEqual(thrown, []);
      await context.close();
    });
  }

  test('the first choice that lost ground, in words', async () => {
    const { page, context } = await open(undefined, phone);
    await settled(page);
    await tapKeys(page, '1231231');
    await analysisOf(page);
    const lost = await page.locator('#analysis-lost').textContent();
    assert.equal(lost, sayFallen.lost({ index: 0, digit: '1', fatal: false, kept: 11, better: '2', betterMost: 13 }));
    await page.screenshot({ path: join(outDir, 'web-phone-analysis.png') });
    await context.close();
  });
});

describe('sharing the run', () => {
  // Web Share as a phone has it, noting what it is given.
  const webShare = () => {
    navigator.share = async (data) => {
      window.shared = data;
    };
  };
  for (const { name, moves, play, screen = phone, query = '' } of [
    { name: 'by the keys, the fatal seventh the player\'s own 3', moves: '1231233', play: (page) => tapKeys(page, '1231233') },
    { name: 'by the keys, the fatal seventh 1', moves: '1231231', play: (page) => tapKeys(page, '1231231') },
    { name: 'typed, with blanks about the numbers', moves: '1231233', screen: {},
      play: async (page) => assert.deepEqual(await played(page, lines('1', ' 2', '3 ', '1', '2', '3', ' 3 ')), []) },
    // (The link carries the run, and nothing of the address the player
    // came by.)
    { name: 'from a page opened by a link with a query', moves: '1231231', query: '?token=tajne&fbclid=xyz',
      play: (page) => tapKeys(page, '1231231') },
  ]) {
    test(`${name}: the moves the player made, ${moves}`, async () => {
      const { page, context } = await open(`${server.home}${query}`, { ...screen, init: webShare });
      await settled(page);
      await play(page);
      await settled(page, ['over']);
      await analysisOf(page);
      const end = await statusText(page);
      await page.locator('#share').click();
      await page.waitForFunction(() => window.shared, null, { timeout: 3000 }).catch(() => {});
      const shared = await page.evaluate(() => window.shared ?? null);
      assert.ok(shared, 'nothing shared');
      assert.ok(shared.text.includes(sayFallen.shareText(6, 13, moves)), shared.text);
      assert.ok(shared.text.includes(moves), shared.text);
      assert.equal(shared.url, `${server.home}#ruchy=${moves}`);
      assert.equal(await statusText(page), end, 'the end\'s words changed');
      await context.close();
    });
  }

  test('without Web Share, the clipboard has the text and the link, and the end\'s words stay', async () => {
    const { page, context } = await open(undefined, {
      init: () => {
        delete Navigator.prototype.share;
        navigator.clipboard.writeText = async (text) => {
          window.copied = text;
        };
      },
    });
    assert.deepEqual(await played(page, lines('1', '2', '3', '1', '2', '3', '1')), []);
    await analysisOf(page);
    const end = await statusText(page);
    await page.locator('#share').click();
    await page.waitForFunction(() => window.copied, null, { timeout: 3000 }).catch(() => {});
    const copied = await page.evaluate(() => window.copied ?? '');
    assert.ok(copied.includes('1231231') && copied.includes('#ruchy=1231231'), copied);
    assert.equal(await statusText(page), end);
    assert.equal(await page.locator('#share-said').textContent(), sayFallen.copied);
    await context.close();
  });

  test('with neither Web Share nor a clipboard, the text and the link are on the page, ready to select, the moves in view', async () => {
    const { page, context } = await open(undefined, {
      viewport: { width: 360, height: 640 },
      init: () => {
        delete Navigator.prototype.share;
        Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined });
      },
    });
    assert.deepEqual(await played(page, lines('1', '2', '3', '1', '2', '3', '1')), []);
    await analysisOf(page);
    const end = await statusText(page);
    await page.locator('#share').click();
    const shown = page.locator('#share-text');
    await shown.waitFor({ state: 'visible', timeout: 3000 }).catch(() => {});
    assert.equal(await shown.isVisible(), true, 'nothing shown');
    const text = await shown.evaluate((element) => element.value ?? element.textContent);
    assert.ok(text.includes(sayFallen.shareText(6, 13, '1231231')) && text.includes(`${server.home}#ruchy=1231231`), text);
    assert.equal(await shown.evaluate((box) => box.scrollHeight <= box.clientHeight + 1), true, 'the box cuts the link off');
    const selected = await page.evaluate(() =>
      String(getSelection()) || (document.activeElement?.value ?? '').slice(document.activeElement?.selectionStart,
        document.activeElement?.selectionEnd));
    assert.equal(selected, text, 'the text is not selected');
    assert.equal(await statusText(page), end);
    await context.close();
  });
});

describe('the link that replays a run', () => {
  const link = [...longest, '1'].join(''); // the longest game, its fatal 14th fight 1
  test('a double tap on "Odtwórz" only starts the replay: "Pomiń" is not where it stood', async () => {
    const { page, context } = await open(`${server.home}#ruchy=${link}`, phone);
    await settled(page);
    const box = await page.locator('#replay').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await pause('doubleTap');
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await pause('watching');
    const turns = await page.evaluate(() => document.querySelectorAll('#transcript .turn').length);
    assert.notEqual(await state(page), 'over', 'the second tap skipped the replay to its end');
    assert.ok(turns <= 5, `${turns - 1} moves ${pauses.watching} ms after a double tap`);
    await settled(page, ['over']);
    assert.ok(await replayed(page, link), 'the replay is not the native game on the link');
    await context.close();
  });

  test('while it plays, the keys and the line are inert, and a tap changes nothing', async () => {
    const { page, context } = await open(`${server.home}#ruchy=${link}`, phone);
    await settled(page);
    await page.locator('#replay').tap();
    await page.waitForFunction(() => document.body.dataset.state === 'replaying', null, { timeout: 10000 });
    const inert = await page.evaluate(() =>
      [...document.querySelectorAll('#keys [data-line], #line, #send, #end-input')].every((control) => control.disabled));
    assert.equal(inert, true, 'the keys or the line are live during the replay');
    for (const digit of '3333') {
      await page.locator(`#keys [data-line="${digit}"]`).dispatchEvent('click');
      await pause('apart');
    }
    await settled(page, ['over']);
    assert.ok(await replayed(page, link), 'taps mixed into the replay');
    await context.close();
  });

  test('once the player moves, "Odtwórz" goes, and the game is his', async () => {
    const { page, context } = await open(`${server.home}#ruchy=${link}`, phone);
    await settled(page);
    await tapKey(page, '1');
    await settled(page);
    assert.equal(await page.locator('#replay').isVisible(), false, '"Odtwórz" is still offered');
    await tapKeys(page, '231231');
    await settled(page, ['over']);
    assert.ok(await replayed(page, '1231231'), 'the link was played on top of the player\'s moves');
    await context.close();
  });

  for (const fragment of ['#ruchy=12a', `#ruchy=${'1'.repeat(15)}`, '#ruchy=4', '#ruchy=']) {
    test(`${fragment}: said to be no run, an ordinary game, and the word goes with the next game`, async () => {
      const { page, context, driven } = await open(server.home + fragment);
      await settled(page);
      const notice = page.locator('#link-notice');
      assert.equal(await notice.isVisible(), true);
      assert.equal(await notice.textContent(), sayReplay.badLink());
      assert.equal(await page.locator('#replay').isVisible(), false);
      assert.equal(await transcriptText(page), firstScreen);
      await line('abc').do(driven);
      await settled(page, ['over']);
      await pause('afterTheEnd');
      await newGame(page, { click: true });
      assert.equal(await notice.isVisible(), false, 'the word stays into the next game');
      await context.close();
    });
  }
});

describe('the best on this device', () => {
  test('13 after the longest game, 6 after a shorter one, and a reload keeps it', async () => {
    const { page, context } = await open();
    const score = async () => [await page.locator('#wins').textContent(), await page.locator('#best').textContent()];
    assert.deepEqual(await played(page, lines(...longest, '1')), []);
    assert.deepEqual(await score(), ['13', '13']);
    // (Where the browser keeps it: a private window, as every context here
    // is, keeps it only until it closes, so the device is not named.)
    const header = await page.locator('#score').textContent();
    assert.ok(header.includes(`${sayPage.best} ${sayPage.bestWhere}`) && !header.includes('urządzeniu'), header);
    await pause('afterTheEnd');
    await newGame(page, { click: true });
    assert.deepEqual(await played(page, lines('1', '2', '3', '1', '2', '3', '1')), []);
    assert.deepEqual(await score(), ['6', '13']);
    assert.equal(await statusText(page), say.over(0, 6, 13));
    await page.reload();
    await settled(page);
    assert.deepEqual(await score(), ['0', '13']);
    await context.close();
  });

  test('kept mid-game, as soon as it is beaten', async () => {
    const { page, context, driven } = await open();
    await settled(page);
    for (const choice of ['1', '2', '3']) await line(choice).do(driven);
    await settled(page);
    await page.reload();
    await settled(page);
    assert.equal(await page.locator('#best').textContent(), '3');
    await context.close();
  });

  // Only a whole number from 0 to 13 is a best; anything else is 0, and is
  // written over.
  for (const [stored, best] of [['7', 7], ['13', 13], ['0', 0], ['Infinity', 0], ['1e309', 0], ['3.7', 0], ['0x10', 0],
    ['1000000000', 0], ['14', 0], ['-1', 0], [' 5', 0], ['', 0], ['abc', 0]]) {
    test(`a stored best of ${JSON.stringify(stored)} is ${best}`, async () => {
      const { page, context } = await open(null);
      await page.addInitScript((stored) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem('oprychy:rekord', stored);
          sessionStorage.setItem('seeded', '1');
        }
      }, stored);
      await page.goto(server.home);
      await settled(page);
      assert.equal(await page.locator('#best').textContent(), String(best));
      const kept = await page.evaluate(() => localStorage.getItem('oprychy:rekord'));
      assert.equal(kept, String(best), 'what is stored');
      await context.close();
    });
  }

  test('with no storage, the header says that the best is this visit\'s', async () => {
    const { page, context } = await open(undefined, {
      init: () => Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('no storage', 'SecurityError');
        },
      }),
    });
    await settled(page);
    const score = await page.locator('#score').textContent();
    assert.ok(score.includes(say.thisVisit) && !score.includes('urządzeniu'), score);
    await context.close();
  });
});

describe('the hint', () => {
  const hints = (page) => page.evaluate(() => window.oprychy.hints ?? null);
  // The figures drawn on the keys.
  const onKeys = (page) => page.$$eval('#keys [data-line]', (keys) => keys
    .filter((key) => !['none', 'normal'].includes(getComputedStyle(key, '::after').content)).map((key) => key.dataset.hint));
  test('off by default; on, each key shows the most fights still to be won after it, and it is remembered', async () => {
    const { page, context } = await open(undefined, phone);
    await settled(page);
    const toggle = await control(page, 'switch', sayPage.hint);
    assert.equal(await toggle.isChecked(), false);
    assert.deepEqual(await onKeys(page), []);
    await toggle.tap();
    await page.waitForFunction(() => window.oprychy.hints, null, { timeout: 5000 }).catch(() => {});
    assert.deepEqual(await hints(page), [11, 13, 7]);
    assert.deepEqual(await hints(page), tree.after(''));
    assert.deepEqual(await onKeys(page), ['11', '13', '7']);
    await tapKeys(page, '2');
    assert.deepEqual(await hints(page), [12, 13, 11]);
    await tapKeys(page, '1');
    assert.deepEqual(await hints(page), [9, 12, 9]);
    assert.deepEqual(await hints(page), tree.after('21'));
    // A reload brings the game back, the switch on.
    await page.reload();
    await settled(page);
    await page.waitForFunction(() => window.oprychy.hints, null, { timeout: 5000 }).catch(() => {});
    assert.equal(await (await control(page, 'switch', sayPage.hint)).isChecked(), true, 'the switch is forgotten');
    assert.deepEqual(await hints(page), [9, 12, 9]);
    await context.close();
  });

  test('a fatal choice shows the fights already won', async () => {
    const { page, context } = await open(undefined, {
      ...phone, init: () => localStorage.setItem('oprychy:podpowiedz', '1'),
    });
    await settled(page);
    await tapKeys(page, '123123');
    await page.waitForFunction((want) => JSON.stringify(window.oprychy.hints) === want, JSON.stringify(tree.after('123123')),
      { timeout: 5000 }).catch(() => {});
    const figures = await hints(page);
    assert.deepEqual(figures, tree.after('123123'));
    assert.equal(figures[0], 6, 'the fatal 1');
    assert.equal(await page.locator('#keys [data-line="1"]').evaluate((key) => key.getAttribute('aria-label')).then(
      (name) => name.startsWith('1,')), true);
    await context.close();
  });
});

// A replay is not the player's play, and the record only ever goes up.
describe('the record and the share stay the player\'s', () => {
  test('a replayed link beats no record and offers no share of its moves as his', async () => {
    const { page, context } = await open(`${server.home}#ruchy=${[...longest, '1'].join('')}`, phone);
    await settled(page);
    await page.locator('#replay').tap();
    await pause('watching');
    await page.locator('#skip').tap();
    await settled(page, ['over']);
    assert.ok(await replayed(page, [...longest, '1'].join('')));
    await analysisOf(page);
    assert.equal(await page.locator('#wins').textContent(), '13');
    assert.equal(await page.locator('#best').textContent(), '0', 'the replay set the record');
    assert.equal(await page.evaluate(() => localStorage.getItem('oprychy:rekord')), null);
    assert.equal(await page.locator('#share').isVisible(), false, 'the replayed moves are offered as his to share');
    // His own next game counts again.
    await pause('afterTheEnd');
    await newGame(page);
    await pause('secondTap'); // (a tap just after "Nowa gra" is its double tap)
    await tapKeys(page, '33333');
    await settled(page, ['over']);
    assert.equal(await page.locator('#best').textContent(), '4');
    await context.close();
  });

  test('two tabs: 6 wins in one, then 4 in the other, and the record stays 6', async () => {
    const context = await browser.newContext({ viewport: phone.viewport, hasTouch: true, isMobile: true });
    const [one, two] = [await context.newPage(), await context.newPage()];
    for (const page of [one, two]) await page.goto(server.home);
    for (const page of [one, two]) await settled(page);
    // (each played in front, as a player would: a tab behind runs its
    // timers once a second)
    await one.bringToFront();
    await tapKeys(one, '1231231');
    await settled(one, ['over']);
    await two.bringToFront();
    await tapKeys(two, '33333');
    await settled(two, ['over']);
    assert.equal(await two.evaluate(() => localStorage.getItem('oprychy:rekord')), '6');
    assert.equal(await two.locator('#best').textContent(), '6', 'the other tab shows a record it beat');
    await context.close();
  });
});

// "Pomiń" plays out the rest as the keys would: each move after its own
// turn, and nothing after the fatal one.  The player's own game on the same
// keys (itself checked against the native game where it ends) is the
// transcript to match.
describe('a skipped replay is the game as played', () => {
  for (const link of ['1231231', '11111111111111', '2232']) {
    test(`#ruchy=${link}`, async () => {
      const { page: own, context } = await open(undefined, phone);
      await settled(own);
      for (const digit of link) if ((await state(own)) !== 'over') await tapKeys(own, digit);
      const moves = link.slice(0, await own.evaluate(() => document.querySelectorAll('#transcript .echo').length));
      if ((await state(own)) === 'over') assert.ok(await replayed(own, moves), 'the game played is not the native game');
      const want = await transcriptText(own);
      await context.close();
      const { page, context: other } = await open(`${server.home}#ruchy=${link}`, phone);
      await settled(page);
      await page.locator('#replay').tap();
      await pause('watching');
      await page.locator('#skip').tap();
      await page.waitForFunction(() => document.body.dataset.state !== 'replaying', null, { timeout: 30000 });
      await settled(page);
      assert.equal(await transcriptText(page), want);
      await other.close();
    });
  }

  test('a double tap on "Pomiń" does not arm "Walcz do końca"', async () => {
    // (Eight moves the longest game begins with: the replay is still on
    // when the player has watched a while, however busy the machine.)
    const { page, context } = await open(`${server.home}#ruchy=22113111`, phone);
    await settled(page);
    await page.locator('#replay').tap();
    await page.locator('#skip').waitFor({ state: 'visible', timeout: 30000 });
    await pause('watching');
    const box = await page.locator('#skip').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await pause('doubleTap');
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.body.dataset.state !== 'replaying', null, { timeout: 30000 });
    await pause('moment');
    assert.equal(await page.locator('#end-input').evaluate((key) => key.hasAttribute('data-armed')), false);
    assert.equal(await state(page), 'waiting', 'the game is no longer alive');
    await context.close();
  });
});

describe('focus and the status where the player is', () => {
  test('after "Odtwórz" and after "Nowa gra" on touch the focus is on the page, not lost', async () => {
    const { page, context } = await open(`${server.home}#ruchy=1231231`, phone);
    await settled(page);
    await page.locator('#replay').tap();
    const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
    assert.notEqual(await focused(), 'BODY', 'after "Odtwórz"');
    await settled(page, ['over']);
    await pause('afterTheEnd');
    await newGame(page);
    assert.notEqual(await focused(), 'BODY', 'after "Nowa gra"');
    await context.close();
  });

  test('the status speaks only what is new: the same prompt is not written again', async () => {
    const { page, context } = await open(undefined, phone);
    await settled(page);
    await page.evaluate(() => {
      window.statusWrites = 0;
      new MutationObserver(() => ++window.statusWrites).observe(document.getElementById('status'),
        { childList: true, characterData: true, subtree: true });
    });
    await tapKeys(page, '12');
    assert.equal(await page.evaluate(() => window.statusWrites), 0);
    await context.close();
  });

  test('after a click on "Podpowiedź", the line keeps the typing', async () => {
    const { page, context, driven } = await open();
    await settled(page);
    await page.locator('#hint').click();
    await line('2').do(driven);
    await settled(page);
    assert.equal(await page.locator('#hint').getAttribute('aria-checked'), 'true', 'Enter turned the hint off');
    assert.equal(await page.locator('#wins').textContent(), '1', 'the typing went nowhere');
    await context.close();
  });
});
