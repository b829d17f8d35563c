// One way to drive the page, whatever the engine: Chromium (headless, by
// playwright-core), Gecko (Firefox ESR, by puppeteer-core over WebDriver
// BiDi) and WebKit (the engine of Safari and of every browser on an
// iPhone: WebKitGTK's MiniBrowser, by selenium-webdriver through
// WebKitWebDriver, on Xvfb).  A test file is written once on this and run
// once for each engine:
//   node FILE.mjs chromium|firefox|webkit SITE NATIVE_GAME [OUT_DIR]
// and each test says the engines it runs in (`inEngines`); where an engine
// cannot do what a test needs, the test says so and is skipped there.  The
// run exits 77 (skipped) where the engine or its driver is not here.
//
// A page, in every engine: evaluate(fn, arg), waitFor(fn, arg, ms), type,
// press('Enter' or 'Control+d'), click(selector), tap(selector) (a touch
// where the engine has touch, else a click), goto(url), reload() (not
// waiting for the page's load), back(), newTab(url) (where the engine has
// tabs), close().
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { chromiumArgs, chromiumPath, findProgram, serve, waitUntil } from './harness.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];
export const [engine, site, native, outDir = process.cwd()] = process.argv.slice(2);

// (CI installs every engine and driver: there a missing one is a failure.)
const skip = (why) => {
  console.log(`${process.env.CI === 'true' ? 'FAILED' : 'skipped'}: ${why}`);
  process.exit(process.env.CI === 'true' ? 1 : 77);
};

// --- Deadlines.  Every call into a browser or its driver has one: a call
// that does not come back in time fails its test at once with the browser's
// or the driver's own last words, and so does a browser or a driver that
// dies.  No test waits on a hung browser until CTest gives up on it.
export const stepMs = 20000; // one call: a script, a key, a click
export const openMs = 60000; // a new page, its session and its first load
export const testMs = 180000; // one test, all its calls together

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
export const endGroups = () => {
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
export function within(ms, what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer from ${engine} in ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late, gone]).catch((error) => {
    throw new Error(`${error.message}${lastWords()}`);
  }).finally(() => clearTimeout(timer));
}
// A page whose every call has its deadline (waitFor: its own, and a step
// more); `native`, the engine's own page, for what only that engine does.
export const bounded = (page) => ({
  native: page.native,
  evaluate: (fn, arg) => within(stepMs, 'a script in the page', page.evaluate(fn, arg)),
  waitFor: (fn, arg, ms) => within(ms + stepMs, 'a wait in the page', page.waitFor(fn, arg, ms)),
  type: (text) => within(stepMs, `typing ${JSON.stringify(text)}`, page.type(text)),
  press: (keys) => within(stepMs, `pressing ${keys}`, page.press(keys)),
  click: (selector) => within(stepMs, `a click on ${selector}`, page.click(selector)),
  tap: (selector) => within(stepMs, `a tap on ${selector}`, page.tap(selector)),
  goto: (url) => within(openMs, `going to ${url}`, page.goto(url)),
  reload: () => within(openMs + stepMs, 'a reload', page.reload()),
  back: () => within(openMs, 'going back', page.back()),
  url: () => within(stepMs, 'the page\'s address', Promise.resolve(page.url())),
  newTab: async (url) => {
    if (!page.newTab) throw new Error(`no second tab in ${engine} here`);
    return bounded(await within(openMs, `a new tab at ${url}`, page.newTab(url)));
  },
  // (A page that will not close is no verdict of the test's: what it left
  // goes with the run's process groups.)
  close: () => within(stepMs, 'closing the page', page.close()).catch(() => {}),
});

// A reload, not waiting for the page's load (a game held by the host would
// hold it): the page before it is marked, so that the wait is for the page
// after it; and it comes a moment after the script that asks for it has
// answered (a script that reloads at once has the page gone before its
// answer, which WebKit's driver takes for a failure).
async function reloadIn(page) {
  await page.evaluate(() => {
    window.beforeReload = true;
    setTimeout(() => location.reload());
  });
  await waitUntil(() => page.evaluate(() => !window.beforeReload && document.readyState !== 'loading').then(Boolean, () => false),
    openMs, 'the page after its reload');
}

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
  const pageIn = async (browser, url, { viewport, init } = {}, closed = () => {}) => {
    const context = await browser.createBrowserContext();
    const made = async (to) => {
      const page = await context.newPage();
      page.setDefaultTimeout(stepMs);
      page.setDefaultNavigationTimeout(openMs);
      if (viewport) await page.setViewport(viewport);
      if (init) await page.evaluateOnNewDocument(init);
      if (to) await page.goto(to);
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
        tap: (selector) => page.click(selector),
        goto: (to) => page.goto(to).then(() => {}),
        reload: () => reloadIn(page),
        // (puppeteer's goBack waits, over BiDi, for a load that it is not
        // told of when the page before is about:blank: Back is the page's.)
        back: () => page.evaluate(() => void setTimeout(() => history.back())),
        url: () => page.url(),
        newTab: (to) => made(to),
        close: () => context.close().finally(closed),
      };
    };
    return made(url);
  };
  const main = await launch();
  return {
    open: (url, options = {}) => (options.storage === 'blocked'
      ? openWith({ 'dom.storage.enabled': false }, url, options)
      : pageIn(main.browser, url, options)),
    openWith,
    close: () => main.close(),
  };
  // A page in a Firefox started with these preferences (about:config).
  async function openWith(prefs, url, options) {
    const other = await launch(prefs);
    try {
      return await pageIn(other.browser, url, options, () => other.close());
    } catch (error) {
      await other.close();
      throw error;
    }
  }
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
    async open(url, { viewport } = {}) {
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
      const page = {
        evaluate,
        waitFor: (fn, arg, ms) => driver.wait(async () => Boolean(await evaluate(fn, arg)), ms),
        type: async (text) => (await driver.switchTo().activeElement()).sendKeys(text),
        async press(name) {
          if (name === 'Control+d') await driver.actions().keyDown(Key.CONTROL).sendKeys('d').keyUp(Key.CONTROL).perform();
          else await (await driver.switchTo().activeElement()).sendKeys(keys[name]);
        },
        click: async (selector) => (await driver.findElement(By.css(selector))).click(),
        tap: (selector) => page.click(selector),
        goto: (to) => driver.get(to),
        reload: () => reloadIn(page),
        back: () => driver.navigate().back(),
        url: () => driver.getCurrentUrl(),
        close: () => driver.quit(),
      };
      return page;
    },
    async close() {
      stopped(service);
      if (xvfb) stopped(xvfb);
    },
  };
}



async function chromium() {
  const executablePath = chromiumPath();
  if (!executablePath) skip('no Chromium here (apt-get install chromium)');
  let playwright;
  try {
    playwright = await import('playwright-core');
  } catch {
    skip('no playwright-core here (npm ci)');
  }
  const launched = { executablePath, args: chromiumArgs, timeout: openMs };
  const browser = await playwright.chromium.launch(launched);
  const pageIn = async (context, url, { init, loaded = true }, closed) => {
    const made = async (to, first) => {
      const page = (first && context.pages()[0]) || (await context.newPage());
      page.setDefaultTimeout(stepMs);
      page.setDefaultNavigationTimeout(openMs);
      if (init) await page.addInitScript(init);
      if (to) await page.goto(to, { waitUntil: loaded ? 'load' : 'commit' });
      return {
        native: page,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        waitFor: (fn, arg, ms) => page.waitForFunction(fn, arg, { timeout: ms }),
        type: (text) => page.keyboard.type(text),
        press: (keys) => page.keyboard.press(keys),
        click: (selector) => page.locator(selector).click(),
        tap: (selector) => page.locator(selector).tap(),
        goto: (to) => page.goto(to).then(() => {}),
        reload: () => reloadIn(page),
        back: () => page.goBack().then(() => {}),
        url: () => page.url(),
        newTab: (to) => made(to, false),
        close: () => context.close().finally(closed),
      };
    };
    return made(url, true);
  };
  return {
    // (A phone: touch, and a small screen.  Storage blocked: every site's
    // cookies blocked in a profile of its own, as Chromium's settings have
    // it, so that both stores throw at a touch.)
    async open(url, { viewport = { width: 900, height: 700 }, touch = false, init, storage, loaded } = {}) {
      const screen = { viewport, hasTouch: touch, isMobile: touch };
      if (storage !== 'blocked') return pageIn(await browser.newContext(screen), url, { init, loaded }, () => {});
      const profile = mkdtempSync(join(tmpdir(), 'oprychy-profile-'));
      mkdirSync(join(profile, 'Default'));
      writeFileSync(join(profile, 'Default', 'Preferences'),
        JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
      const context = await playwright.chromium.launchPersistentContext(profile, { ...launched, ...screen });
      return pageIn(context, url, { init, loaded }, () => rmSync(profile, { recursive: true, force: true }));
    },
    close: () => browser.close(),
  };
}

// What each engine can do besides the common calls: a script run before
// the page's own (init), a browser whose storage is blocked, a second tab
// of the same browser, touch.
export const can = {
  chromium: { init: true, blockedStorage: true, tabs: true, touch: true },
  firefox: { init: true, blockedStorage: true, tabs: true, touch: false },
  webkit: { init: false, blockedStorage: false, tabs: false, touch: false },
}[engine];

const engines = { chromium, firefox, webkit };
if (!(engine in engines)) {
  console.error(`no engine ${engine}: ${engineNames.join(', ')}`);
  process.exit(2);
}
if (!site || !existsSync(join(site, 'index.html'))) {
  console.error(`no site in ${site}`);
  process.exit(1);
}

// The engine of this run, started once for all its tests, and the site
// served in a folder deep below the root of a plain static server (no
// request may leave that folder).
let browser;
export const session = { server: null };
before(async () => {
  browser = await within(openMs, `starting ${engine}`, engines[engine]());
  session.server = await serve(site, { folder: '/gry/tekstowe/oprychy/' });
}, { timeout: openMs + stepMs });
after(async () => {
  await browser?.close();
  await session.server?.close();
  assert.deepEqual([...new Set(session.server?.strangers ?? [])], [], 'requests left the site\'s folder or found nothing');
  // Nothing of the run should be left to keep it from ending; if something
  // is, that is said, and the run fails rather than wait for nobody.
  setTimeout(() => {
    console.log(`# the run is over, but something of it is still open: ${process.getActiveResourcesInfo().join(', ')}`);
    endGroups();
    process.exit(1);
  }, 30000).unref();
}, { timeout: openMs });

// A page of its own at `url` (its own storage, caches and worker), every
// call of it with a deadline.  Options: viewport ({ width, height }),
// touch, init (a function run in the page before its own scripts),
// storage: 'blocked', loaded: false (in Chromium, the page given once its
// document has come, not once it has all loaded).
export const open = async (url = session.server.home, options = {}) =>
  bounded(await within(openMs, `opening ${url}`, browser.open(url, options)));
// (Firefox only: a browser of its own started with these preferences.)
export const openWith = async (prefs, url, options = {}) => (browser.openWith
  ? bounded(await within(openMs, `opening ${url} with ${JSON.stringify(prefs)}`, browser.openWith(prefs, url, options)))
  : null);

// A test in the engines it names ({ engines: [...], why }: why the others
// cannot run it); elsewhere it is skipped, and says why.
export function inEngines({ engines: names = engineNames, why = '' } = {}, name, fn) {
  if (names.includes(engine)) test(name, { timeout: testMs }, fn);
  else test(name, { skip: `not in ${engine}: ${why}` }, () => {});
}
