// The browser build, played in headless Chromium as a player plays it: keys
// typed into the page, the touch buttons pressed.  Every game is checked
// against the native build of the same tree, run on the bytes that the
// player's keys sent: the same standard output byte for byte, the same
// standard error, the same exit status, and a screen that shows exactly
// that output with the typed lines echoed where the player typed them.
//
//   node play.mjs SITE NATIVE_GAME OUT_DIR
//
// SITE is served by a plain static server on 127.0.0.1; no request may
// leave it.  Screenshots go to OUT_DIR.  Exit 77 (skipped) without a
// Chromium or playwright-core.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

const [site, native, outDir] = process.argv.slice(2);
const skip = (why) => {
  console.log(`skipped: ${why}`);
  process.exit(77);
};

const chromiumPath =
  process.env.OPRYCHY_CHROMIUM ||
  ['chromium', 'chromium-browser', 'google-chrome']
    .map((name) => spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim())
    .find(Boolean);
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

// Each step says what it sends; the terminal echoes just that.
const line = (text) => ({
  sends: text + '\n',
  async do(page) {
    await page.keyboard.type(text);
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
const edited = (first, back, then) => {
  const kept = first.slice(0, first.length - back) + then;
  return {
    sends: kept + '\n',
    async do(page) {
      await page.keyboard.type(first);
      for (let i = 0; i < back; ++i) await page.keyboard.press('Backspace');
      await page.keyboard.type(then);
      await page.keyboard.press('Enter');
    },
  };
};
const tap = (label, sends) => ({
  sends,
  async do(page) {
    await page.getByRole('button', { name: label, exact: true }).click();
  },
});
const lines = (...texts) => texts.map(line);

// --- The games: worked games typed line by line, and the hard cases.

const longest = ['2', '2', '1', '1', '3', '1', '1', '1', '1', '3', '3', '3', '2'];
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
];

// --- The page, the server and the browser.

const server = spawn(process.env.OPRYCHY_PYTHON || 'python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], {
  cwd: site,
  stdio: ['ignore', 'pipe', 'ignore'],
});
const origin = await new Promise((resolve, reject) => {
  let said = '';
  server.stdout.on('data', (chunk) => {
    said += chunk;
    const port = /port (\d+)/.exec(said);
    if (port) resolve(`http://127.0.0.1:${port[1]}`);
  });
  server.on('exit', () => reject(new Error('the static server did not start')));
});

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});

let failures = 0;
const fail = (what) => {
  ++failures;
  console.log(`FAIL ${what}`);
};

const strangers = [];
async function openPage(viewport = { width: 900, height: 700 }, touch = false) {
  const context = await browser.newContext({ viewport, hasTouch: touch, isMobile: touch });
  const page = await context.newPage();
  page.on('request', (request) => {
    if (!request.url().startsWith(origin + '/')) strangers.push(request.url());
  });
  page.on('pageerror', (error) => fail(`the page threw: ${error.message}`));
  return page;
}

const state = (page) => page.evaluate(() => document.body.dataset.state);
// Until the game waits for the player, or is over.
const settled = (page) =>
  page.waitForFunction(() => ['waiting', 'over'].includes(document.body.dataset.state), null, {
    timeout: 10000,
  });

function playNative(input) {
  const r = spawnSync(native, [], { input: Buffer.from(input, 'utf8'), timeout: 20000 });
  return { stdout: r.stdout, stderr: r.stderr, code: r.status };
}

// The screen a terminal shows: the output with each typed line echoed at the
// point where it was typed, standard error after it (the game speaks there
// only at its end), trailing blanks not counted.
function screenOf(stdout, echoes, stderr) {
  let text = '';
  let at = 0;
  for (const { offset, echo } of echoes) {
    text += stdout.subarray(at, offset).toString('latin1') + echo;
    at = offset;
  }
  text += stdout.subarray(at).toString('latin1') + stderr.toString('latin1');
  return tidy(text);
}
const tidy = (text) =>
  text
    .split('\n')
    .map((l) => l.replace(/ +$/, ''))
    .join('\n')
    .replace(/\n*$/, '\n');

// Plays the steps on a page that is showing a new game, then checks it.
async function play(page, game) {
  const echoes = [];
  let input = '';
  await settled(page);
  for (const step of game.steps) {
    if ((await state(page)) === 'over') break;
    const offset = await page.evaluate(() => oprychy.stdout.length);
    await step.do(page);
    echoes.push({ offset, echo: step.sends });
    input += step.sends;
    await settled(page);
  }
  await page.waitForFunction(() => document.body.dataset.state === 'over', null, { timeout: 10000 });
  const got = await page.evaluate(() => ({
    stdout: oprychy.stdout,
    stderr: oprychy.stderr,
    code: oprychy.exitCode,
    screen: oprychy.shown(),
  }));
  const want = playNative(input);
  const stdout = Buffer.from(got.stdout);
  const stderr = Buffer.from(got.stderr);
  const problems = [];
  if (!stdout.equals(want.stdout))
    problems.push(`standard output differs from the native game's on ${JSON.stringify(input)}:\n` +
                  `page:   ${JSON.stringify(stdout.toString('latin1').slice(-300))}\n` +
                  `native: ${JSON.stringify(want.stdout.toString('latin1').slice(-300))}`);
  if (!stderr.equals(want.stderr))
    problems.push(`standard error: page ${JSON.stringify(stderr.toString())}, native ${JSON.stringify(want.stderr.toString())}`);
  if (got.code !== want.code) problems.push(`exit status: page ${got.code}, native ${want.code}`);
  const screen = screenOf(want.stdout, echoes, want.stderr);
  if (tidy(got.screen) !== screen)
    problems.push(`the screen differs:\n--- shown\n${tidy(got.screen)}--- expected\n${screen}---`);
  const status = await page.locator('#status').textContent();
  if (!/Koniec gry/.test(status)) problems.push(`the page does not say that the game is over: ${status}`);
  if (!(await page.locator('#new-game').isVisible())) problems.push('no new-game button at the end');
  if (problems.length) fail(`${game.name}:\n  ${problems.join('\n  ')}`);
  else console.log(`ok   ${game.name}`);
}

// Each game on a page of its own, opened afresh.
let firstScreenMs = [];
for (const game of games) {
  const page = await openPage();
  const opened = Date.now();
  await page.goto(origin + '/');
  await settled(page);
  firstScreenMs.push(Date.now() - opened);
  await play(page, game);
  await page.context().close();
}

// The first screen: there before anything is typed, the keys going to the
// terminal at once, and what the page weighs as loaded.  Then screenshots of
// a game in progress and of its end, for a person to look at.
{
  const page = await openPage();
  const bodies = [];
  page.on('response', (response) => bodies.push(response.body().then((b) => b.length, () => 0)));
  await page.goto(origin + '/');
  await settled(page);
  const shown = tidy(await page.evaluate(() => oprychy.shown()));
  const want = tidy(playNative('').stdout.toString('latin1'));
  if (shown !== want) fail(`first screen:\n${shown}--- expected\n${want}`);
  else console.log('ok   first screen before any key');
  if ((await state(page)) !== 'waiting') fail('the first screen does not wait for the player');
  const focused = await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea'));
  if (!focused) fail('the terminal does not have the keys when the page opens');
  const live = await page.locator('[aria-live]').count();
  if (live < 1) fail('nothing on the page is announced to a screen reader');

  const bytes = (await Promise.all(bodies)).reduce((sum, n) => sum + n, 0);
  const limit = 1 << 20;
  console.log(`page: ${bytes} bytes as loaded (budget ${limit}); first screen after ` +
              `${Math.min(...firstScreenMs)} to ${Math.max(...firstScreenMs)} ms (budget 1000 ms)`);
  if (bytes > limit) fail(`the page is ${bytes} bytes, over its budget of ${limit}`);

  for (const step of lines('1', '1')) {
    await step.do(page);
    await settled(page);
  }
  await page.screenshot({ path: join(outDir, 'web-in-progress.png') });
  await ctrlD.do(page);
  await page.waitForFunction(() => document.body.dataset.state === 'over');
  await page.screenshot({ path: join(outDir, 'web-end.png') });
  await page.context().close();
}

// A phone: touch buttons only, a narrow screen where lines wrap.  Then the
// new-game button starts a fresh run, played with the keys.
{
  const page = await openPage({ width: 360, height: 640 }, true);
  await page.goto(origin + '/');
  const inputmode = await page.locator('.xterm-helper-textarea').getAttribute('inputmode');
  if (inputmode !== 'numeric') fail(`the phone keyboard is not for numbers: inputmode ${inputmode}`);
  await play(page, {
    name: 'touch buttons on a phone, lines wrapped',
    steps: [tap('Walcz z pierwszym', '1\n'), tap('Walcz z pierwszym', '1\n'), tap('Walcz z drugim', '2\n'),
            tap('Koniec wejscia', '')],
  });
  await page.screenshot({ path: join(outDir, 'web-phone-end.png') });

  // Once loaded, the page needs no network for another game.
  await page.context().setOffline(true);
  await page.getByRole('button', { name: 'Nowa gra' }).click();
  await settled(page);
  await play(page, { name: 'new game after the end, offline', steps: lines('1', '2', '3', '1', '2', '3', '1') });
  await page.context().close();
}

if (strangers.length) fail(`requests left the site: ${[...new Set(strangers)].join(', ')}`);

await browser.close();
server.kill();
console.log(failures ? `${failures} failed` : 'the page plays every game as the console does');
process.exit(failures ? 1 : 0);
