// The page's side of the game.  The console game itself (oprychy.wasm) runs
// unchanged, and this script is its console: what the game writes goes into
// the transcript as plain text, where the browser wraps it between words and
// a screen reader reads it out; what the player types in the line goes to
// the game's standard input as a terminal sends it, a line at a time.

const $ = (id) => document.getElementById(id);
const transcript = $('transcript');
const status = $('status');
const field = $('line');
const newGame = $('new-game');
const retry = $('retry');
const playing = [field, $('send'), ...document.querySelectorAll('#keys [data-line]'), $('end-input')];
const encoder = new TextEncoder();

// The first line of every turn: how the fights won are counted, from what
// the game showed.
const turnMark = 'Twoje HP';
const bestKey = 'oprychy:rekord';

// A fault that keeps the game from running, in the player's words.
class Fault extends Error {}
const say = {
  noWasm: 'Ta przeglądarka nie uruchamia WebAssembly, a bez niego gra tu nie ruszy.',
  fetch: 'Nie udało się pobrać gry. Sprawdź połączenie z siecią i spróbuj ponownie.',
  compile: 'Pobrany plik gry jest uszkodzony. Spróbuj ponownie.',
  abort: 'Gra przerwała działanie z błędem. Spróbuj ponownie.',
};

// The program is fetched and compiled once; each game is a fresh instance of
// it, so a page once loaded plays on without the network.
const program = (async () => {
  if (typeof WebAssembly !== 'object') throw new Fault(say.noWasm);
  const [glue, bytes] = await Promise.all([
    import('./oprychy.js'),
    fetch('oprychy.wasm').then((response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return response.arrayBuffer();
    }),
  ]).catch(() => {
    throw new Fault(say.fetch);
  });
  const module = await WebAssembly.compile(bytes).catch(() => {
    throw new Fault(say.compile);
  });
  return { loadGame: glue.default, module };
})();

// One run of the program, as one start of it in a console.  What it wrote
// and how it ended is kept in `window.oprychy` for whoever drives the page.
let run;
async function start() {
  const me = { typed: new Uint8Array(), ended: false, waiting: null, stdout: [], stderr: [], exitCode: null };
  me.turns = 0; // turns shown so far
  me.tail = ''; // the end of the output, where the mark of a turn may begin
  me.wins = 0;
  me.pending = ''; // output not yet on the page
  run = window.oprychy = me;
  const decoders = [null, new TextDecoder(), new TextDecoder()]; // standard output and error
  transcript.replaceChildren();
  showWins(0);
  setState('loading', 'Wczytywanie gry…');
  for (const control of playing) control.disabled = false;
  newGame.hidden = true;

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
        output(fd, bytes) {
          if (me !== run) return;
          const kept = fd === 2 ? me.stderr : me.stdout;
          for (const byte of bytes) kept.push(byte);
          write(me, fd, decoders[fd].decode(bytes, { stream: true }));
        },
        // The game asks for at most `room` bytes: what has been sent, or,
        // when nothing has, a wait for the next line or the end of the input.
        input(room) {
          return new Promise((resolve) => {
            me.waiting = { room, resolve };
            deliver(me);
          });
        },
        onAbort: (what) => fail(me, new Fault(say.abort), what),
      }),
    ]);
    if (me !== run) return;
    setState('running', 'Gra trwa. Wpisz numer oprycha i naciśnij Enter.');
    deliver(me);
    over(me, await game.ccall('main', 'number', [], [], { async: true }));
  } catch (error) {
    fail(me, error);
  }
}

// What the game wrote, into the transcript: standard output as it is,
// standard error set apart, in its own colour and with a word for a screen
// reader.  Standard output is gathered and put on the page once a frame, or
// when the game waits or ends: a flood of rebukes is one piece of text, not
// a hundred thousand.
function write(me, fd, text) {
  if (!text) return;
  if (fd === 1) {
    me.pending += text;
    const seen = me.tail + text;
    me.turns += seen.split(turnMark).length - 1;
    me.tail = seen.slice(1 - turnMark.length);
    const wins = Math.max(0, me.turns - 1);
    if (wins !== me.wins) showWins((me.wins = wins));
    later();
  } else {
    show(me);
    const error = document.createElement('span');
    error.className = 'stderr';
    error.innerHTML = '<span class="sr-only">Błąd: </span>';
    error.append(text);
    transcript.append(error);
  }
}

// Puts the gathered output on the page, joined to the output before it;
// what follows the player's line is a new piece.
function show(me) {
  if (me !== run || !me.pending) return;
  const last = transcript.lastChild;
  if (last?.nodeType === Node.TEXT_NODE) last.appendData(me.pending);
  else transcript.append(me.pending);
  me.pending = '';
  later();
}

// Once a frame: the output on the page, and the newest line in view.
let waitingForFrame = false;
function later() {
  if (waitingForFrame) return;
  waitingForFrame = true;
  requestAnimationFrame(() => {
    waitingForFrame = false;
    show(run);
    transcript.scrollTop = transcript.scrollHeight;
  });
}

// What the player sent, shown where a terminal would echo it.
function echo(text) {
  show(run);
  const line = document.createElement('span');
  line.className = 'echo';
  line.textContent = text;
  transcript.append(line);
  later();
}

// Fights won in this game, and the best on this device.
function showWins(wins) {
  $('wins').textContent = wins;
  $('best').textContent = Math.max(wins, best());
}
function best() {
  try {
    return Number(localStorage.getItem(bestKey)) || 0;
  } catch {
    return 0; // no storage here: the best of this page only
  }
}

function setState(state, words) {
  document.body.dataset.state = state;
  if (words) status.textContent = words;
}

// The game has ended: the page says so, and offers another.
function over(me, code) {
  if (me !== run) return;
  me.exitCode = code;
  me.waiting = null;
  show(me);
  const record = Math.max(me.wins, best());
  try {
    localStorage.setItem(bestKey, record);
  } catch {
    // kept for this page only
  }
  setState('over', `Koniec gry. Wygrane walki: ${me.wins}, rekord: ${record}. Kod wyjścia: ${code}.`);
  for (const control of playing) control.disabled = true;
  newGame.hidden = false;
  newGame.focus();
}

// The game could not be fetched, started or run: said plainly, with a way
// to try again.  Anything else than a known fault is the program's own.
function fail(me, error, what) {
  if (me !== run || document.body.dataset.state === 'failed') return;
  me.waiting = null;
  show(me);
  console.error('oprychy:', what ?? error);
  setState('failed', error instanceof Fault ? error.message : say.abort);
  for (const control of playing) control.disabled = true;
  retry.hidden = false;
  retry.focus();
}

// Hands the waiting read what has been sent, or the end of the input.
function deliver(me) {
  const wait = me.waiting;
  if (!wait) return;
  if (me.typed.length > 0 || me.ended) {
    me.waiting = null;
    setState('running');
    const bytes = me.typed.slice(0, wait.room);
    me.typed = me.typed.subarray(bytes.length);
    wait.resolve(bytes);
  } else {
    show(me);
    setState('waiting');
  }
}

// A line typed, or a part of one, as UTF-8 bytes exactly as typed.
function send(text) {
  if (run.ended || run.exitCode !== null) return;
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
  } else if (!run.ended && run.exitCode === null) {
    run.ended = true;
    for (const control of playing) control.disabled = true;
    deliver(run);
  }
}

$('line-form').addEventListener('submit', (event) => {
  event.preventDefault();
  send(field.value + '\n');
  field.value = '';
  field.focus();
});
field.addEventListener('keydown', (event) => {
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
    event.preventDefault();
    endOfInput();
  }
});
// The big keys type for those who have no keyboard, and give the line back.
for (const button of document.querySelectorAll('#keys [data-line]')) {
  button.addEventListener('click', () => {
    send(button.dataset.line + '\n');
    field.focus();
  });
}
$('end-input').addEventListener('click', () => {
  endOfInput();
  field.focus();
});
newGame.addEventListener('click', () => {
  start();
  field.focus();
});
// Whatever kept the game from running, a fresh page tries it all again.
retry.addEventListener('click', () => location.reload());

start();
field.focus();

// Offline, and on a home screen: the service worker keeps the whole site,
// once the game is here.
if ('serviceWorker' in navigator) {
  program.then(() => navigator.serviceWorker.register('sw.js')).catch(() => {});
}
