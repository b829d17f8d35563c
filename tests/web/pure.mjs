// The page's pure modules on plain node:test, with no browser: the reader
// of the game's turns (against the native game's own output, cut into
// pieces at every place), the words, a link's moves, the analysis, the
// page's stand, and the one way the site's files are fetched (against a
// host played here, on a clock of its own).
//   node pure.mjs NATIVE_GAME
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { after, analyse, hints, positions } from '../../web/analysis.js';
import { linkedRun } from '../../web/replay.js';
import { PageState } from '../../web/state.js';
import { TurnReader } from '../../web/turns.js';
import { fights } from '../../web/words.js';

const [native] = process.argv.slice(2);
const playNative = (input) => spawnSync(native, [], { input }).stdout.toString('latin1');

describe('the reader of turns, on the native game\'s output in pieces', () => {
  // Each game: its input, and the thugs fought and survived first, as the
  // player chose them; the turns are the status lines in the output.
  for (const { input, moves } of [
    { input: '1\n2\n3\n1\n2\n3\n1\n', moves: '123123' },
    { input: '9\n2\nx\n', moves: '2' },
    { input: '3\n3\n3\n3\n3\n', moves: '3333' },
  ]) {
    const output = playNative(input);
    const turns = output.split('Twoje HP').length - 1;
    test(`${JSON.stringify(input)}: ${turns} turns, moves from ${moves}, wherever the output is cut`, () => {
      for (const size of [1, 2, 7, 64, output.length]) {
        const reader = new TurnReader();
        const starts = [];
        for (let at = 0; at < output.length; at += size) starts.push(...reader.read(output.slice(at, at + size), at));
        assert.equal(reader.turns, turns, `pieces of ${size}`);
        assert.equal(reader.moves.slice(0, moves.length), moves, `pieces of ${size}`);
        assert.equal(reader.moves.length, turns - 1, `pieces of ${size}: a move for each turn after the first`);
        assert.deepEqual(starts.map((at) => output.startsWith('Twoje HP', at)), Array(turns).fill(true), `pieces of ${size}`);
      }
    });
  }
  test('the rebuke is seen, and forgotten at the next turn', () => {
    const reader = new TurnReader();
    reader.read(playNative('7\n'), 0);
    assert.equal(reader.rebuked, true);
    const other = new TurnReader();
    other.read(playNative('7\n1\n'), 0);
    assert.equal(other.rebuked, false);
  });
});

describe('the words', () => {
  // Polish: 1 walka, 2-4 walki (but 12-14 walk), 5 and more walk.
  for (const [n, object, subject] of [[0, 'wygranych walk', 'wygranych walk'], [1, 'wygraną walkę', 'wygrana walka'],
    [2, 'wygrane walki', 'wygrane walki'], [4, 'wygrane walki', 'wygrane walki'], [5, 'wygranych walk', 'wygranych walk'],
    [12, 'wygranych walk', 'wygranych walk'], [13, 'wygranych walk', 'wygranych walk'], [22, 'wygrane walki', 'wygrane walki']]) {
    test(`${n} ${object}`, () => {
      assert.equal(fights(n), object);
      assert.equal(fights(n, true), subject);
    });
  }
});

// (The longest game: 13 fights won and the fatal 14th, so 14 moves at most.)
describe('a link\'s moves', () => {
  for (const [hash, want] of [
    ['#ruchy=1231231', { moves: '1231231' }], ['#ruchy=%31%32', { moves: '12' }], [`#ruchy=${'1'.repeat(14)}`, { moves: '1'.repeat(14) }],
    [`#ruchy=${'1'.repeat(15)}`, { bad: true }], ['#ruchy=', { bad: true }], ['#ruchy=4', { bad: true }],
    ['#ruchy=%ZZ', { bad: true }], ['#ruchy=1%0A2', { bad: true }], ['#inne', null], ['', null],
  ]) {
    test(`${JSON.stringify(hash)}`, () => assert.deepEqual(linkedRun(hash), want));
  }
});

describe('the analysis, on a small game written out by hand', () => {
  // A game of one fight: choosing 1 the player lives (and then any choice
  // is fatal, after 1 fight won); choosing 2 or 3 at once is fatal.
  const tree = positions('bbBBBAA');
  test('the most to be won, and the hints', () => {
    assert.equal(tree.most, 1);
    assert.deepEqual(hints(tree, ''), [1, 0, 0]);
    assert.deepEqual(hints(tree, '1'), [1, 1, 1]);
    assert.equal(hints(tree, '2'), null);
    assert.equal(after(tree, '11'), tree.next[0].next[0]);
  });
  test('a run that won all it could', () => {
    assert.deepEqual(analyse(tree, '1', ['3']), { best: 1, reachable: [1, 1], run: '13', lost: null });
  });
  test('a run that lost at once: the first choice, and the one that kept more', () => {
    assert.deepEqual(analyse(tree, '', ['2']),
      { best: 1, reachable: [0], run: '2', lost: { index: 0, digit: '2', fatal: true, kept: 0, better: 1, betterMost: 1 } });
  });
  test('a table that ends too soon is no table', () => assert.throws(() => positions('bb')));
});

describe('the page\'s stand, and what it lets the player do', () => {
  // A game as the page meets it: what it tells, in order, and the page's
  // holds (a replay, or a game given back: `hold`/`let go`).
  const waits = (detail = {}) => ['waiting', { first: false, chosen: false, rebuked: false, ...detail }];
  const play = (live, steps) => {
    const state = new PageState();
    const run = new EventTarget();
    let changes = 0;
    state.addEventListener('change', () => ++changes);
    state.follow(run, live);
    for (const step of steps) {
      if (step === 'hold' || step === 'let go') state.set({ held: step === 'hold' });
      else run.dispatchEvent(Object.assign(new Event(step[0]), { detail: step[1] }));
    }
    return { state, changes };
  };
  // Each line: the stand shown, whether what the player sends is taken
  // (the keys and the line), whether "Walcz do końca" acts.
  for (const { what, live = true, steps, shown, sends, ends } of [
    { what: 'the first screen on the page, the game on its way', steps: [], shown: 'loading', sends: true, ends: false },
    { what: 'no first screen on the page, the game on its way', live: false, steps: [], shown: 'loading', sends: false, ends: false },
    { what: 'the game at its first screen', live: false, steps: [waits({ first: true })], shown: 'waiting', sends: true, ends: false },
    { what: 'a thug chosen, the game waits', steps: [waits(), ['running'], waits({ chosen: true })], shown: 'waiting', sends: true, ends: true },
    { what: 'a thug chosen, the game plays the next line', steps: [waits({ chosen: true }), ['running']], shown: 'running', sends: true, ends: true },
    { what: 'a rebuke: no thug chosen', steps: [waits({ chosen: true }), waits({ rebuked: true })], shown: 'waiting', sends: true, ends: false },
    { what: 'the input ended (Ctrl-D)', steps: [waits({ chosen: true }), ['inputend'], ['running']], shown: 'running', sends: false, ends: false },
    { what: 'a replay plays', steps: [waits(), 'hold', ['running'], waits({ chosen: true })], shown: 'replaying', sends: false, ends: false },
    { what: 'a replay let go, the game waits', steps: [waits(), 'hold', waits({ chosen: true }), 'let go'], shown: 'waiting', sends: true, ends: true },
    { what: 'the game given back, still on its way', steps: ['hold'], shown: 'replaying', sends: false, ends: false },
    { what: 'the fall', steps: [waits({ chosen: true }), ['running'], ['end', { code: 0 }]], shown: 'over', sends: false, ends: false },
    { what: 'the fall in a replay', steps: [waits(), 'hold', ['running'], ['end', { code: 0 }]], shown: 'over', sends: false, ends: false },
    { what: 'the game could not come', steps: [['failure', { error: new Error('no game') }]], shown: 'failed', sends: false, ends: false },
    { what: 'the game failed while a replay played', steps: [waits(), 'hold', ['failure', {}]], shown: 'failed', sends: false, ends: false },
  ]) {
    test(`${what}: ${shown}, ${sends ? 'moves taken' : 'no move taken'}${ends ? ', "Walcz do końca"' : ''}`, () => {
      const { state, changes } = play(live, steps);
      assert.deepEqual({ shown: state.shown, sends: state.sends, ends: state.ends }, { shown, sends, ends });
      assert.equal(changes, steps.length + 1, 'each step told as a change');
    });
  }
  test('a new game starts afresh, whatever the last one left', () => {
    const { state } = play(true, [waits({ chosen: true }), 'hold', ['inputend'], ['end', { code: 0 }]]);
    state.follow(new EventTarget(), false);
    assert.deepEqual({ shown: state.shown, sends: state.sends, ends: state.ends, started: state.started },
      { shown: 'loading', sends: false, ends: false, started: false });
  });
});

// fetch.js as the early script and the worker have it, with a host of the
// test's own in place of the network: each request (its url, init) is
// answered by `host`, which gives { status, headers, pieces: [[ms, bytes]],
// silent } (each piece sent ms after the one before; `silent`: the body
// never ends).  Its clock for a stalled host is short, so that every case
// is quick, and every time in it a fraction of that clock.
const stallMs = 200;
const { sha256, fetchFiles } = new Function('fetch', `${readFileSync(new URL('../../web/fetch.js', import.meta.url), 'utf8')}
  return { sha256, fetchFiles };`)((...args) => globalThis.hostFetch(...args));
const integrity = (bytes) => `sha256-${createHash('sha256').update(bytes).digest('base64')}`;
function hosted(host) {
  const asked = [];
  globalThis.hostFetch = (url, init) => {
    asked.push({ url, cache: init.cache, range: init.headers.Range, ifRange: init.headers['If-Range'] });
    const { status = 200, headers = {}, pieces = [], silent = false } = host(url, init, asked.length);
    let timer;
    const body = new ReadableStream({
      start(controller) {
        let at = 0;
        const next = () => {
          if (at === pieces.length) return silent || controller.close();
          const [ms, bytes] = pieces[at++];
          timer = setTimeout(() => {
            controller.enqueue(new Uint8Array(bytes));
            next();
          }, ms);
        };
        next();
        init.signal?.addEventListener('abort', () => {
          clearTimeout(timer);
          controller.error(new DOMException('aborted', 'AbortError'));
        });
      },
    });
    return Promise.resolve(new Response(body, { status, headers }));
  };
  return { asked, get: fetchFiles(stallMs, () => performance.now()) };
}
const outcome = (promise) => promise.then((got) => ({ plain: got.plain, bytes: Buffer.from(got.bytes).toString() }),
  (error) => ({ fault: error.fault, status: error.status }));

describe('the one way the site\'s files are fetched', () => {
  test('its SHA-256 is the standard\'s, at every length about a block\'s edges', () => {
    for (const length of [0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 1000, 70000]) {
      const bytes = randomBytes(length);
      assert.equal(sha256(bytes), createHash('sha256').update(bytes).digest('base64'), `${length} bytes`);
    }
  });

  const file = (text) => ({ url: text, integrity: integrity(text) });
  const slow = (text, ms) => [...text].map((c) => [ms, Buffer.from(c)]);
  test('slowness is no stall: a file silent for longer than the clock, while another still comes, is had', async () => {
    const { get } = hosted((url) => (url === 'slow'
      ? { pieces: slow('slow', stallMs / 2) }
      : { pieces: [[stallMs * 2.5, Buffer.from('quiet')]] }));
    assert.deepEqual(await Promise.all([outcome(get(file('slow'))), outcome(get(file('quiet')))]),
      [{ plain: false, bytes: 'slow' }, { plain: false, bytes: 'quiet' }]);
  });
  test('silence is a stall: every request still open is given up, but a patient one', async () => {
    const { get } = hosted((url) => ({ pieces: [[0, Buffer.from(url.slice(0, 2))]], silent: true }));
    const patient = get(file('patient'), { patient: true });
    assert.deepEqual(await Promise.all([outcome(get(file('one'))), outcome(get(file('two')))]),
      [{ fault: 'stalled', status: undefined }, { fault: 'stalled', status: undefined }]);
    assert.equal(await Promise.race([patient.then(() => 'had', () => 'given up'), new Promise((r) => setTimeout(r, stallMs * 2, 'open'))]),
      'open');
  });
  test('after a stall, the next ask goes past the caches for the rest alone, and a whole file right by its digest is had', async () => {
    const text = 'abcdefgh';
    const { asked, get } = hosted((url, init, count) => (count === 1
      ? { headers: { 'Last-Modified': 'Mon, 04 Jan 2027 10:00:00 GMT' }, pieces: [[0, Buffer.from('abc')]], silent: true }
      : { status: 206, headers: { 'Content-Range': 'bytes 3-7/8' }, pieces: [[0, Buffer.from('defgh')]] }));
    assert.equal((await outcome(get(file(text)))).fault, 'stalled');
    assert.deepEqual(await outcome(get(file(text))), { plain: false, bytes: text });
    assert.deepEqual(asked.map(({ cache, range, ifRange }) => ({ cache, range, ifRange })), [
      { cache: 'default', range: undefined, ifRange: undefined },
      { cache: 'reload', range: 'bytes=3-', ifRange: 'Mon, 04 Jan 2027 10:00:00 GMT' },
    ]);
  });
  test('a host that sends the whole file again for the rest of it: the whole is had', async () => {
    const { get } = hosted((url, init, count) => (count === 1
      ? { headers: { ETag: '"x"' }, pieces: [[0, Buffer.from('ab')]], silent: true }
      : { pieces: [[0, Buffer.from('abcd')]] }));
    assert.equal((await outcome(get(file('abcd')))).fault, 'stalled');
    assert.deepEqual(await outcome(get(file('abcd'))), { plain: false, bytes: 'abcd' });
  });
  for (const { name, answers, want, caches } of [
    { name: 'a wrong copy, then the host\'s right one: had', answers: ['wrong', 'right'], want: { plain: false, bytes: 'right' },
      caches: ['default', 'reload'] },
    { name: 'wrong from the caches and the host: said to be wrong', answers: ['wrong', 'also'], want: { fault: 'wrong', status: undefined },
      caches: ['default', 'reload'] },
    { name: 'the bytes of the other digest given (the unpacked game): had, and said so', answers: ['plain'],
      want: { plain: true, bytes: 'plain' }, caches: ['default'] },
  ]) {
    test(name, async () => {
      const { asked, get } = hosted((url, init, count) => ({ pieces: [[0, Buffer.from(answers[count - 1])]] }));
      assert.deepEqual(await outcome(get(file('right'), { plain: file('plain') })), want);
      assert.deepEqual(asked.map(({ cache }) => cache), caches);
    });
  }
  for (const [status, fault] of [[404, 'missing'], [410, 'missing'], [500, 'server'], [503, 'server']]) {
    test(`an answer ${status}: said as ${fault}, and the next ask goes past the caches`, async () => {
      const { asked, get } = hosted((url, init, count) => (count === 1 ? { status } : { pieces: [[0, Buffer.from('x')]] }));
      assert.deepEqual(await outcome(get(file('x'))), { fault, status });
      assert.deepEqual(await outcome(get(file('x'))), { plain: false, bytes: 'x' });
      assert.deepEqual(asked.map(({ cache }) => cache), ['default', 'reload']);
    });
  }
});
