// bench/web.mjs SITE: how quick and how light the page is for a phone
// player, in headless Chromium, each figure beside its bar:
//   - on a first visit over slow 4G (1.6 Mbit/s down, 750 kbit/s up, 150 ms
//     round trip) with the phone's CPU four times slower: the first screen
//     (the first frame with the game's first turn) and the first answer (a
//     tap on 1 made the frame after key 1 can act, answered by the second turn),
//     each against its floor measured in the same run, interleaved: a page
//     of index.html's size showing the first screen's words as plain text,
//     with no script; and one that fetches, as one file, as many bytes as
//     the page fetched before its first answer; and one that fetches only
//     the game and shows its answer (its glue inline); each with a viewport
//     like the page's; from a host that compresses
//     nothing, and one that compresses text; medians of
//     OPRYCHY_BENCH_ROUNDS rounds (9 unless told);
//   - the bytes before that first answer, from either host, and the game
//     file itself;
//   - the longest task with the phone's CPU six times slower, from the
//     first wait for the player through a whole game and a new one;
//   - a pasted megabyte of "4 " (wrong numbers): the time until its prompt
//     is back, and the longest task of the page while it plays;
//   - the page's JavaScript heap after three such floods in three games.
// Run by hand on a built site (cmake --preset web && cmake --build --preset
// web, then node bench/web.mjs build-web/site); needs chromium and
// playwright-core (npm ci).  The figures go to standard output as a table;
// exits 1 if a figure misses its bar.
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildSync } from 'esbuild';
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
      // its words, and not before the page's first paint.  (The words are
      // looked for in every frame from the start: the first paint's time is
      // told some frames after that paint, for a page with nothing else to
      // do over 100 ms after it, and the frame that it showed is the one
      // that counts.)
      if (!window.wordsAt && document.querySelector('pre')?.textContent.includes('Twoje HP')) window.wordsAt = now;
      if (!window.shownAt && window.wordsAt && window.drawnAt) window.shownAt = Math.max(window.wordsAt, window.drawnAt);
      // (Tapped in the frame after the one in which key 1 could first act:
      // that one has been drawn by then, and a player taps a key that he
      // sees.)
      const key = document.querySelector('#keys [data-line="1"]');
      if (key && !key.disabled && !window.tappedAt) {
        if (window.ableAt) {
          window.tappedAt = performance.now();
          key.click();
        } else {
          window.ableAt = now;
        }
      }
      // (On until the first screen is seen, and on a page with keys until
      // its answer: an answer may come before the first screen is seen, and
      // keys after it.  A floor has none once it is all there.)
      const keys = document.readyState === 'loading' || document.getElementById('keys');
      if (!window.shownAt || (!window.answeredAt && keys)) requestAnimationFrame(look);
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
    { timeout: 60000, polling: 10 }).catch(async (error) => {
    // (A visit that never gets there is said with where it stood.)
    const stood = await page.evaluate(() => ({
      state: document.body?.dataset.state, status: document.getElementById('status')?.textContent,
      drawn: window.drawnAt, shown: window.shownAt, tapped: window.tappedAt,
      came: performance.getEntriesByType('resource').map((entry) => `${entry.name.split('/').pop()} ${Math.round(entry.responseEnd)}`),
    })).catch((gone) => ({ page: `gone: ${gone.message}` }));
    throw new Error(`a visit to ${server.home} stood still: ${error.message}\n${JSON.stringify(stood)}`);
  });
  const times = await page.evaluate(() => ({
    screen: window.shownAt, answer: window.answeredAt ?? window.fetchedAt, tapped: window.tappedAt,
    // (what came when: the waterfall of the visit)
    waterfall: performance.getEntriesByType('resource').map((entry) => ({
      name: entry.name.split('/').pop() || './', start: entry.startTime, end: entry.responseEnd,
    })),
    // The bytes as they came over the link (gzipped, from a host that
    // compresses): of the page itself, and of the files that were all
    // here before the answer.
    document: performance.getEntriesByType('navigation')[0].encodedBodySize,
    files: performance.getEntriesByType('resource')
      .filter((entry) => entry.responseEnd <= (window.answeredAt ?? window.fetchedAt))
      .reduce((sum, entry) => sum + entry.encodedBodySize, 0),
  }));
  const bytes = server.sent.bytes;
  await context.close();
  return { ...times, bytes };
}

// The floors: no page with this game can be quicker.  Each is as big as
// index.html and as compressible (the rest of it is index.html's own text,
// in a comment): one shows the first screen's words as plain text, with no
// script (for the first screen); the other has one script that fetches as
// many bytes as the page took before its first answer, in one file of
// bytes that no host compresses (for the first answer).
// A third fetches only the game and shows its answer (for the first
// answer from the game alone): the page's first screen, key 1, live once
// the game waits, and the game's glue, inline.  Each has a viewport like
// the page's, so that each lays out as a phone lays the page out.
const index = readFileSync(join(site, 'index.html'), 'utf8');
const shown = index.match(/<pre[^>]*>([^]*?)<\/pre>/)?.[0] ?? `<pre>${'Twoje HP100 '.repeat(40)}</pre>`;
const viewport = index.match(/<meta name="viewport"[^>]*>/)?.[0] ?? '<meta name="viewport" content="width=device-width, initial-scale=1">';
const sized = (head, tail = '') => `${head}${viewport}${shown}${tail}<!--${index.replaceAll('--', '- ')
  .slice(0, Math.max(0, index.length - head.length - viewport.length - shown.length - tail.length - 7))}-->`;
const bare = mkdtempSync(join(tmpdir(), 'oprychy-floor-'));
writeFileSync(join(bare, 'index.html'), sized('<!doctype html><meta charset="utf-8">'));
const fetched = (bytes) => {
  const folder = mkdtempSync(join(tmpdir(), 'oprychy-floor-'));
  writeFileSync(join(folder, 'bytes'), randomBytes(bytes));
  writeFileSync(join(folder, 'index.html'), sized(`<!doctype html><meta charset="utf-8"><script>fetch('bytes')
.then((r) => r.arrayBuffer()).then(() => (window.fetchedAt = performance.now()))</script>`));
  return folder;
};
const glue = buildSync({ entryPoints: [fileURLToPath(new URL('../web/glue.js', import.meta.url))], bundle: true, format: 'iife',
  globalName: 'glue', minify: true, write: false, target: 'es2021' }).outputFiles[0].text;
const gameOnly = mkdtempSync(join(tmpdir(), 'oprychy-floor-'));
writeFileSync(join(gameOnly, 'game.wasm.gz'), readFileSync(wasm));
writeFileSync(join(gameOnly, 'index.html'), sized('<!doctype html><meta charset="utf-8">', `<div id="keys"><button data-line="1" disabled>1</button></div>
<script>${glue}
(async () => {
  const key = document.querySelector('#keys [data-line="1"]');
  let tapped;
  const tap = new Promise((resolve) => (tapped = resolve));
  key.onclick = () => tapped(new TextEncoder().encode('1\\n'));
  const headers = { 'Content-Type': 'application/wasm' };
  const body = (await fetch('game.wasm.gz')).body.pipeThrough(new DecompressionStream('gzip'));
  const module = await WebAssembly.compileStreaming(new Response(body, { headers }));
  const decoder = new TextDecoder('latin1');
  let reads = 0;
  let written = '';
  const game = await glue.default({
    instantiateWasm(imports, ready) {
      WebAssembly.instantiate(module, imports).then((instance) => ready(instance, module));
      return {};
    },
    // (the first screen is on the page already; the answer, once the game waits again)
    output: (fd, bytes) => reads > 0 && (written += decoder.decode(bytes)),
    inputNow: () => null,
    input() {
      if (++reads === 1) {
        key.disabled = false;
        return tap;
      }
      document.getElementById('transcript').append(written);
      return new Promise(() => {});
    },
  });
  game.ccall('main', 'number', [], [], { async: true });
})();
</script>`));

// Interleaved rounds, the page and its floors one after another, from a
// host that compresses nothing and from one that compresses text: the
// medians, so that a busy machine moves all alike.
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounds = Number(process.env.OPRYCHY_BENCH_ROUNDS ?? 9);
const hosts = {};
for (const compress of [false, true]) {
  const page = await serve(site, { validators: false, compress });
  // (How many bytes the page's files take before its first answer from
  // this host, for its floor: a first visit tells.)
  const floor = fetched((await firstVisit(page)).files);
  const servers = {
    page,
    bare: await serve(bare, { validators: false, compress }),
    fetched: await serve(floor, { validators: false, compress }),
    game: await serve(gameOnly, { validators: false, compress }),
  };
  const seen = { page: [], bare: [], fetched: [], game: [] };
  // (What it is doing, as it goes: a round takes some seconds.)
  const host = compress ? 'a compressing host' : 'a plain host';
  for (let round = 0; round < rounds; ++round) {
    for (const name of Object.keys(servers)) seen[name].push(await firstVisit(servers[name], { answers: name !== 'bare' }));
    console.error(`bench/web.mjs: ${host}, round ${round + 1} of ${rounds}: first answer ` +
      `${Math.round(seen.page.at(-1).answer)} ms, its floor ${Math.round(seen.fetched.at(-1).answer)} ms`);
  }
  for (const one of Object.values(servers)) await one.close();
  rmSync(floor, { recursive: true });
  const middle = [...seen.page].sort((a, b) => a.answer - b.answer)[Math.floor(seen.page.length / 2)];
  hosts[compress ? 'compressing' : 'plain'] = {
    waterfall: middle,
    screen: median(seen.page.map((visit) => visit.screen)),
    answer: median(seen.page.map((visit) => visit.answer)),
    bareScreen: median(seen.bare.map((visit) => visit.screen)),
    fetched: median(seen.fetched.map((visit) => visit.answer)),
    game: median(seen.game.map((visit) => visit.answer)),
    bytes: median(seen.page.map((visit) => visit.bytes)),
    before: median(seen.page.map((visit) => visit.document + visit.files)),
  };
}
rmSync(bare, { recursive: true });
rmSync(gameOnly, { recursive: true });
const { plain, compressing } = hosts;

// A whole game and a new one with the phone's CPU six times slower: the
// longest task from the first wait for the player on, the fatal tap and
// "Nowa gra" with it.
async function longestTaskOfAGame() {
  const context = await browser.newContext({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(home);
  await waiting(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  await page.evaluate(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
    }).observe({ type: 'longtask' });
  });
  // Thug 1 every turn, until he is the death of the player.
  while ((await page.evaluate(() => document.body.dataset.state)) !== 'over') {
    await page.locator('#keys [data-line="1"]').tap();
    await page.waitForFunction(() => ['waiting', 'over'].includes(document.body.dataset.state), null, { timeout: 60000, polling: 20 });
  }
  // ("Nowa gra" takes no tap in the moment after the end: a double tap's
  // second half would start a game unasked.  Tapped until it takes one.)
  for (let taken = false; !taken;) {
    await page.locator('#new-game').tap({ timeout: 60000 });
    taken = await waiting(page, 1000).then(() => true, () => false);
  }
  // (A task is told once it is over: the frame after.)
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 100))));
  const longest = await page.evaluate(() => window.longestTask);
  await context.close();
  return longest;
}
const slowGame = await longestTaskOfAGame();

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
  await page.waitForFunction(() => document.body.dataset.state === 'waiting' && oprychy.run.stdoutLength > 1e6, null,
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
  ['floor: a page as big, its words, no script', ms(plain.bareScreen), '', true],
  ['  first screen / floor', ratio(plain.screen, plain.bareScreen).toFixed(2), '<= 1.10', ratio(plain.screen, plain.bareScreen) <= 1.1],
  ['first answer (a tap on 1 at once)', ms(plain.answer), '', true],
  ['floor: a page that fetches as many bytes', ms(plain.fetched), '', true],
  ['  first answer / floor', ratio(plain.answer, plain.fetched).toFixed(2), '<= 1.15', ratio(plain.answer, plain.fetched) <= 1.15],
  ['floor: as big, only the game and its answer', ms(plain.game), '', true],
  ['  first answer / that floor', ratio(plain.answer, plain.game).toFixed(2), '<= 1.10', ratio(plain.answer, plain.game) <= 1.1],
  ['first answer, a host that compresses', ms(compressing.answer), '', true],
  ['floor there', ms(compressing.fetched), '', true],
  ['  first answer / floor', ratio(compressing.answer, compressing.fetched).toFixed(2), '<= 1.15',
    ratio(compressing.answer, compressing.fetched) <= 1.15],
  ['floor there: only the game, its answer', ms(compressing.game), '', true],
  ['  first answer / that floor', ratio(compressing.answer, compressing.game).toFixed(2), '<= 1.10',
    ratio(compressing.answer, compressing.game) <= 1.1],
  ['bytes before the first answer', `${plain.before}`, '<= 14336', plain.before <= 14 * 1024],
  ['  from a host that compresses', `${compressing.before}`, '<= 7168', compressing.before <= 7 * 1024],
  ['bytes of the whole first visit', `${plain.bytes}`, '', true],
  [`the game (${wasm.split('/').pop()})`, `${statSync(wasm).size}`, '<= 5000', statSync(wasm).size <= 5000],
  // (The browser tells only of tasks over 50 ms.)
  ['longest task of a game and a new, CPU 6x', slowGame ? ms(slowGame) : 'none > 50 ms', '<= 50 ms', slowGame <= 50],
  ['a pasted megabyte of "4 ": prompt back', `${floodMs} ms`, '<= 4000 ms', floodMs <= 4000],
  ['longest task while floods play', `${Math.round(longest)} ms`, '<= 250 ms', longest <= 250],
  ['JS heap after three floods', `${(usedSize / 1048576).toFixed(1)} MB`, '< 64 MB', usedSize < 64 * 1048576],
];
console.log('figure'.padEnd(46) + 'page'.padEnd(14) + 'bar'.padEnd(14) + 'verdict');
for (const [what, got, bar, good] of rows) console.log(what.padEnd(46) + got.padEnd(14) + bar.padEnd(14) + (good ? 'ok' : 'MISSED'));
// The waterfall of the median first answer from the plain host.
const visit = plain.waterfall;
console.log(`\nthe median first answer, from a plain host (ms after the page was asked for):`);
for (const { name, start, end } of visit.waterfall.sort((a, b) => a.start - b.start))
  console.log(`  ${name.padEnd(36)}${String(Math.round(start)).padStart(6)} .. ${String(Math.round(end)).padStart(6)}`);
console.log(`  ${'first screen shown'.padEnd(36)}${String(Math.round(visit.screen)).padStart(16)}`);
console.log(`  ${'key 1 tapped (the page could act)'.padEnd(36)}${String(Math.round(visit.tapped)).padStart(16)}`);
console.log(`  ${'the second turn on the page'.padEnd(36)}${String(Math.round(visit.answer)).padStart(16)}`);
process.exit(rows.every((row) => row[3]) ? 0 : 1);
