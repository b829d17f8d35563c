// The page's side of the game.  The console game itself (oprychy.wasm) runs
// unchanged, and this script is its console: what the game writes goes into
// the transcript as plain text, where the browser wraps it between words and
// a screen reader reads it out; what the player types in the line, or taps
// on the keys, goes to the game's standard input as a terminal sends it, a
// line at a time.

import { Fault, fetchChecked, files, program, say } from './load.js';

const $ = (id) => document.getElementById(id);
const transcript = $('transcript');
const status = $('status');
const field = $('line');
const sendKey = $('send');
const numberKeys = [...document.querySelectorAll('#keys [data-line]')];
const endKey = $('end-input');
const newGame = $('new-game');
const retry = $('retry');
const encoder = new TextEncoder();

// What the game's own texts tell the page: a turn begins with the status
// line, and the rebuke answers a number that is no thug.
const turnMark = 'Twoje HP';
const rebukeMark = 'Nie ma takiego oprycha!';
const markLength = Math.max(turnMark.length, rebukeMark.length);

// A very long game (a pasted flood) keeps only its newest part on the page,
// as a terminal's scrollback does.
const keptChars = 100000;
// A second tap or click this soon after the first is the same tap.
const doubleTapMs = 500;
// Keys pressed this soon after the end are the last game's, not a new one's.
const endQuietMs = 1000;
// The second tap that confirms "Walcz do końca" is awaited this long.
const confirmMs = 4000;
// The game runs this long at a time before the page gets its turn to draw.
const sliceMs = 30;

// The hand in use: a finger on a touch screen, or a keyboard and a mouse.
// The words and the focus follow it.
let touching = matchMedia('(pointer: coarse)').matches;
addEventListener('pointerdown', (event) => (touching = event.pointerType === 'touch' || event.pointerType === 'pen'), true);
const byTouch = (event) => (event.pointerType ? event.pointerType !== 'mouse' : touching) && event.detail !== 0;

// The best, kept on this device where the browser lets the page keep it.
const bestKey = 'oprychy:rekord';
const storage = (() => {
  try {
    localStorage.setItem(`${bestKey}:próba`, '1');
    localStorage.removeItem(`${bestKey}:próba`);
    return localStorage;
  } catch {
    return null;
  }
})();
let bestSoFar = Number(storage?.getItem(bestKey)) || 0;
if (!storage) for (const where of document.querySelectorAll('.best-where')) where.textContent = 'tej wizyty';

// A digest of standard output, for whoever checks it against the console
// game: two 32-bit FNV-1a hashes from different offsets.
function digestInto(me, bytes) {
  let { a, b } = me.hash;
  for (let i = 0; i < bytes.length; ++i) {
    a = Math.imul(a ^ bytes[i], 0x01000193) >>> 0;
    b = Math.imul(b ^ bytes[i], 0x01000193) >>> 0;
  }
  me.hash = { a, b };
}

// One run of the program, as one start of it in a console.  How it went is
// kept in `window.oprychy` for whoever drives the page: the count and the
// digest of standard output (not its bytes), standard error, the exit status.
let run;
let quietUntil = 0; // no control acts before this moment
let endedAt = -Infinity;
let anyInput = false; // the player has sent something on this page
let newBuild = false; // a new build of the page is ready to play
async function start() {
  const me = {
    typed: new Uint8Array(),
    ended: false,
    waiting: null,
    exitCode: null,
    stdoutLength: 0,
    hash: { a: 0x811c9dc5, b: 0x050c5d1f },
    stderr: '',
    stdoutDigest() {
      drain(me);
      return me.hash.a.toString(16).padStart(8, '0') + me.hash.b.toString(16).padStart(8, '0');
    },
    turns: 0, // turns shown so far
    rebuked: false, // the last number read named no thug
    tail: '', // the end of the output, where a mark may begin
    wins: 0,
    pending: '', // output not yet on the page
    cutChars: 0, // characters of the transcript no longer on the page
    shownChars: 0, // characters of the transcript on the page now
    outChars: 0, // characters of standard output so far
    turnAt: [], // where in standard output the turns not yet on the page begin
    sliceStart: performance.now(),
    batch: [], // standard output not yet read
    batchBytes: 0,
    line: '', // the line of standard output being written
    thugs: null, // the thugs' strengths the last turn showed
    run: '', // the thugs fought and survived, as digits
  };
  run = window.oprychy = me;
  me.decoder = new TextDecoder(); // standard output
  const errors = new TextDecoder(); // standard error
  transcript.replaceChildren();
  showWins(0);
  setState('loading', 'Wczytywanie gry…');
  setPlaying(false);
  endKey.disabled = true;
  disarm();
  newGame.hidden = true;
  $('analysis').hidden = true;
  if (replaying?.at > 0) replaying = null; // a replay is shown once
  replayKeys(false);

  try {
    const { loadGame, module } = await program;
    let failed;
    const instanceFailed = new Promise((_, reject) => (failed = reject));
    const game = await Promise.race([
      instanceFailed,
      loadGame({
        instantiateWasm(imports, ready) {
          WebAssembly.instantiate(module, imports).then((instance) => ready(instance, module), failed);
          return {};
        },
        // Standard output is gathered as it comes, and read once a frame
        // (drain): a flood of rebukes is a few large pieces, not a million.
        output(fd, bytes) {
          if (me !== run) return;
          if (fd === 1) {
            me.stdoutLength += bytes.length;
            me.batch.push(bytes);
            if ((me.batchBytes += bytes.length) > 1 << 20) drain(me);
            else later();
          } else {
            drain(me);
            write(me, fd, errors.decode(bytes, { stream: true }));
          }
        },
        // What has been sent, at once, while the game has not held the page
        // too long; else null, and the game waits for `input`.
        inputNow(room) {
          if (performance.now() - me.sliceStart > sliceMs) return null;
          return take(me, room);
        },
        // At most `room` bytes: what has been sent, or, when nothing has, a
        // wait for the next line or the end of the input; in a task of its
        // own, after the page has had its turn.
        input(room) {
          return new Promise((resolve) => {
            me.waiting = { room, resolve };
            setTimeout(() => deliver(me));
          });
        },
        onAbort: (what) => fail(me, new Fault(say.abort), what),
      }),
    ]);
    if (me !== run) return;
    setState('running');
    deliver(me);
    over(me, await game.ccall('main', 'number', [], [], { async: true }));
  } catch (error) {
    fail(me, error);
  }
}

// Reads the gathered standard output: its digest, its text.
function drain(me) {
  if (!me.batchBytes) return;
  const bytes = new Uint8Array(me.batchBytes);
  let at = 0;
  for (const piece of me.batch) {
    bytes.set(piece, at);
    at += piece.length;
  }
  me.batch = [];
  me.batchBytes = 0;
  digestInto(me, bytes);
  write(me, 1, me.decoder.decode(bytes, { stream: true }));
}

// What the game wrote, into the transcript: standard output as it is,
// standard error set apart, in its own colour and with a word for a screen
// reader at the start of each of its lines.  Standard output is gathered
// and put on the page once a frame, or when the game waits or ends: a flood
// of rebukes is one piece of text, not a hundred thousand.
function write(me, fd, text) {
  if (!text) return;
  if (fd === 1) {
    const seen = me.tail + text;
    const from = me.outChars - me.tail.length; // where `seen` begins in standard output
    // Marks that end in the new text; those wholly in the tail are counted.
    const fresh = (mark) => {
      const found = [];
      for (let at = seen.indexOf(mark); at >= 0; at = seen.indexOf(mark, at + 1))
        if (at + mark.length > me.tail.length) found.push(at);
      return found;
    };
    const turns = fresh(turnMark);
    const rebukes = fresh(rebukeMark);
    for (const at of turns) {
      me.turnAt.push(from + at);
      ++me.turns;
      me.rebuked = false;
    }
    if (rebukes.length && rebukes[rebukes.length - 1] > (turns[turns.length - 1] ?? -1)) me.rebuked = true;
    me.tail = seen.slice(1 - markLength);
    readLines(me, text);
    me.pending += text;
    me.outChars += text.length;
    const wins = Math.max(0, me.turns - 1);
    if (wins !== me.wins) showWins((me.wins = wins));
    later();
  } else {
    show(me);
    me.stderr += text;
    const last = transcript.lastChild;
    let error = last?.classList?.contains('stderr') && !last.textContent.endsWith('\n') ? last : null;
    for (const [i, piece] of linesOf(text).entries()) {
      if (!error || (i > 0 && error.textContent.endsWith('\n'))) {
        error = document.createElement('span');
        error.className = 'stderr';
        const word = document.createElement('span');
        word.className = 'sr-only';
        word.textContent = 'Błąd: ';
        error.append(word);
        transcript.append(error);
      }
      error.append(piece);
      me.shownChars += piece.length;
    }
  }
}

// The text in lines, each with its line break.
function linesOf(text) {
  const lines = [];
  for (let at = 0; at < text.length; ) {
    const end = text.indexOf('\n', at);
    const next = end < 0 ? text.length : end + 1;
    lines.push(text.slice(at, next));
    at = next;
  }
  return lines;
}

// Which thug each fight was with, as the turns show it: after a fight the
// strength of the thug fought changes, and only his.
const thugsLine = /^Jest 3 oprychow\. Pierwszy zadaje (\d+) obrazen drugi (\d+),a trzeci (\d+)$/;
function readLines(me, text) {
  const lines = (me.line + text).split('\n');
  me.line = lines.pop().slice(-200);
  for (const line of lines) {
    if (!line.startsWith('Jest 3')) continue;
    const thugs = line.match(thugsLine)?.slice(1).map(Number);
    if (!thugs) continue;
    const fought = me.thugs ? thugs.findIndex((strength, k) => strength !== me.thugs[k]) : -1;
    if (fought >= 0) me.run += String(fought + 1);
    me.thugs = thugs;
  }
}

// Puts the gathered output on the page, joined to the output before it;
// each new turn begins at a mark of its own, which the view scrolls to.
// What falls out of the newest `keptChars` characters leaves the page, and
// a word at the top says so.
function show(me) {
  if (me !== run) return;
  drain(me);
  if (!me.pending) return;
  let text = me.pending;
  me.pending = '';
  let at = me.outChars - text.length; // where `text` begins in standard output
  if (text.length > keptChars) {
    // Too much at once: the page keeps only the newest part of it.
    const dropped = text.length - keptChars;
    me.cutChars += me.shownChars + dropped;
    transcript.replaceChildren();
    me.shownChars = 0;
    text = text.slice(dropped);
    at += dropped;
  }
  for (const turn of me.turnAt.splice(0)) {
    if (turn < at) continue;
    append(me, text.slice(0, turn - at));
    text = text.slice(turn - at);
    at = turn;
    const mark = document.createElement('span');
    mark.className = 'turn';
    transcript.append(mark);
  }
  append(me, text);
  trim(me);
  later();
}
function append(me, text) {
  if (!text) return;
  const last = transcript.lastChild;
  if (last?.nodeType === Node.TEXT_NODE) last.appendData(text);
  else transcript.append(text);
  me.shownChars += text.length;
}
// Keeps the transcript to about its newest `keptChars` characters, with a
// word at the top of how much it keeps once anything is gone.
function trim(me) {
  let excess = me.shownChars - keptChars;
  if (excess > keptChars / 4) {
    transcript.querySelector('.cut')?.remove();
    for (let node = transcript.firstChild; node && excess > 0; node = transcript.firstChild) {
      const length = node.textContent.length - (node.querySelector?.('.sr-only')?.textContent.length ?? 0);
      if (node.nodeType === Node.TEXT_NODE && length > excess) {
        node.deleteData(0, excess);
        me.cutChars += excess;
        me.shownChars -= excess;
        excess = 0;
      } else {
        node.remove();
        me.cutChars += length;
        me.shownChars -= length;
        excess -= length;
      }
    }
  }
  if (!me.cutChars) return;
  let cut = transcript.firstChild?.classList?.contains('cut') ? transcript.firstChild : null;
  if (!cut) {
    cut = document.createElement('span');
    cut.className = 'cut';
    transcript.prepend(cut);
  }
  cut.textContent =
    `[Tu ucięto zapis gry: strona pokazuje ostatnie ${keptChars.toLocaleString('pl-PL')} znaków, ` +
    `wcześniejszych ${me.cutChars.toLocaleString('pl-PL')} już tu nie ma.]\n`;
}

// Once a frame: the output on the page, and the newest turn in view.
let waitingForFrame = false;
function later() {
  if (waitingForFrame) return;
  waitingForFrame = true;
  requestAnimationFrame(() => {
    waitingForFrame = false;
    show(run);
    reveal();
  });
}
// The newest turn in view from its first line (the status line and the
// thugs' strengths, which the choice is made by), the rest of it below as
// far as it fits; the earlier turns above, to scroll back to.
function reveal() {
  const marks = transcript.getElementsByClassName('turn');
  const newest = marks[marks.length - 1];
  const end = transcript.scrollHeight - transcript.clientHeight;
  // At the end of a game, its last words.
  transcript.scrollTop = newest && run?.exitCode === null ? Math.min(newest.offsetTop, end) : end;
}
// The visible area changes (a keyboard, a turn of the phone): the page
// takes just that much, and the newest turn stays in view.
function fit() {
  const height = window.visualViewport?.height ?? innerHeight;
  document.documentElement.style.setProperty('--visible-height', `${height}px`);
  reveal();
}
window.visualViewport?.addEventListener('resize', fit);
addEventListener('resize', fit);
fit();

// What the player sent, shown where a terminal would echo it.
function echo(text) {
  show(run);
  if (text.length > keptChars) {
    // A pasted flood: only its end stays on the page.
    run.cutChars += run.shownChars + text.length - keptChars;
    transcript.replaceChildren();
    run.shownChars = 0;
    text = text.slice(-keptChars);
  }
  const line = document.createElement('span');
  line.className = 'echo';
  line.textContent = text;
  transcript.append(line);
  run.shownChars += text.length;
  trim(run);
  later();
}

// Fights won in this game, and the best, kept as soon as it is beaten.
function showWins(wins) {
  if (wins > bestSoFar) {
    bestSoFar = wins;
    storage?.setItem(bestKey, String(wins));
  }
  $('wins').textContent = wins;
  $('best').textContent = bestSoFar;
}

function setState(state, words) {
  document.body.dataset.state = state;
  if (words) status.textContent = words;
}
// What to do now, in the words of the hand in use.
function prompt(me) {
  const how = touching ? 'Dotknij 1, 2 albo 3' : 'Wpisz numer oprycha (1, 2 albo 3) i naciśnij Enter';
  return me.rebuked ? `Nie ma takiego oprycha. ${how}.` : `${how}, żeby z nim walczyć.`;
}
function setPlaying(on) {
  for (const control of [field, sendKey, ...numberKeys]) control.disabled = !on;
}

// The game has ended: the page says so in words (the exit status beside
// them), keeps the end and the score, and offers another game where no
// control stood.
function over(me, code) {
  if (me !== run) return;
  me.exitCode = code;
  me.waiting = null;
  show(me);
  endedAt = performance.now();
  const how = { 0: 'padłeś', 1: 'gra nie dostała numeru oprycha' }[code] ?? 'gra skończyła się błędem';
  setState('over', `Koniec gry: ${how}. Wygrane walki: ${me.wins}, rekord: ${bestSoFar} (kod wyjścia: ${code}).`);
  setPlaying(false);
  endKey.disabled = true;
  disarm();
  replayKeys(false);
  newGame.hidden = false;
  newGame.focus({ preventScroll: true });
  if (code === 0) analyse(me);
}

// --- After the fall: how far the run could have gone.  The figures come from
// the game itself: every game there is was played with it when the page was
// built (analysis.txt, see analyse.mjs), a letter for each position, in
// preorder: lower case where the player lives on and three choices follow,
// upper case where the choice was his death; its place in the alphabet, the
// most fights that can still be won.
const analysisTable = new Promise((resolve) => addEventListener('load', resolve)).then(() =>
  files ? fetchChecked(files.analysis).then((response) => response.text()) : Promise.reject()).catch(() => null);
function positions(table) {
  let at = 0;
  const position = () => {
    const letter = table[at++];
    const alive = letter >= 'a';
    const node = { most: letter.charCodeAt(0) - (alive ? 97 : 65), next: null };
    if (alive) node.next = [position(), position(), position()];
    return node;
  };
  return position();
}
let tree = null;
const gameTree = () => (tree ??= analysisTable.then((table) => (table ? positions(table.trim()) : Promise.reject())));

async function analyse(me) {
  let start;
  try {
    start = await gameTree();
  } catch {
    return; // no table here: the end as it was
  }
  if (me !== run) return;
  // The run: the fights survived, then the fatal one (any fatal choice ends
  // the game with the same words, so the first of them stands for it).
  let position = start;
  const reachable = [];
  const choices = [];
  for (const digit of me.run) {
    if (!position.next) break;
    choices.push({ from: position, digit });
    position = position.next[digit - 1];
    reachable.push(position.most);
  }
  const fatal = position.next?.findIndex((choice) => !choice.next) ?? -1;
  if (fatal >= 0) {
    choices.push({ from: position, digit: String(fatal + 1), fatal: true });
    reachable.push(position.next[fatal].most);
  }
  const runDigits = choices.map((choice) => choice.digit).join('');
  me.analysis = window.oprychy.analysis = { best: start.most, reachable, run: runDigits };

  $('analysis-best').textContent = `Najlepszy możliwy wynik od początku gry: ${start.most} wygranych walk.`;
  const lost = reachable.findIndex((most, i) => most < (i ? reachable[i - 1] : start.most));
  let words = 'Żaden wybór nie stracił: ta gra wygrała tyle, ile się w niej dało.';
  if (lost >= 0) {
    const { from, digit } = choices[lost];
    const better = from.next.reduce((b, choice, k) => (choice.most > from.next[b].most ? k : b), 0);
    const which = lost === 0 ? 'Już pierwszy wybór' : `Wybór nr ${lost + 1}`;
    const kept = `zostawiał najwyżej ${reachable[lost]} ${fights(reachable[lost])}`;
    words = choices[lost].fatal
      ? `${which}, ostatni, był śmiertelny: ${kept}, a ${better + 1} zostawiało ${from.next[better].most}.`
      : `${which}, ${digit}, ${kept}, a ${better + 1} zostawiało ${from.next[better].most}.`;
  }
  $('analysis-lost').textContent = words;
  drawChart(reachable, start.most, lost);
  $('analysis').hidden = false;
  reveal();
}
// "N won fights" in Polish: as the object of a verb, or as the subject.
const fights = (n, subject = false) =>
  n === 1 ? (subject ? 'wygrana walka' : 'wygraną walkę')
  : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 'wygrane walki' : 'wygranych walk';

// A bar for each choice, as high as the fights still to be won after it;
// the first that lost ground in the warning colour; the best of the game
// as a dashed line.
function drawChart(reachable, best, lost) {
  const svg = $('analysis-chart');
  const ns = 'http://www.w3.org/2000/svg';
  const width = 280;
  const height = 80;
  const step = width / Math.max(reachable.length, 14);
  const y = (most) => height - (most / best) * (height - 12);
  svg.replaceChildren(svg.querySelector('title'));
  $('analysis-chart-title').textContent =
    `Najwięcej wygranych walk możliwych po każdym wyborze: ${reachable.join(', ')}; najlepszy wynik gry: ${best}.`;
  const line = document.createElementNS(ns, 'line');
  Object.entries({ x1: 0, x2: width, y1: y(best), y2: y(best), class: 'best' }).forEach(([k, v]) => line.setAttribute(k, v));
  svg.append(line);
  reachable.forEach((most, i) => {
    const bar = document.createElementNS(ns, 'rect');
    const attributes = { x: i * step + 1, y: y(most), width: step - 2, height: height - y(most),
                         class: i === lost ? 'bar lost' : 'bar' };
    Object.entries(attributes).forEach(([k, v]) => bar.setAttribute(k, v));
    const label = document.createElementNS(ns, 'text');
    Object.entries({ x: i * step + step / 2, y: Math.max(y(most) - 2, 9), 'text-anchor': 'middle' })
      .forEach(([k, v]) => label.setAttribute(k, v));
    label.textContent = most;
    label.setAttribute('aria-hidden', 'true');
    svg.append(bar, label);
  });
}

// Share the run: the fights won, the best possible, and a link that
// replays it.
$('share').addEventListener('click', async () => {
  const analysis = run.analysis;
  if (!analysis) return;
  const url = new URL(`#ruchy=${analysis.run}`, location.href).href;
  const text = `Oprychy: ${run.wins} ${fights(run.wins, true)} z ${analysis.best} możliwych. Moje ruchy: ${analysis.run}.`;
  try {
    if (navigator.share) await navigator.share({ title: 'Oprychy', text, url });
    else {
      await navigator.clipboard.writeText(`${text} ${url}`);
      setState('over', 'Skopiowano do schowka: opis gry i link do niej.');
    }
  } catch {
    // The player changed his mind, or the browser would not: nothing more.
  }
});

// A shared run, opened from its link: offered for replay, a choice about
// every half second, which the player may skip to the end.  A fragment that
// is no run is said to be none, and the game is an ordinary one.
const replayStep = 500;
const shared = location.hash.startsWith('#ruchy=') ? decoded(location.hash.slice(7)) : null;
// (A broken %-escape is no run: it stays as it is, and is said to be none.)
function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}
let replaying = null;
if (shared !== null) {
  history.replaceState(null, '', location.pathname + location.search);
  if (!/^[1-3]{1,14}$/.test(shared)) {
    $('update').textContent = 'Link nie niesie poprawnych ruchów (od 1 do 14 cyfr 1, 2 albo 3): zaczyna się zwykła gra.';
    $('update').hidden = false;
  } else replaying = { moves: [...shared], at: 0 };
}
function replayKeys(on) {
  $('replay').hidden = !on || !replaying || replaying.at > 0;
  $('skip').hidden = !on || !replaying || replaying.at === 0 || replaying.at >= replaying.moves.length;
}
function replayNext(all) {
  const r = replaying;
  if (!r || run.exitCode !== null) return;
  clearTimeout(r.timer);
  while (r.at < r.moves.length && run.exitCode === null) {
    send(r.moves[r.at++] + '\n');
    if (!all) break;
  }
  replayKeys(true);
  if (r.at < r.moves.length && !all) r.timer = setTimeout(() => replayNext(false), replayStep);
}
$('replay').addEventListener('click', () => replayNext(false));
// A run's link opened on the page itself: the page starts afresh with it.
addEventListener('hashchange', () => location.hash.startsWith('#ruchy=') && location.reload());
$('skip').addEventListener('click', () => replayNext(true));

// The game could not be fetched, started or run: said plainly, with a way
// to try again.  Anything else than a known fault is the program's own.
function fail(me, error, what) {
  if (me !== run || document.body.dataset.state === 'failed') return;
  me.waiting = null;
  show(me);
  console.error('oprychy:', what ?? error);
  setState('failed', error instanceof Fault ? error.message : say.abort);
  setPlaying(false);
  endKey.disabled = true;
  retry.hidden = false;
  retry.focus();
}

// At most `room` bytes of what has been sent, none at the end of the input,
// or null when the game must wait for more.
function take(me, room) {
  if (me.typed.length > 0) {
    const bytes = me.typed.slice(0, room);
    me.typed = me.typed.subarray(bytes.length);
    return bytes;
  }
  return me.ended ? new Uint8Array() : null;
}

// Hands the waiting read what has been sent, or the end of the input; or
// shows that the game waits for the player.
function deliver(me) {
  const wait = me.waiting;
  if (!wait || me !== run) return;
  const bytes = take(me, wait.room);
  if (bytes) {
    me.waiting = null;
    me.sliceStart = performance.now();
    setState('running');
    wait.resolve(bytes);
    return;
  }
  show(me);
  setState('waiting', prompt(me));
  if (field.disabled) {
    // The first screen stands: now the controls may act.
    setPlaying(true);
    if (!touching) field.focus({ preventScroll: true });
    if (replaying && replaying.at === 0) {
      setState('waiting', `Link z ruchami ${replaying.moves.join('')}: „Odtwórz” pokaże tę grę.`);
      replayKeys(true);
    }
  }
  // A thug was chosen when a fight followed a number and no rebuke since.
  endKey.disabled = me.turns < 2 || me.rebuked || me.ended;
  if (endKey.disabled) disarm();
  reveal();
}

// A line typed, or a part of one, as UTF-8 bytes exactly as typed.
function send(text) {
  if (run.ended || run.exitCode !== null || field.disabled) return;
  anyInput = true;
  echo(text);
  const bytes = encoder.encode(text);
  const typed = new Uint8Array(run.typed.length + bytes.length);
  typed.set(run.typed);
  typed.set(bytes, run.typed.length);
  run.typed = typed;
  deliver(run);
}

// Ctrl-D, as in a terminal: the line typed so far goes as it is; on an
// empty line the input ends, and the game plays on with the last choice.
function endOfInput() {
  if (field.value) {
    send(field.value);
    field.value = '';
  } else if (!run.ended && run.exitCode === null && !field.disabled) {
    anyInput = true;
    run.ended = true;
    setPlaying(false);
    endKey.disabled = true;
    disarm();
    deliver(run);
  }
}

// "Walcz do końca": the last chosen thug, fought to the end.  One tap only
// asks; a second one, not part of a double tap, does it.
let armedAt = null;
let disarmTimer = 0;
const endWords = endKey.textContent;
function disarm() {
  armedAt = null;
  clearTimeout(disarmTimer);
  endKey.textContent = endWords;
  delete endKey.dataset.armed;
}
endKey.addEventListener('click', (event) => {
  const now = performance.now();
  if (tooSoon(event) || endKey.disabled) return;
  if (armedAt === null) {
    armedAt = now;
    endKey.dataset.armed = '';
    endKey.textContent = byTouch(event) ? 'Na pewno? Dotknij jeszcze raz' : 'Na pewno? Jeszcze raz';
    disarmTimer = setTimeout(disarm, confirmMs);
  } else if (now - armedAt >= doubleTapMs) {
    disarm();
    endOfInput();
  }
});

// (A tap or a click is the second of a double tap just after a new game;
// a key typed is not.)
const tooSoon = (event) => event.detail > 0 && performance.now() < quietUntil;
sendKey.addEventListener('click', (event) => {
  if (tooSoon(event)) event.preventDefault();
});
$('line-form').addEventListener('submit', (event) => {
  event.preventDefault();
  send(field.value + '\n');
  field.value = '';
  if (!touching) field.focus();
});
field.addEventListener('keydown', (event) => {
  touching = false;
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
    event.preventDefault();
    endOfInput();
  }
});
// The big keys type for those who have no keyboard.  On a touch screen the
// focus stays on the key, so that no keyboard comes up; with a mouse and a
// keyboard, the line takes the keys back.
for (const key of numberKeys) {
  key.addEventListener('click', (event) => {
    if (tooSoon(event)) return;
    send(key.dataset.line + '\n');
    if (byTouch(event)) key.focus({ preventScroll: true });
    else field.focus();
  });
}
newGame.addEventListener('click', () => {
  const now = performance.now();
  if (now < quietUntil || now - endedAt < endQuietMs) return;
  quietUntil = now + doubleTapMs;
  if (newBuild) {
    location.reload();
    return;
  }
  start();
});
// Whatever kept the game from running, a fresh page tries it all again.
retry.addEventListener('click', () => location.reload());

start();

// Offline, and on a home screen: the service worker keeps the whole site,
// once the game is here.  When a new build's worker takes over, the page
// reloads into it at once if nothing has been played yet, else at the next
// new game, and says so.
if ('serviceWorker' in navigator) {
  const hadWorker = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadWorker) return;
    if (!anyInput) location.reload();
    else {
      newBuild = true;
      $('update').hidden = false;
    }
  });
  // (Where the browser keeps Trusted Types, the worker's address is the one
  // script address that the page may name.)
  const workerUrl = () =>
    globalThis.trustedTypes
      ? trustedTypes.createPolicy('oprychy', { createScriptURL: (url) => (url === 'sw.js' ? url : null) }).createScriptURL('sw.js')
      : 'sw.js';
  program.then(() => navigator.serviceWorker.register(workerUrl())).catch(() => {});
}
