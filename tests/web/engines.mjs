// The page in the other engines a player has: Gecko (Firefox ESR, driven by
// puppeteer-core over WebDriver BiDi) and WebKit (the engine of Safari and
// of every browser on an iPhone: WebKitGTK's MiniBrowser, driven by
// selenium-webdriver through WebKitWebDriver, on Xvfb).  The games are
// typed and tapped as in Chromium, and each is checked against the native
// game byte for byte; then a crafted link, the page's security policy
// through a game, what a first visit downloads, and the hint, a replay and
// a share without a clipboard.
//   node engines.mjs firefox|webkit SITE NATIVE_GAME
// Exit 77 (skipped) where the engine or its driver is not here.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import {
  ctrlD, findProgram, key, line, lines, longest, newestTurnLines, pause, playAgainstNative, playNative, serve, settled, siteFiles,
  transcriptOf, transcriptText, waitUntil,
} from './harness.mjs';
import { answerCases } from './answer.mjs';
import { hostCases } from './misbehaving.mjs';

const [engine, site, native] = process.argv.slice(2);
// (CI installs every engine and driver: there a missing one is a failure.)
const skip = (why) => {
  console.log(`${process.env.CI === 'true' ? 'FAILED' : 'skipped'}: ${why}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
};

// --- Deadlines.  Every call into a browser or its driver has one: a call
// that does not come back in time fails its test at once with the browser's
// or the driver's own last words, and so does a browser or a driver that
// dies.  No test waits on a hung browser until CTest gives up on it.
const stepMs = 20000; // one call: a script, a key, a click
const openMs = 60000; // a new page, its session and its first load
const testMs = 180000; // one test, all its calls together

// The last words of the browser and its driver, kept for a failure.
let log = '';
const logged = (chunk) => {
  log = (log + chunk).slice(-6000);
};
let died = null; // how the browser or its driver ended, if it did
const gone = new Promise((resolve, reject) => (died = reject));
gone.catch(() => {}); // (said where a call meets it)
function endedBy(what) {
  return (code, signal) => died(new Error(`${what} ended (${signal ?? `status ${code}`})`));
}
// What this run started in process groups of their own (the drivers, the
// browsers they start, the X server): all of them end with the run,
// however it ends.
const groups = new Set();
const endGroups = () => {
  for (const pid of groups) {
    try {
      process.kill(-pid, 'SIGKILL');
    } catch {
      // gone already
    }
  }
  groups.clear();
};
process.on('exit', endGroups);
for (const [signal, status] of [['SIGINT', 130], ['SIGTERM', 143], ['SIGHUP', 129]]) {
  process.on(signal, () => {
    endGroups();
    process.exit(status);
  });
}
// A program of the run's, started in a group of its own: its output kept
// with the last words, its end a failure of every call still waiting.
function watched(child, name) {
  groups.add(child.pid);
  child.stdout?.on('data', logged);
  child.stderr?.on('data', logged);
  child.on('exit', endedBy(name));
  return child;
}
const started = (program, args, options = {}) =>
  watched(spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true, ...options }), program.split('/').pop());
const stopped = (child) => {
  child.removeAllListeners('exit');
  groups.delete(child.pid);
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // gone already
  }
};

const lastWords = () => `\n--- the last words of ${engine} and its driver:\n${log.trim() || '(nothing)'}\n---`;

// `promise`, or a failure that says what did not come back, and why.
function within(ms, what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer from ${engine} in ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late, gone]).catch((error) => {
    throw new Error(`${error.message}${lastWords()}`);
  }).finally(() => clearTimeout(timer));
}
// A page whose every call has its deadline (waitFor: its own, and a step more).
const bounded = (page) => ({
  evaluate: (fn, arg) => within(stepMs, 'a script in the page', page.evaluate(fn, arg)),
  waitFor: (fn, arg, ms) => within(ms + stepMs, 'a wait in the page', page.waitFor(fn, arg, ms)),
  type: (text) => within(stepMs, `typing ${JSON.stringify(text)}`, page.type(text)),
  press: (keys) => within(stepMs, `pressing ${keys}`, page.press(keys)),
  click: (selector) => within(stepMs, `a click on ${selector}`, page.click(selector)),
  // (A page that will not close is no verdict of the test's: what it left
  // goes with the run's process groups.)
  close: () => within(stepMs, 'closing the page', page.close()).catch(() => {}),
});

// --- The two engines, each as the checks drive a page (see harness.mjs).

const firefoxPath = process.env.OPRYCHY_FIREFOX || findProgram('firefox-esr', 'firefox');
async function firefox() {
  if (!firefoxPath) skip('no Firefox here (apt-get install firefox-esr)');
  let puppeteer;
  try {
    ({ default: puppeteer } = await import('puppeteer-core'));
  } catch {
    skip('no puppeteer-core here (npm ci)');
  }
  // (A Firefox with preferences of its own is a browser of its own: they
  // are given when it starts.)
  const launch = async (prefs = {}) => {
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: firefoxPath, headless: true, timeout: openMs, protocolTimeout: stepMs,
      extraPrefsFirefox: prefs,
    });
    // (puppeteer starts it in a group of its own)
    const child = browser.process() && watched(browser.process(), 'Firefox');
    return {
      browser,
      async close() {
        if (child) child.removeAllListeners('exit');
        await within(stepMs, 'closing Firefox', browser.close()).catch(() => {});
        if (child) stopped(child);
      },
    };
  };
  // A page in a context of its own: its own storage, caches and worker.
  const pageIn = async (browser, url, viewport, closed = () => {}) => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.setDefaultTimeout(stepMs);
    page.setDefaultNavigationTimeout(openMs);
    if (viewport) await page.setViewport(viewport);
    await page.goto(url);
    return {
      evaluate: (fn, arg) => page.evaluate(fn, arg),
      waitFor: (fn, arg, ms) => page.waitForFunction(fn, { timeout: ms }, arg),
      type: (text) => page.keyboard.type(text),
      async press(keys) {
        const [modifier, name] = keys.includes('+') ? keys.split('+') : [null, keys];
        if (modifier) await page.keyboard.down(modifier);
        await page.keyboard.press(name);
        if (modifier) await page.keyboard.up(modifier);
      },
      click: (selector) => page.click(selector),
      close: () => context.close().finally(closed),
    };
  };
  const main = await launch();
  return {
    open: (url, viewport) => pageIn(main.browser, url, viewport),
    // A page in a Firefox started with these preferences (about:config).
    async openWith(prefs, url, viewport) {
      const other = await launch(prefs);
      try {
        return await pageIn(other.browser, url, viewport, () => other.close());
      } catch (error) {
        await other.close();
        throw error;
      }
    },
    close: () => main.close(),
  };
}

// MiniBrowser, where Debian's webkit2gtk-driver puts it.
const miniBrowser = process.env.OPRYCHY_MINIBROWSER ||
  ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']
    .map((lib) => `${lib}/webkit2gtk-4.1/MiniBrowser`)
    .find(existsSync);
const freePort = () =>
  new Promise((resolve) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
async function webkit() {
  const driverPath = findProgram('WebKitWebDriver');
  if (!driverPath || !miniBrowser) skip('no WebKitWebDriver or MiniBrowser here (apt-get install webkit2gtk-driver)');
  const xvfbPath = findProgram('Xvfb');
  if (!process.env.DISPLAY && !xvfbPath) skip('no display for MiniBrowser, and no Xvfb to make one (apt-get install xvfb)');
  let webdriver;
  try {
    webdriver = await import('selenium-webdriver');
  } catch {
    skip('no selenium-webdriver here (npm ci)');
  }
  const { Builder, By, Capabilities, Key } = webdriver;
  // A display of this run's own, where none is given: Xvfb takes a free
  // number itself and says which (so that runs side by side never share
  // one, as xvfb-run -a's guess can make them).  And it never resets: an
  // X server resets when its last client goes, and refuses a client that
  // comes meanwhile, so that the MiniBrowser of the next page, started as
  // the last one quits, could not open the display, and WebKitWebDriver
  // waited for it for good; the busier the machine, the likelier.
  let xvfb = null;
  let display = process.env.DISPLAY;
  if (!display) {
    xvfb = started(xvfbPath, ['-displayfd', '3', '-noreset', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'],
      { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
    display = await within(openMs, 'Xvfb starting', new Promise((resolve) => {
      let said = '';
      xvfb.stdio[3].on('data', (chunk) => {
        said += chunk;
        if (said.includes('\n')) resolve(`:${said.trim()}`);
      });
    }));
  }
  const port = await freePort();
  // (In a process group of its own, with the MiniBrowsers it starts, so
  // that all of them go together at the end, however they end.)
  const service = started(driverPath, [`--port=${port}`], { env: { ...process.env, DISPLAY: display } });
  await within(openMs, 'WebKitWebDriver starting', waitUntil(() =>
    fetch(`http://127.0.0.1:${port}/status`, { signal: AbortSignal.timeout(stepMs) }).then(() => true, () => false), openMs));
  const keys = { Enter: Key.ENTER };
  return {
    // A session of its own for every page: its own storage and worker.
    async open(url, viewport) {
      const capabilities = new Capabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      });
      const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      // The driver's own deadlines too: for a script and for a page's load.
      await driver.manage().setTimeouts({ script: stepMs, pageLoad: openMs, implicit: 0 });
      // (The window as big as the view asked for: MiniBrowser under the
      // driver has no bars of its own.)
      if (viewport) await driver.manage().window().setRect(viewport);
      await driver.get(url);
      const evaluate = (fn, arg) => driver.executeScript(`return (${fn}).call(null, arguments[0]);`, arg);
      return {
        evaluate,
        waitFor: (fn, arg, ms) => driver.wait(async () => Boolean(await evaluate(fn, arg)), ms),
        type: async (text) => (await driver.switchTo().activeElement()).sendKeys(text),
        async press(name) {
          if (name === 'Control+d') await driver.actions().keyDown(Key.CONTROL).sendKeys('d').keyUp(Key.CONTROL).perform();
          else await (await driver.switchTo().activeElement()).sendKeys(keys[name]);
        },
        click: async (selector) => (await driver.findElement(By.css(selector))).click(),
        close: () => driver.quit(),
      };
    },
    async close() {
      stopped(service);
      if (xvfb) stopped(xvfb);
    },
  };
}

// --- The checks.

const browsers = { firefox, webkit };
if (!(engine in browsers)) {
  console.error(`engines.mjs: no engine ${engine}: firefox or webkit`);
  process.exit(2);
}
const files = siteFiles(site);
const firstScreen = playNative(native, '').stdout.toString('latin1');

let browser;
let server;
// Opens a page of its own at `url`, every call of it with a deadline; or,
// where the engine takes them (Firefox), in a browser started with
// preferences of its own (null where it does not).
const open = async (url, viewport) => bounded(await within(openMs, `opening ${url}`, browser.open(url, viewport)));
const openWith = async (prefs, url, viewport) => (browser.openWith
  ? bounded(await within(openMs, `opening ${url} with ${JSON.stringify(prefs)}`, browser.openWith(prefs, url, viewport)))
  : null);
before(async () => {
  browser = await within(openMs, `starting ${engine}`, browsers[engine]());
  server = await serve(site, { folder: '/gry/oprychy/' });
}, { timeout: openMs + stepMs });
after(async () => {
  await browser?.close();
  await server?.close();
  // Nothing of the run should be left to keep it from ending; if something
  // is, that is said, and the run fails rather than wait for nobody.
  setTimeout(() => {
    console.log(`# the run is over, but something of it is still open: ${process.getActiveResourcesInfo().join(', ')}`);
    endGroups();
    process.exit(1);
  }, 30000).unref();
}, { timeout: openMs });

describe(`games in ${engine}, as the native game plays them`, () => {
  const games = [
    ['the longest game, typed', lines(...longest, '1')],
    ['a game on the keys', ['1', '2', '3', '1', '2', '3', '1'].map(key)],
    ['rebukes, then Ctrl-D after a choice', [...lines('0', '4', '-1', '2147483647', '2'), ctrlD]],
    ['a line of signs and blanks, then Ctrl-D', [line(' +1  02 -3 +3 '), ctrlD]],
    ['no number at the first screen', lines('abc')],
    ['a number past even a long long at the first screen', lines('99999999999999999999')],
  ];
  for (const [name, steps] of games) {
    test(name, { timeout: testMs }, async () => {
      const page = await open(server.home);
      try {
        assert.deepEqual(await playAgainstNative(page, steps, native), []);
      } finally {
        await page.close();
      }
    });
  }
});

describe(`the page in ${engine} cannot get stuck`, () => {
  // (Taps on two keys, in the same half second, are two moves.)
  for (const { name, sends, act } of [
    { name: 'the first screen before the game, and a tap then played once the game is here', sends: '2\n',
      act: (page) => page.click('#keys [data-line="2"]') },
    { name: 'taps on 1, 2 and 3, then a typed 2, before the game: four moves, in order', sends: '1\n2\n3\n2\n',
      async act(page) {
        for (const digit of '123') {
          await page.click(`#keys [data-line="${digit}"]`);
          await pause('doubleTap');
        }
        await page.click('#line');
        await page.type('2');
        await page.press('Enter');
      } },
  ]) {
    test(name, { timeout: testMs }, async () => {
      // The host holds the game back until the checks let it go.
      const game = readFileSync(join(site, files.packed.url));
      const plain = readFileSync(join(site, files.wasm.url));
      let letGo;
      const held = new Promise((resolve) => (letGo = resolve));
      server.answer((name) => name === files.packed.url || name === files.wasm.url, async (request, response) => {
        await held;
        const body = request.url.endsWith('.gz') ? game : plain;
        response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length }).end(body);
      });
      const page = await open(server.home);
      try {
        await page.waitFor(() => !document.querySelector('#keys [data-line="2"]').disabled && Boolean(window.oprychy), null, stepMs);
        assert.equal(await transcriptText(page), firstScreen, 'the first screen is not there before the game');
        await act(page);
        assert.equal(await transcriptText(page), `${firstScreen}${sends}`, 'the moves are not shown as sent');
        letGo();
        await page.waitFor(() => window.oprychy.run?.stdoutLength > 0, null, stepMs);
        await settled(page);
        const want = playNative(native, sends).stdout.toString('latin1');
        const shown = await transcriptText(page);
        assert.ok(shown.length > firstScreen.length + sends.length, 'the game did not answer the moves');
        assert.equal(shown, `${firstScreen}${sends}${want.slice(firstScreen.length)}`.slice(0, shown.length));
      } finally {
        letGo();
        server.answer(null);
        await page.close();
      }
    });
  }

  // The newest turn in view from its first line to the thugs' strengths,
  // while the game is on its way and once it is here, on a phone upright
  // and on its side.
  for (const viewport of [{ width: 320, height: 568 }, { width: 568, height: 320 }]) {
    test(`the newest turn in view while the game comes, at ${viewport.width}x${viewport.height}`, { timeout: testMs }, async (t) => {
      let letGo;
      const held = new Promise((resolve) => (letGo = resolve));
      server.answer((name) => name === files.packed.url || name === files.wasm.url, async (request, response) => {
        await held;
        const body = readFileSync(join(site, request.url.endsWith('.gz') ? files.packed.url : files.wasm.url));
        response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length }).end(body);
      });
      const page = await open(server.home, viewport);
      const look = () => page.evaluate(newestTurnLines);
      try {
        await page.waitFor(() => Boolean(window.oprychy), null, stepMs);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const seen = { loading: await look() };
        letGo();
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
        letGo();
        server.answer(null);
        await page.close();
      }
    });
  }

  // A minimum font size (Firefox's settings, 24 px) enlarges the text as
  // 150 % does, though not the rem: the newest turn still in view from
  // its first line to the thugs' strengths, on the screen, after each move,
  // as at 200 %, the moves made by the number keys.
  test('a minimum font size of 24 px at 360x640: the newest turn in view after each move', { timeout: testMs }, async (t) => {
    const page = await openWith({ 'font.minimum-size.x-western': 24 }, server.home, { width: 360, height: 640 });
    if (!page) {
      t.skip(`no preferences to start ${engine} with`);
      return;
    }
    try {
      await settled(page);
      assert.ok(await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('transcript')).lineHeight)) >= 30,
        'no minimum font size here');
      for (const digit of '1132') {
        await key(digit).do(page);
        await settled(page);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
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

  test('a link with a broken escape is said to be no run, and an ordinary game starts', { timeout: testMs }, async () => {
    const page = await open(`${server.home}#ruchy=12%3`);
    try {
      await settled(page);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'waiting');
      assert.match(await page.evaluate(() => document.getElementById('link-notice').textContent), /nie niesie poprawnych ruchów/);
      assert.equal(await transcriptText(page), firstScreen);
    } finally {
      await page.close();
    }
  });

  // (A slow phone reloaded twice: the page is back, the game it gives back
  // held by the host until the second reload.  A host that no browser
  // keeps a copy of, and no worker: the game comes from the host.)
  test('reloaded again while the game given back is on its way: it comes back whole', { timeout: testMs }, async () => {
    const host = await serve(site, { folder: '/gry/oprychy/', validators: false });
    const page = await open(host.home);
    let letGo;
    try {
      await settled(page);
      for (const digit of '12312') {
        await page.click(`#keys [data-line="${digit}"]`);
        await settled(page);
      }
      const before = await transcriptText(page);
      await page.evaluate(async () => {
        for (const worker of await navigator.serviceWorker.getRegistrations()) await worker.unregister();
        for (const name of await caches.keys()) await caches.delete(name);
      });
      const held = new Promise((resolve) => (letGo = resolve));
      host.answer((name) => name === files.packed.url || name === files.wasm.url, async (request, response) => {
        await held;
        response.socket.destroy();
      });
      // (Each reload a moment after the script that asks for it has
      // answered: a script that reloads at once has the page gone before its
      // answer, which WebKit's driver takes for a failure.  The page before
      // it is marked, so that a wait is for the page after it.)
      const reload = () => page.evaluate(() => {
        window.beforeReload = true;
        setTimeout(() => location.reload());
      });
      await reload();
      await page.waitFor(() => !window.beforeReload && document.getElementById('resume-notice') &&
        !document.getElementById('resume-notice').hidden, null, stepMs);
      assert.ok(host.fault.count >= 1, 'the game given back came from elsewhere than the host');
      host.answer(null);
      await reload();
      await page.waitFor(() => !window.beforeReload && document.getElementById('resume-notice') && document.body.dataset.state !== 'replaying' &&
        document.querySelectorAll('#transcript .turn').length >= 6, null, stepMs).catch(() => {});
      await settled(page);
      assert.equal(await transcriptText(page), before, 'the game did not come back whole');
    } finally {
      letGo?.();
      await page.close();
      await host.close();
    }
  });

  test("a game breaches nothing of the page's policy", { timeout: testMs }, async () => {
    const page = await open(server.home);
    try {
      await settled(page);
      await page.evaluate(() => {
        window.breaches = [];
        addEventListener('securitypolicyviolation', (event) => window.breaches.push(event.violatedDirective));
      });
      assert.deepEqual(await playAgainstNative(page, ['1', '2', '3', '1', '2', '3', '1'].map(key), native), []);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      assert.deepEqual(await page.evaluate(() => window.breaches), []);
    } finally {
      await page.close();
    }
  });
});

// A first visit: the page, then its worker keeping the site for play
// offline, from a host that sends Last-Modified (as Python's server and most
// hosts do), and in Firefox from one that sends no validators at all.  The
// game and the table of games are asked for once.  Firefox asks for every
// file once; WebKit's worker does not see what the page loaded with its own
// elements (the scripts, the style, the page itself), and fetches those
// again: that is said, not failed.
describe(`a first visit in ${engine}`, () => {
  for (const validators of engine === 'firefox' ? [true, false] : [true]) {
    test(`from a host ${validators ? 'with' : 'without'} validators: the game and its table once${engine === 'firefox' ? ', and every file once' : ''}`, { timeout: testMs }, async (t) => {
      const host = await serve(site, { folder: '/gry/oprychy/', validators });
      const page = await open(host.home);
      try {
        await settled(page);
        // Once the worker is in charge, it has kept every file (or it would
        // not be); and the page has asked for the table of games, which it
        // does after the first screen.  (A sync look at the page, asked again
        // and again, rather than one call that waits inside the page.)
        await page.waitFor(() => Boolean(navigator.serviceWorker?.controller), null, 30000);
        await waitUntil(() => host.asked()[files.analysis.url] >= 1, 30000, 'the page asking for the table of games');
        // (the page as './', the game played, no worker, no source map)
        const wanted = readdirSync(site).filter((name) => !name.endsWith('.map')).length - 2;
        const kept = await page.evaluate(() =>
          caches.keys().then((keys) => caches.open(keys[0])).then((cache) => cache.keys()).then((all) => all.length));
        assert.ok(kept >= wanted, `the worker keeps ${kept} files of ${wanted}`);
        const asked = host.asked();
        for (const name of [files.packed.url, files.analysis.url])
          assert.equal(asked[name], 1, `${name}: ${JSON.stringify(asked)}`);
        const twice = Object.keys(asked).filter((name) => asked[name] > 1);
        if (engine === 'firefox') assert.deepEqual(twice, [], JSON.stringify(asked));
        else t.diagnostic(`asked twice in WebKit: ${twice.map((name) => name || './').join(', ') || 'nothing'}`);
        assert.ok(Object.values(asked).every((count) => count <= 2), JSON.stringify(asked));
      } finally {
        await page.close();
        await host.close();
      }
    });
  }
});

// A browser that lets the page keep nothing (Firefox with its storage off,
// as about:config has it): the page says so in true words, not that there
// is no room.
describe(`storage refused in ${engine}`, () => {
  test('the best is this visit\'s, and a move brings the word that nothing is kept', { timeout: testMs }, async (t) => {
    const page = await openWith({ 'dom.storage.enabled': false }, server.home);
    if (!page) {
      t.skip(`no preferences to start ${engine} with`);
      return;
    }
    try {
      await settled(page);
      assert.equal(await page.evaluate(() => {
        try {
          localStorage.setItem('oprychy:próba', '1');
          return 'kept';
        } catch {
          return 'refused';
        }
      }), 'refused', 'the storage is not refused here');
      const score = await page.evaluate(() => document.getElementById('score').textContent);
      assert.ok(score.includes('tej wizyty'), score);
      await key('1').do(page);
      await settled(page);
      const said = await page.evaluate(() => {
        const unkept = document.getElementById('unkept');
        return unkept.hidden ? '(nothing said)' : unkept.textContent;
      });
      assert.ok(/nie pozwala/.test(said) && !/miejsca/.test(said), said);
    } finally {
      await page.close();
    }
  });
});

// Hosts that misbehave as real ones do (misbehaving.mjs, as in Chromium).
describe(`a host that misbehaves, in ${engine}`, () => {
  afterEach(() => server.answer(null));
  for (const { name, run } of hostCases(site, native)) test(name, { timeout: testMs }, () => run({ open, server }));
});

// The first answer from index.html alone (answer.mjs, as in Chromium).
describe(`the first answer from the game alone, in ${engine}`, () => {
  afterEach(() => server.answer(null));
  for (const { name, run } of answerCases(site, native)) test(name, { timeout: testMs }, () => run({ open, server }));
});

// After the fall, and a run's link: the hint's figures, a replay that the
// keys cannot join, and a share where the browser has neither Web Share nor
// a clipboard, in this engine's own ways of doing them.
describe(`hints, replays and shares in ${engine}`, () => {
  test('the hint shows the most fights still to be won after each key', { timeout: testMs }, async () => {
    const page = await open(server.home);
    try {
      await settled(page);
      await page.click('#hint');
      await page.waitFor(() => Array.isArray(window.oprychy.hints), null, 10000);
      assert.deepEqual(await page.evaluate(() => window.oprychy.hints), [11, 13, 7]);
      await key('2').do(page);
      await settled(page);
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#keys [data-line]')]
        .filter((key) => !['none', 'normal'].includes(getComputedStyle(key, '::after').content))
        .map((key) => key.dataset.hint)), ['12', '13', '11']);
    } finally {
      await page.close();
    }
  });

  test('a replay of a link: the keys inert while it plays, then the native game on its moves', { timeout: testMs }, async () => {
    const page = await open(`${server.home}#ruchy=1231231`);
    try {
      await settled(page);
      await page.click('#replay');
      assert.equal(await page.evaluate(() => document.querySelector('#keys [data-line="1"]').disabled), true);
      await page.click('#keys [data-line="3"]').catch(() => {}); // a disabled key: nothing, or refused
      await settled(page, ['over']);
      assert.equal(await page.evaluate(() => window.oprychy.run.stdoutLength),
        playNative(native, '1\n2\n3\n1\n2\n3\n1\n').stdout.length);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      assert.deepEqual(await page.evaluate(() => window.oprychy.analysis.reachable), [11, 9, 7, 6, 6, 6, 6]);
    } finally {
      await page.close();
    }
  });

  test('a skipped replay: a move after each turn, none after the fatal one, and no record', { timeout: testMs }, async () => {
    const link = '1'.repeat(14);
    const page = await open(`${server.home}#ruchy=${link}`);
    try {
      await settled(page);
      await page.click('#replay');
      await pause('watching');
      await page.click('#skip');
      await settled(page, ['over']);
      // The game reads a move at each turn it shows, the fatal one the last.
      const turns = playNative(native, `${[...link].join('\n')}\n`).stdout.toString('latin1').split('Twoje HP').length - 1;
      assert.equal(await page.evaluate(() => document.querySelectorAll('#transcript .echo').length), turns);
      assert.equal(await page.evaluate(() => document.getElementById('best').textContent), '0', 'the replay set the record');
    } finally {
      await page.close();
    }
  });

  test('the whole transcript copied is the console\'s text, with no word for a screen reader', { timeout: testMs }, async () => {
    const page = await open(server.home);
    try {
      await settled(page);
      await line('abc').do(page);
      await settled(page, ['over']);
      const game = playNative(native, 'abc\n');
      assert.equal(await page.evaluate(() => {
        getSelection().selectAllChildren(document.getElementById('transcript'));
        return String(getSelection());
      }), transcriptOf(game.stdout, [{ offset: game.stdout.length, echo: 'abc\n' }], game.stderr));
    } finally {
      await page.close();
    }
  });

  test('a reload mid-game brings the game back as it was', { timeout: testMs }, async () => {
    const page = await open(server.home);
    try {
      await settled(page);
      for (const digit of '123') {
        await key(digit).do(page);
        await settled(page);
      }
      const before = await transcriptText(page);
      // (The page before the reload is marked: it stands waiting too, until
      // the reload takes it away.)
      await page.evaluate(() => {
        window.beforeReload = true;
        setTimeout(() => location.reload());
      });
      await page.waitFor(() => !window.beforeReload && document.querySelectorAll('#transcript .turn').length >= 4 &&
        document.body.dataset.state === 'waiting', null, 30000);
      assert.equal(await transcriptText(page), before);
    } finally {
      await page.close();
    }
  });

  test('a share with neither Web Share nor a clipboard: the text and the link on the page, selected', { timeout: testMs }, async () => {
    const page = await open(server.home);
    try {
      assert.deepEqual(await playAgainstNative(page, ['1', '2', '3', '1', '2', '3', '3'].map(key), native), []);
      await page.waitFor(() => Boolean(window.oprychy.analysis), null, 10000);
      await page.evaluate(() => {
        Object.defineProperty(navigator, 'share', { value: undefined, configurable: true });
        Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
      });
      await page.click('#share');
      await page.waitFor(() => !document.getElementById('share-text').hidden, null, 5000);
      const shown = await page.evaluate(() => {
        const field = document.getElementById('share-text');
        return { text: field.value, selected: field.value.slice(field.selectionStart, field.selectionEnd) };
      });
      assert.ok(shown.text.endsWith('#ruchy=1231233'), shown.text);
      assert.equal(shown.selected, shown.text);
    } finally {
      await page.close();
    }
  });
});
