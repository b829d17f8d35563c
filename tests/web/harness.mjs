// What the tests of the page and its benchmark share: a plain static server
// for the site, the native game to check the page's game against, the
// digest that the page keeps of standard output, the site's files by their
// plain names, and the browsers found here.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { say } from '../../web/words.js';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.wasm': 'application/wasm',
  '.gz': 'application/gzip',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// A plain static server on 127.0.0.1, with the site in `folder`, as a host
// may put it; what lies outside that folder, or is no file, is a 404 and a
// stranger.  `validators` (on unless told): Last-Modified, and 304 to
// If-Modified-Since, as Python's server does; off, a host that sends no
// validators at all, whose answers a browser cannot revalidate.  It counts
// what it sends, every response of every client, the service worker's
// included, and keeps a log of the paths asked for.  `answer(test, reply)`
// puts a fault in: a request whose file name passes `test` gets what
// `reply(request, response, count)` writes instead (count: how many times
// that file was asked for, this one included), until `answer(null)`.
// `compress`: text files gzipped to whoever accepts it, as most hosts do.
// Like most hosts it sends the rest of a file from a place (Range: bytes=N-,
// with If-Range its Last-Modified), with 206.
// `sites`: another site in a folder below this one's, as { 'stara/': ROOT }.
const compressible = new Set(['.html', '.js', '.css', '.txt', '.svg', '.webmanifest']);
export async function serve(root, { folder = '/', validators = true, compress = false } = {}) {
  const server = {
    root,
    sites: {},
    sent: { bytes: 0, responses: 0 },
    log: [],
    ranges: [], // 'name bytes=N-' for each request of the rest of a file
    strangers: [],
    fault: null,
    answer(test, reply) {
      this.fault = test ? { test, reply, count: 0 } : null;
    },
    // How many times each file of the site was asked for since the last
    // reset: by its name in the site folder ('' for the page itself).
    asked() {
      const counts = {};
      for (const path of this.log) counts[path] = (counts[path] ?? 0) + 1;
      return counts;
    },
    reset() {
      this.sent = { bytes: 0, responses: 0 };
      this.log = [];
      this.ranges = [];
    },
  };
  const http = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const name = path.startsWith(folder) ? normalize(path.slice(folder.length) || '.') : null;
    ++server.sent.responses;
    if (name !== null && !name.startsWith('..')) {
      server.log.push(name === '.' ? '' : name);
      if (request.headers.range) server.ranges.push(`${name} ${request.headers.range}`);
    }
    const below = name === null ? undefined : Object.keys(server.sites).find((sub) => `${name}/`.startsWith(sub));
    const [root, inRoot] = below ? [server.sites[below], name.slice(below.length) || '.'] : [server.root, name];
    const file = name !== null && !name.startsWith('..') ? join(root, inRoot === '.' || inRoot === '' ? 'index.html' : inRoot) : null;
    const fault = server.fault;
    if (fault && name !== null && fault.test(name === '.' ? '' : name)) {
      fault.reply(request, response, ++fault.count);
      return;
    }
    if (!file || !existsSync(file) || !statSync(file).isFile()) {
      server.strangers.push(path);
      response.writeHead(404).end();
      return;
    }
    const modified = statSync(file).mtime.toUTCString();
    if (validators && request.headers['if-modified-since'] === modified) {
      response.writeHead(304, { 'Last-Modified': modified }).end();
      return;
    }
    const gzipped = compress && compressible.has(extname(file)) && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
    let body = gzipped ? gzipSync(readFileSync(file)) : readFileSync(file);
    const whole = body.length;
    const from = !gzipped && /^bytes=(\d+)-$/.exec(request.headers.range ?? '');
    const ranged = from && Number(from[1]) < whole && (!request.headers['if-range'] || request.headers['if-range'] === modified);
    if (ranged) body = body.subarray(Number(from[1]));
    server.sent.bytes += body.length;
    response.writeHead(ranged ? 206 : 200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      ...(ranged ? { 'Content-Range': `bytes ${from[1]}-${whole - 1}/${whole}` } : {}),
      ...(gzipped ? { 'Content-Encoding': 'gzip', Vary: 'Accept-Encoding' } : {}),
      ...(validators ? { 'Last-Modified': modified } : {}),
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  await new Promise((resolve) => http.listen(0, '127.0.0.1', resolve));
  server.origin = `http://127.0.0.1:${http.address().port}`;
  server.home = server.origin + folder;
  // (Closed at once, with whatever a browser still holds open.)
  server.close = () => new Promise((resolve) => {
    http.close(resolve);
    http.closeAllConnections();
  });
  return server;
}

// The site's files by their plain names (the page's list in index.html):
// `siteFiles(site).packed.url` is the gzipped game's name on the site.
export function siteFiles(site) {
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  const list = html.match(/<script type="application\/json" id="files">([^<]*)<\/script>/);
  return list ? JSON.parse(list[1]) : null;
}

// The native game on the bytes that the player sent.
export function playNative(native, input) {
  const r = spawnSync(native, [], { input: Buffer.from(input, 'utf8'), timeout: 20000, maxBuffer: 1 << 26 });
  return { stdout: r.stdout, stderr: r.stderr, code: r.status };
}

// What the page keeps of standard output instead of its bytes: two 32-bit
// FNV-1a digests of them (offsets apart), as hex.
export function digestOf(bytes) {
  let a = 0x811c9dc5;
  let b = 0x050c5d1f;
  for (const byte of bytes) {
    a = Math.imul(a ^ byte, 0x01000193) >>> 0;
    b = Math.imul(b ^ byte, 0x01000193) >>> 0;
  }
  return a.toString(16).padStart(8, '0') + b.toString(16).padStart(8, '0');
}

// The transcript a console shows: the output with each sent line echoed at
// the point where it was sent, standard error after it (the game speaks
// there only at its end).
export function transcriptOf(stdout, echoes, stderr) {
  let text = '';
  let at = 0;
  for (const { offset, echo } of echoes) {
    text += stdout.subarray(at, offset).toString('latin1') + echo;
    at = offset;
  }
  return text + stdout.subarray(at).toString('latin1') + stderr.toString('latin1');
}

// Until `condition()` (which may be async) is true, looked at every 50 ms;
// past `ms` a failure that says what did not come.
// In a page (its evaluate): where the newest turn's first line and the
// thugs' strengths stand in the transcript's view, in px from its top, the
// view's height, and the window's size.
export function newestTurnLines() {
  const transcript = document.getElementById('transcript');
  const marks = transcript.getElementsByClassName('turn');
  const text = marks[marks.length - 1].nextSibling;
  const range = document.createRange();
  range.setStart(text, 0);
  range.setEnd(text, text.data.indexOf('\n', text.data.indexOf('\n') + 1));
  const lines = [...range.getClientRects()];
  const view = transcript.getBoundingClientRect();
  return { top: Math.round(lines[0].top - view.top), bottom: Math.round(lines.at(-1).bottom - view.top), height: transcript.clientHeight,
    size: `${innerWidth}x${innerHeight}` };
}

export async function waitUntil(condition, ms, what = 'a condition') {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`${what}: not so after ${ms / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return true;
}

// Until the page's service worker is active, for two minutes at most: it
// keeps the whole site first, which two busy cores, with Debian roots being
// unpacked beside the tests, take their time over.
export const workerReady = (page) =>
  page.evaluate(() =>
    Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(r, 120000, false))]));

// A player's pause: the time a player takes between two things he does,
// never a wait for the page to do something.  Each stands beyond a time of
// the page's own (web/controls.js): a second tap past the double tap's
// 500 ms, a tap after the end past its quiet second.
export const pauses = {
  doubleTap: 150, // the two taps of one double tap
  secondTap: 600, // the tap that confirms, after the one that asked
  afterTheEnd: 1100, // "Nowa gra" once the end has stood a moment
  watching: 700, // a replay watched a while before "Pomiń"
  apart: 120, // taps made one after another, a little apart
  // (and a moment in which a fault, if there were one, would show)
  moment: 300,
};
export const pause = (name) => new Promise((resolve) => setTimeout(resolve, pauses[name]));

// The first of these programs on PATH, or null.
export function findProgram(...names) {
  for (const name of names) {
    const found = spawnSync('sh', ['-c', `command -v "$1"`, 'sh', name], { encoding: 'utf8' }).stdout.trim();
    if (found) return found;
  }
  return null;
}

// Chromium as the tests and the benchmark start it: these flags keep it
// from calling out to the network, which is closed here.
export const chromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                             '--disable-component-update', '--disable-sync'];
export const chromiumPath = () => process.env.OPRYCHY_CHROMIUM || findProgram('chromium', 'chromium-browser', 'google-chrome');

// --- A game played on the page, whatever the browser, and checked against
// the native game.  `page` is what the checks drive: evaluate(fn, arg) runs
// fn(arg) in the page and gives its value, waitFor(fn, arg, ms) waits until
// it is true, type(text), press('Enter' or 'Control+d') and click(selector)
// act as a player does.

// Each step says what it sends to the game's standard input.
export const line = (text) => ({
  sends: text + '\n',
  async do(page) {
    await page.type(text);
    await page.press('Enter');
  },
});
export const lines = (...texts) => texts.map(line);
export const key = (digit) => ({
  sends: digit + '\n',
  do: (page) => page.click(`#keys [data-line="${digit}"]`),
});
export const ctrlD = { sends: '', do: (page) => page.press('Control+d') };

// The worked games: the longest there is (13 fights won, any 14th fatal), as the fuzzer's seed of it, without the 14th.
export const longest = readFileSync(new URL('../../fuzz/seeds/longest', import.meta.url), 'utf8').split(/\s+/).filter(Boolean).slice(0, -1);

// (A deadline for a busy machine: the wait ends as soon as the state is there.)
export const settled = (page, states = ['waiting', 'over'], ms = 30000) =>
  page.waitFor((states) => states.includes(document.body.dataset.state), states, ms);

// The transcript as the player reads it: the game's text and the echoed
// lines, without the page's word on what it cut.
export const transcriptText = (page) =>
  page.evaluate(() => {
    const copy = document.getElementById('transcript').cloneNode(true);
    for (const hidden of copy.querySelectorAll('.cut')) hidden.remove();
    return copy.textContent;
  });

// Plays the steps to the end of the game: each given `actor` (the page
// itself unless told), each sent line noted where standard output stood.
// Gives the bytes sent and the echoes, as transcriptOf takes them.
export async function playSteps(page, steps, actor = page) {
  const echoes = [];
  let input = '';
  await settled(page);
  for (const step of steps) {
    if ((await page.evaluate(() => document.body.dataset.state)) === 'over') break;
    const offset = await page.evaluate(() => window.oprychy.run.stdoutLength);
    await step.do(actor);
    echoes.push({ offset, echo: step.sends });
    input += step.sends;
    await settled(page);
  }
  await settled(page, ['over']);
  return { input, echoes };
}

// Where two texts first part: its line and column, and a little of each
// text about it (the shown first, then the expected).
export function firstDifference(shown, expected) {
  let at = 0;
  while (at < shown.length && shown[at] === expected[at]) ++at;
  const line = shown.slice(0, at).split('\n').length;
  const column = at - shown.lastIndexOf('\n', at - 1);
  const about = (text) => JSON.stringify(text.slice(Math.max(0, at - 60), at + 60));
  return `at line ${line}, column ${column} (character ${at}):\n  shown    ${about(shown)}\n  expected ${about(expected)}`;
}

// Plays the steps on a page that shows a new game, to its end, and says what
// differs from the native game on the same bytes.
export async function playAgainstNative(page, steps, native) {
  const { input, echoes } = await playSteps(page, steps);
  return (await againstNative(page, input, echoes, native)).problems;
}

// What differs between the game a page played on `input` and the native
// game on the same bytes: standard output (its length and digest), standard
// error, the exit status and the transcript (the newest part of it, where
// the page cut a flood); with the native exit status and what the page cut.
export async function againstNative(page, input, echoes, native) {
  const got = await page.evaluate(() => ({
    length: window.oprychy.run.stdoutLength,
    digest: window.oprychy.run.stdoutDigest(),
    stderr: window.oprychy.run.stderr,
    code: window.oprychy.run.exitCode,
    cut: window.oprychy.transcript.cutChars,
  }));
  const want = playNative(native, input);
  const problems = [];
  if (got.length !== want.stdout.length || got.digest !== digestOf(want.stdout))
    problems.push(`standard output differs from the native game's on ${JSON.stringify(input.slice(0, 200))}: ` +
                  `page ${got.length} bytes ${got.digest}, native ${want.stdout.length} bytes ${digestOf(want.stdout)}`);
  if (got.stderr !== want.stderr.toString())
    problems.push(`standard error: page ${JSON.stringify(got.stderr)}, native ${JSON.stringify(want.stderr.toString())}`);
  if (got.code !== want.code) problems.push(`exit status: page ${got.code}, native ${want.code}`);
  const shown = await transcriptText(page);
  const expected = transcriptOf(want.stdout, echoes, want.stderr).slice(got.cut ?? 0);
  if (shown !== expected) problems.push(`the transcript differs ${firstDifference(shown, expected)}`);
  return { problems, code: want.code, cut: got.cut };
}

// Plays the steps as playAgainstNative does (each given `actor`, where a
// step needs more than the page, as a tap does in Chromium), and says also
// what differs from a page that keeps its word: a cut transcript with a word
// of the cut, and the end in words with its exit status and a new game
// offered.
export async function played(page, steps, native, actor = page) {
  const { input, echoes } = await playSteps(page, steps, actor);
  const found = await againstNative(page, input, echoes, native);
  const problems = found.problems;
  const notice = await page.evaluate(() => document.querySelector('#transcript .cut')?.textContent ?? '');
  if (found.cut > 0 && !/ostatnie [\d\s]+ znaków/.test(notice))
    problems.push(`the transcript was cut without a word of how much it keeps: ${JSON.stringify(notice)}`);
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  const [wins, best] = await page.evaluate(() => ['wins', 'best'].map((id) => Number(document.getElementById(id).textContent)));
  const end = say.over(found.code, wins, best);
  if (!status.includes(end))
    problems.push(`the page does not say in words how the game ended, with its exit status:\n  shown ${JSON.stringify(status)}\n  wanted ${JSON.stringify(end)}`);
  if (!(await page.evaluate(() => document.getElementById('new-game')?.getClientRects().length > 0)))
    problems.push('no new-game button at the end');
  return problems;
}

// (Playwright) The control that the player knows by these words (the page's own, from
// words.js), once it can be seen; one that is simply not there is said in a
// moment, with the words of the controls that are, not after an action's
// whole timeout.
export async function control(page, role, name, ms = 5000) {
  const found = page.getByRole(role, { name, exact: true });
  if (await found.waitFor({ state: 'visible', timeout: ms }).then(() => true, () => false)) return found;
  const there = await page.locator('button, input, [role]').evaluateAll((all) => all.filter((one) => one.checkVisibility())
    .map((one) => one.getAttribute('aria-label') || one.textContent.trim() || `#${one.id}`));
  throw new Error(`no ${role} ${JSON.stringify(name)} on the page; there: ${there.map((one) => JSON.stringify(one)).join(', ')}`);
}

// A Playwright page as the checks drive it.
export const driven = (page) => ({
  evaluate: (fn, arg) => page.evaluate(fn, arg),
  waitFor: (fn, arg, ms) => page.waitForFunction(fn, arg, { timeout: ms }),
  type: (text) => page.keyboard.type(text),
  press: (keys) => page.keyboard.press(keys),
  click: (selector) => page.locator(selector).click(),
});

// Another build of the site (its title begins with `title`), made from the
// same files as the build makes one, in a folder of its own.
export function rebuilt(site, title) {
  const build = mkdtempSync(join(tmpdir(), 'oprychy-site-'));
  cpSync(join(site, '..', 'stage'), join(build, 'stage'), { recursive: true });
  const index = join(build, 'stage', 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<title>', `<title>${title}`));
  const stamp = fileURLToPath(new URL('../../web/stamp.mjs', import.meta.url));
  const made = spawnSync(process.execPath, [stamp, join(build, 'stage'), join(build, 'site')], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  return { root: join(build, 'site'), remove: () => rmSync(build, { recursive: true, force: true }) };
}
