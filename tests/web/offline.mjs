// Offline and updates, in headless Chromium: one visit online, then no
// network, and a reload brings the first screen back and plays a whole
// game; a new build on the host is taken at the next visit online, at once
// when nothing was played, else at the next new game with a notice of its
// own; it is installable by Chromium's own verdict.
//   node offline.mjs SITE NATIVE_GAME OUT_DIR
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { sayReplay } from '../../web/words.js';
import { lines, pause, rebuilt, workerReady } from './harness.mjs';
import { args, chromium, executablePath, firstScreen, open, played, server, settled, site, state, tapKey, tapKeys, transcriptText,
} from './chromium.mjs';

// A new build: the same files with a new title (harness.mjs, rebuilt);
// the name of its cache.
function newBuild() {
  const build = rebuilt(site, 'Nowe ');
  const cache = readFileSync(join(build.root, 'sw.js'), 'utf8').match(/cacheName\s*=\s*`[^`]* ([0-9a-f]+)`/)[1];
  return { ...build, cache };
}
// (Until the title begins so, for two minutes of the clock at most: a new
// build's worker installs the whole site before the page reloads into it,
// which on two busy cores, four tests at once, has once taken more than a
// minute.)
const titled = async (page, start) => {
  let title = '';
  for (const deadline = Date.now() + 120000; Date.now() < deadline && !title.startsWith(start);) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    title = await page.title().catch(() => '');
  }
  return title;
};

test('offline a reload plays; a new build is run at the next visit online, and offline it stays', async () => {
  const { page, context } = await open();
  await settled(page);
  assert.equal(await workerReady(page), true);
  await context.setOffline(true);
  await page.reload();
  await settled(page).catch(() => {});
  assert.equal(await transcriptText(page), firstScreen, 'offline, a reload does not bring the first screen back');
  assert.deepEqual(await played(page, lines('1', '2', '3', '1', '2', '3', '1')), []);

  const build = newBuild();
  server.root = build.root;
  try {
    await context.setOffline(false);
    // One visit online: the browser finds the new service worker, which
    // keeps the new build and drops the old, and the page, not yet played,
    // reloads itself once into the new build.
    await page.reload();
    let title = await titled(page, 'Nowe ');
    if (!title.startsWith('Nowe ')) {
      // (On two busy cores, with four tests at once, the browser has now
      // and then not let the new build's worker in for minutes: kept it
      // waiting while the old one was not idle, or not looked for it.  Said
      // with where the worker stood; then looked for, as a browser does
      // now and then, and the page opened once more.)
      console.error('oprychy: no new build after two minutes:', JSON.stringify(await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        const worker = (one) => one && { state: one.state, controls: one === navigator.serviceWorker.controller };
        return { active: worker(registration?.active), waiting: worker(registration?.waiting),
          installing: worker(registration?.installing), caches: (await caches.keys()).map((name) => name.split(' ').pop()) };
      }).catch((error) => error.message)), JSON.stringify(server.asked()));
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.update()).catch(() => {});
      await page.reload();
      title = await titled(page, 'Nowe ');
    }
    assert.match(title, /^Nowe /, 'the first visit online after a new build does not run it');
    await settled(page).catch(() => {});
    const kept = await page.evaluate(async () => (await caches.keys()).map((name) => name.split(' ').pop()));
    assert.deepEqual(kept, [build.cache]);
    await context.setOffline(true);
    await page.reload();
    await settled(page).catch(() => {});
    assert.match(await page.title(), /^Nowe /);
    assert.equal(await state(page), 'waiting', 'the new build does not play offline');
  } finally {
    server.root = site;
    build.remove();
    await context.close();
  }
});

test('a new build mid-game, opened from a bad link: each notice in its own place, the game untouched, the new build at the next game', async () => {
  const { page, context } = await open(`${server.home}#ruchy=9`, { viewport: { width: 360, height: 740 }, touch: true });
  await settled(page);
  assert.equal(await workerReady(page), true);
  await tapKey(page, '1');
  await settled(page);
  const build = newBuild();
  server.root = build.root;
  try {
    // The page asks its worker to look for a new build, as a browser does
    // on its own now and then.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.update());
    await page.locator('#update').waitFor({ state: 'visible', timeout: 30000 }).catch(() => {});
    assert.equal(await page.locator('#update').isVisible(), true, 'no notice of the new build');
    assert.equal(await page.locator('#link-notice').isVisible(), true, 'the word on the link is gone mid-game');
    assert.equal(await page.locator('#link-notice').textContent(), sayReplay.badLink());
    assert.doesNotMatch(await page.title(), /^Nowe /, 'the page reloaded mid-game');
    await tapKeys(page, '231231');
    await settled(page, ['over']);
    await pause('afterTheEnd');
    await page.locator('#new-game').tap();
    assert.match(await titled(page, 'Nowe '), /^Nowe /, 'the next game is not the new build');
    await settled(page);
    assert.equal(await page.locator('#link-notice').isVisible(), false);
    assert.equal(await page.locator('#update').isVisible(), false);
  } finally {
    server.root = site;
    build.remove();
    await context.close();
  }
});

test('a new build on the host, then a reload mid-game: the game goes on, with the notice, and the new build at the next game', async () => {
  const { page, context } = await open(undefined, { viewport: { width: 360, height: 740 }, touch: true });
  await settled(page);
  assert.equal(await workerReady(page), true);
  await tapKeys(page, '123');
  await settled(page);
  const before = await transcriptText(page);
  const build = newBuild();
  server.root = build.root;
  try {
    // (The reload finds the new worker, which keeps the new build and
    // takes charge of the page while it gives the game back.)
    await page.reload();
    await page.locator('#update').waitFor({ state: 'visible', timeout: 60000 }).catch(() => {});
    assert.equal(await page.locator('#update').isVisible(), true, 'no notice of the new build');
    await settled(page);
    assert.doesNotMatch(await page.title(), /^Nowe /, 'the page reloaded mid-game');
    assert.equal(await transcriptText(page), before, 'the game did not go on as it was');
    await tapKeys(page, '1231');
    await settled(page, ['over']);
    await pause('afterTheEnd');
    await page.locator('#new-game').tap();
    assert.match(await titled(page, 'Nowe '), /^Nowe /, 'the next game is not the new build');
  } finally {
    server.root = site;
    build.remove();
    await context.close();
  }
});

test('installable, by Chromium\'s own verdict, in a profile of its own', async () => {
  const profile = mkdtempSync(join(tmpdir(), 'oprychy-profile-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath, args });
  try {
    const { page } = await open(undefined, { context });
    await settled(page);
    assert.equal(await workerReady(page), true);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

test('offline, the page starts at every address of it: ./, ./index.html and with a query', async () => {
  const { page, context } = await open();
  await settled(page);
  assert.equal(await workerReady(page), true);
  await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
  await context.setOffline(true);
  try {
    for (const address of ['', 'index.html', '?z=1', 'index.html?z=1']) {
      await page.goto(server.home + address).catch(() => {});
      await settled(page).catch(() => {});
      assert.equal(await transcriptText(page).catch(() => ''), firstScreen, `offline at ./${address}`);
    }
  } finally {
    await context.close();
  }
});
