// bench/web.mjs SITE: how quick and how light the page is for a phone
// player, in headless Chromium, each figure beside its bar:
//   - on a first visit over slow 4G (1.6 Mbit/s down, 750 kbit/s up, 150 ms
//     round trip) with the phone's CPU four times slower: the first screen
//     (the first frame with the game's first turn) and the first answer (a tap on 1 made the
//     moment key 1 can act, answered by the second turn), each against its
//     floor measured in the same run, interleaved: a page as big as
//     index.html with no script, and one whose one script fetches the game;
//     from a host that compresses nothing, and one that compresses text;
//     medians of OPRYCHY_BENCH_ROUNDS rounds (9 unless told);
//   - the bytes of that first visit, and of the game file itself;
//   - a pasted megabyte of "4 " (wrong numbers): the time until its prompt
//     is back, and the longest task of the page while it plays;
//   - the page's JavaScript heap after three such floods in three games.
// Run by hand on a built site (cmake --preset web && cmake --build --preset
// web, then node bench/web.mjs build-web/site); needs chromium and
// playwright-core (npm ci).  The figures go to standard output as a table;
// exits 1 if a figure misses its bar.
import { copyFileSync, existsSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { chromiumArgs, chromiumPath, serve, siteFiles } from '../tests/web/harness.mjs';

const site = process.argv[2] ?? 'build-web/site';
if (!existsSync(join(site, 'index.html'))) {
  console.error(`bench/web.mjs: no site in ${site}`);
  process.exit(2);
}
// A plain static server that compresses nothing and sends no validators.
const server = await serve(site, { validators: false });
const home = server.home;
// (The game by its name on the site; an older site named it plainly.)
const files = siteFiles(site);
const wasm = join(site, files ? files.packed.url : readdirSync(site).find((name) => /^oprychy\..*wasm(\.gz)?$/.test(name)));
const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
const waiting = (page, timeout = 60000) =>
  page.waitForFunction(() => document.body.dataset.state === 'waiting', null, { timeout, polling: 10 });

// A first visit over slow 4G, on a slow phone, from `server`: when the
// first screen showed (the first frame with the game's first turn on it,
// not before the page's first paint) and when the second turn answered a
// tap on 1 made the moment key 1 can act (for a floor: when its one fetch
// was done).
async function firstVisit(server, { answers = true } = {}) {
  const context = await browser.newContext({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.addInitScript(() => {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (entry.name === 'first-contentful-paint') window.drawnAt = entry.startTime;
    }).observe({ type: 'paint', buffered: true });
    const look = (now) => {
      // The first screen: the first frame that has the game's first turn in
      // its words, once the page has drawn at all.
      if (!window.shownAt && window.drawnAt && document.querySelector('pre')?.textContent.includes('Twoje HP'))
        window.shownAt = Math.max(now, window.drawnAt);
      const key = document.querySelector('#keys [data-line="1"]');
      if (key && !key.disabled && !window.tappedAt) {
        window.tappedAt = performance.now();
        key.click();
      }
      if (!window.answeredAt && (!window.shownAt || !window.drawnAt || document.getElementById('keys'))) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
    // The answer: the moment the second turn is in the page, which draws it
    // in that frame (a look once a frame would see it a frame late whenever
    // the page wrote it after the look).
    new MutationObserver((changes, observer) => {
      if (window.tappedAt && (document.getElementById('transcript')?.textContent.split('Twoje HP').length ?? 0) > 2) {
        window.answeredAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  server.reset();
  await page.goto(server.home, { waitUntil: 'commit' });
  await page.waitForFunction((answers) => window.shownAt && (!answers || window.answeredAt || window.fetchedAt), answers,
    { timeout: 60000, polling: 10 });
  const times = await page.evaluate(() => ({
    screen: window.shownAt, answer: window.answeredAt ?? window.fetchedAt, tapped: window.tappedAt,
    // (what came when: the waterfall of the visit)
    waterfall: performance.getEntriesByType('resource').map((entry) => ({
      name: entry.name.split('/').pop() || './', start: entry.startTime, end: entry.responseEnd,
    })),
  }));
  const bytes = server.sent.bytes;
  await context.close();
  return { ...times, bytes };
}

// The floors: a page of index.html's size showing as much text, with no
// script (for the first screen), and the same with one script that fetches
// the game and nothing else (for the first answer): no page with this game
// can be quicker.
const bare = mkdtempSync(join(tmpdir(), 'oprychy-floor-'));
const fetched = mkdtempSync(join(tmpdir(), 'oprychy-floor-'));
copyFileSync(wasm, join(fetched, 'game'));
const shown = `<pre>${'Twoje HP100 '.repeat(60)}</pre>`;
const sized = (head) => {
  const pad = Math.max(0, statSync(join(site, 'index.html')).size - head.length - shown.length - 7);
  return `${head}${shown}<!--${'.'.repeat(pad)}-->`;
};
writeFileSync(join(bare, 'index.html'), sized('<!doctype html><meta charset="utf-8">'));
writeFileSync(join(fetched, 'index.html'), sized(`<!doctype html><meta charset="utf-8"><script>fetch('game')
.then((r) => r.arrayBuffer()).then(() => (window.fetchedAt = performance.now()))</script>`));

// Interleaved rounds, the page and its floors one after another, from a
// host that compresses nothing and from one that compresses text: the
// medians, so that a busy machine moves all alike.
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounds = Number(process.env.OPRYCHY_BENCH_ROUNDS ?? 9);
const hosts = {};
for (const compress of [false, true]) {
  const servers = {
    page: await serve(site, { validators: false, compress }),
    bare: await serve(bare, { validators: false, compress }),
    fetched: await serve(fetched, { validators: false, compress }),
  };
  const seen = { page: [], bare: [], fetched: [] };
  // (What it is doing, as it goes: a round takes some seconds.)
  const host = compress ? 'a compressing host' : 'a plain host';
  for (let round = 0; round < rounds; ++round) {
    for (const name of Object.keys(servers)) seen[name].push(await firstVisit(servers[name], { answers: name !== 'bare' }));
    console.error(`bench/web.mjs: ${host}, round ${round + 1} of ${rounds}: first answer ` +
      `${Math.round(seen.page.at(-1).answer)} ms, its floor ${Math.round(seen.fetched.at(-1).answer)} ms`);
  }
  for (const one of Object.values(servers)) await one.close();
  const middle = [...seen.page].sort((a, b) => a.answer - b.answer)[Math.floor(seen.page.length / 2)];
  hosts[compress ? 'compressing' : 'plain'] = {
    waterfall: middle,
    screen: median(seen.page.map((visit) => visit.screen)),
    answer: median(seen.page.map((visit) => visit.answer)),
    bareScreen: median(seen.bare.map((visit) => visit.screen)),
    fetched: median(seen.fetched.map((visit) => visit.answer)),
    bytes: median(seen.page.map((visit) => visit.bytes)),
  };
}
rmSync(bare, { recursive: true });
rmSync(fetched, { recursive: true });
const { plain, compressing } = hosts;

// Floods, at this machine's own speed.
const context = await browser.newContext({ viewport: { width: 360, height: 740 } });
const page = await context.newPage();
await page.goto(home);
await waiting(page);
await page.evaluate(() => {
  window.longestTask = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
  }).observe({ type: 'longtask' });
});
const flood = '4 '.repeat(1 << 19);
let floodMs = 0;
for (let game = 0; game < 3; ++game) {
  if (game > 0) {
    await page.waitForTimeout(1100); // the end stands a moment
    await page.locator('#new-game').click();
    await waiting(page);
  }
  await page.locator('#line').fill(flood);
  const started = Date.now();
  await page.locator('#line').press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'waiting' && oprychy.stdoutLength > 1e6, null,
                             { timeout: 120000, polling: 20 });
  floodMs = Math.max(floodMs, Date.now() - started);
  // Then a thug, and the end of the input: he is fought to the end.
  await page.locator('#line').fill('3');
  await page.locator('#line').press('Enter');
  await waiting(page);
  await page.locator('#line').press('Control+D');
  await page.waitForFunction(() => document.body.dataset.state === 'over');
}
const cdp = await context.newCDPSession(page);
await cdp.send('HeapProfiler.collectGarbage');
const { usedSize } = await cdp.send('Runtime.getHeapUsage');
const longest = await page.evaluate(() => window.longestTask);
await browser.close();
await server.close();

const ms = (value) => `${Math.round(value)} ms`;
const ratio = (a, b) => a / b;
const rows = [
  ['first screen, slow 4G, CPU 4x', ms(plain.screen), '', true],
  ['floor: a page as big, no script', ms(plain.bareScreen), '', true],
  ['  first screen / floor', ratio(plain.screen, plain.bareScreen).toFixed(2), '<= 1.25', ratio(plain.screen, plain.bareScreen) <= 1.25],
  ['first answer (a tap on 1 at once)', ms(plain.answer), '', true],
  ['floor: a page that only fetches the game', ms(plain.fetched), '', true],
  ['  first answer / floor', ratio(plain.answer, plain.fetched).toFixed(2), '<= 1.45', ratio(plain.answer, plain.fetched) <= 1.45],
  ['first answer, a host that compresses', ms(compressing.answer), '', true],
  ['floor there', ms(compressing.fetched), '', true],
  ['  first answer / floor', ratio(compressing.answer, compressing.fetched).toFixed(2), '<= 1.3',
    ratio(compressing.answer, compressing.fetched) <= 1.3],
  ['bytes of that first visit', `${plain.bytes}`, '', true],
  [`the game (${wasm.split('/').pop()})`, `${statSync(wasm).size}`, '', true],
  ['a pasted megabyte of "4 ": prompt back', `${floodMs} ms`, '<= 4000 ms', floodMs <= 4000],
  ['longest task while floods play', `${Math.round(longest)} ms`, '<= 250 ms', longest <= 250],
  ['JS heap after three floods', `${(usedSize / 1048576).toFixed(1)} MB`, '< 64 MB', usedSize < 64 * 1048576],
];
console.log('figure'.padEnd(42) + 'page'.padEnd(14) + 'bar'.padEnd(14) + 'verdict');
for (const [what, got, bar, good] of rows) console.log(what.padEnd(42) + got.padEnd(14) + bar.padEnd(14) + (good ? 'ok' : 'MISSED'));
// The waterfall of the median first answer from the plain host.
const visit = plain.waterfall;
console.log(`\nthe median first answer, from a plain host (ms after the page was asked for):`);
for (const { name, start, end } of visit.waterfall.sort((a, b) => a.start - b.start))
  console.log(`  ${name.padEnd(36)}${String(Math.round(start)).padStart(6)} .. ${String(Math.round(end)).padStart(6)}`);
console.log(`  ${'first screen shown'.padEnd(36)}${String(Math.round(visit.screen)).padStart(16)}`);
console.log(`  ${'key 1 tapped (the page could act)'.padEnd(36)}${String(Math.round(visit.tapped)).padStart(16)}`);
console.log(`  ${'the second turn on the page'.padEnd(36)}${String(Math.round(visit.answer)).padStart(16)}`);
process.exit(rows.every((row) => row[3]) ? 0 : 1);
