// bench/web.mjs SITE: how quick and how light the page is for a phone
// player, in headless Chromium, each figure beside its bar:
//   - the first prompt (the first screen waiting for a choice) on a first
//     visit over slow 4G (1.6 Mbit/s down, 750 kbit/s up, 150 ms round
//     trip) with the phone's CPU four times slower, from a plain static
//     server that compresses nothing; the median of five visits;
//   - the bytes of that first visit, and of the game file itself;
//   - the floor under the first prompt: a page as big as index.html that
//     fetches the game and nothing else, runs nothing and draws nothing,
//     over the same link (no page with this game can be quicker);
//   - a pasted megabyte of "4 " (wrong numbers): the time until its prompt
//     is back, and the longest task of the page while it plays;
//   - the page's JavaScript heap after three such floods in three games.
// Run by hand on a built site (cmake --preset web && cmake --build --preset
// web, then node bench/web.mjs build-web/site); needs chromium
// and playwright-core (npm ci).  The figures go to standard output as a
// table; exits 1 if a figure misses its bar.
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

// A first visit over slow 4G, on a slow phone.
async function firstVisit(server) {
  const context = await browser.newContext({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  server.reset();
  await page.goto(server.home, { waitUntil: 'commit' });
  await waiting(page);
  const ms = await page.evaluate(() => performance.now());
  const firstBytes = server.sent.bytes;
  await context.close();
  return { ms, bytes: firstBytes };
}
const visits = [];
for (let i = 0; i < 5; ++i) visits.push(await firstVisit(server));
visits.sort((a, b) => a.ms - b.ms);
const first = visits[2];

// The floor: the game alone, fetched by a page of index.html's size.
const bare = mkdtempSync(join(tmpdir(), 'oprychy-floor-'));
copyFileSync(wasm, join(bare, 'game'));
const fetcher = `<!doctype html><meta charset="utf-8"><script>fetch('game').then((r) => r.arrayBuffer())
.then(() => (document.body.dataset.state = 'waiting'))</script><body data-state="loading">`;
const pad = Math.max(0, statSync(join(site, 'index.html')).size - fetcher.length - 7);
writeFileSync(join(bare, 'index.html'), `${fetcher}<!--${'.'.repeat(pad)}-->`);
const floorServer = await serve(bare, { validators: false });
const floors = [];
for (let i = 0; i < 5; ++i) floors.push((await firstVisit(floorServer)).ms);
await floorServer.close();
rmSync(bare, { recursive: true });
const floor = floors.sort((a, b) => a - b)[2];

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

const rows = [
  ['first prompt, slow 4G, CPU 4x', `${Math.round(first.ms)} ms`, '<= 800 ms', first.ms <= 800],
  ['floor: index.html and the game, no script', `${Math.round(floor)} ms`, '', true],
  ['bytes of that first visit', `${first.bytes}`, '', true],
  [`the game (${wasm.split('/').pop()})`, `${statSync(wasm).size}`, '', true],
  ['a pasted megabyte of "4 ": prompt back', `${floodMs} ms`, '<= 4000 ms', floodMs <= 4000],
  ['longest task while floods play', `${Math.round(longest)} ms`, '<= 250 ms', longest <= 250],
  ['JS heap after three floods', `${(usedSize / 1048576).toFixed(1)} MB`, '< 64 MB', usedSize < 64 * 1048576],
];
console.log('figure'.padEnd(42) + 'page'.padEnd(14) + 'bar'.padEnd(14) + 'verdict');
for (const [what, got, bar, good] of rows) console.log(what.padEnd(42) + got.padEnd(14) + bar.padEnd(14) + (good ? 'ok' : 'MISSED'));
process.exit(rows.every((row) => row[3]) ? 0 : 1);
