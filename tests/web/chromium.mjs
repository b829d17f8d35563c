// What the page's tests in Chromium share, on node's own runner: the site
// served in a folder deep below the root of a plain static server (no
// request may leave that folder), one headless Chromium, a fresh context for
// each page, and a game checked against the native game.  Each test file
// that imports this is run as
//   node FILE.mjs SITE NATIVE_GAME [OUT_DIR]
// and exits 77 (skipped) without a Chromium or playwright-core.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import {
  chromiumArgs, chromiumPath, driven, playNative as playNativeGame, played as playedOn, serve, settled as settledOn,
  transcriptText as transcriptOn,
} from './harness.mjs';

export const [site, native, outDir = process.cwd()] = process.argv.slice(2);
export const executablePath = chromiumPath();
let playwright = null;
try {
  playwright = await import('playwright-core');
} catch {
  // said below
}
if (!executablePath || !playwright) {
  // (CI installs both: there a missing one is a failure.)
  console.log(`${process.env.CI === 'true' ? 'FAILED' : 'skipped'}: ${executablePath ? 'no playwright-core here (npm ci)' : 'no Chromium here (apt-get install chromium)'}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
}
if (!site || !existsSync(join(site, 'index.html'))) {
  console.error(`no site in ${site}`);
  process.exit(1);
}
export const { chromium } = playwright;
export const args = chromiumArgs;

export const playNative = (input) => playNativeGame(native, input);
export const firstScreen = playNative('').stdout.toString('latin1');

export let browser;
export let server;
before(async () => {
  browser = await chromium.launch({ executablePath, args });
  server = await serve(site, { folder: '/gry/tekstowe/oprychy/' });
});
after(async () => {
  await browser?.close();
  await server?.close();
  assert.deepEqual([...new Set(server?.strangers ?? [])], [], 'requests left the site\'s folder or found nothing');
});

// A page in a fresh context (its own storage, cache and service worker),
// with what it threw noted, `init` run before the page's scripts, and the
// moment its first screen stood (firstScreenAt, by the page's clock).
//   viewport, touch: the screen; textScale: the browser's text size (2 is
//   200 %); context: a context of one's own.
export async function open(url = server.home, { viewport = { width: 900, height: 700 }, touch = false, init, context: given,
  textScale = 1 } = {}) {
  const context = given ?? (await browser.newContext({ viewport, hasTouch: touch, isMobile: touch }));
  const page = context.pages()[0] ?? (await context.newPage());
  const thrown = [];
  page.on('pageerror', (error) => thrown.push(error.message));
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.body?.dataset.state === 'waiting' && !window.firstScreenAt) window.firstScreenAt = performance.now();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
  });
  if (init) await page.addInitScript(init);
  if (textScale !== 1) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Page.setFontSizes', { fontSizes: { standard: Math.round(16 * textScale), fixed: Math.round(13 * textScale) } });
  }
  if (url) await page.goto(url);
  return { page, context, thrown, driven: driven(page) };
}

// A Chromium of its own, with these settings of a player's profile (its
// Preferences: blocked cookies, a minimum font size), as a context to
// open(); closing it takes the profile too.
export async function contextWith(preferences, { viewport = { width: 900, height: 700 }, touch = false } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'oprychy-profile-'));
  mkdirSync(join(profile, 'Default'));
  writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify(preferences));
  const context = await chromium.launchPersistentContext(profile, { executablePath, args, viewport, hasTouch: touch, isMobile: touch });
  const close = context.close.bind(context);
  context.close = () => close().finally(() => rmSync(profile, { recursive: true, force: true }));
  return context;
}

export const state = (page) => page.evaluate(() => document.body.dataset.state);
export const settled = (page, states) => settledOn(driven(page), states);
export const transcriptText = (page) => transcriptOn(driven(page));
export const statusText = (page) => page.locator('#status').textContent();
export const tapKey = (page, digit) => page.locator(`#keys [data-line="${digit}"]`).tap();
// Taps the keys of these digits, each once the game waits again.
export async function tapKeys(page, digits) {
  for (const digit of digits) {
    await tapKey(page, digit);
    await settled(page);
  }
}
// "Nowa gra" tapped (or clicked), and the new game waiting for the player:
// the page sets a game up in a task after the tap's, so the old game's end
// still stands for a moment after it.
export async function newGame(page, { click = false } = {}) {
  await page.evaluate(() => (window.oprychy.before = true));
  await (click ? page.locator('#new-game').click() : page.locator('#new-game').tap());
  await page.waitForFunction(() => !window.oprychy.before && document.body.dataset.state === 'waiting', null, { timeout: 30000 });
}
// Once the page has drawn what it has done: two frames later.
export const drawn = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// A game played and checked as harness.mjs's played does, each step given
// the Playwright page too, for steps that tap.
export const played = (page, steps) => playedOn(driven(page), steps, native, { ...driven(page), page });
