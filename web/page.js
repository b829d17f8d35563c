// The page's side of the game: the console game itself (oprychy.wasm) runs
// unchanged, and this script is its console.  A terminal shows what the game
// writes; what the player types is edited a line at a time, as a terminal
// does it: echo, Backspace, Enter sends the line, Ctrl-D on an empty line
// ends the input.
import loadGame from './oprychy.js';
import { Terminal } from './xterm.mjs';
import { FitAddon } from './addon-fit.mjs';

const terminal = new Terminal({
  convertEol: true, // the game ends its lines in LF, as on Linux
  screenReaderMode: true, // each new piece of text is read out
  cursorBlink: true,
  scrollback: 10000,
  fontFamily: getComputedStyle(document.body).fontFamily,
  theme: { background: '#101010', foreground: '#d8d8d8' },
});
const fit = new FitAddon();
terminal.loadAddon(fit);
terminal.open(document.getElementById('terminal'));
fit.fit();
addEventListener('resize', () => fit.fit());
// A phone brings up its number keys.
terminal.textarea?.setAttribute('inputmode', 'numeric');

// The program is fetched and compiled once; each game is a fresh instance
// of it, so a page once loaded plays on without the network.
const program = fetch('oprychy.wasm')
  .then((response) => response.arrayBuffer())
  .then((bytes) => WebAssembly.compile(bytes));

const status = document.getElementById('status');
const newGame = document.getElementById('new-game');
const encoder = new TextEncoder();
const warn = (text) => `\x1b[33m${text}\x1b[0m`; // standard error, set apart

// One run of the program, as one start of it in a console.  What it wrote
// and how it ended is kept in `window.oprychy` for whoever drives the page.
let run;
function start() {
  run = { line: '', typed: [], ended: false, waiting: null, stdout: [], stderr: [], exitCode: null, shown };
  window.oprychy = run;
  const me = run;
  const decoders = [null, new TextDecoder(), new TextDecoder()]; // standard output and error
  terminal.reset();
  newGame.hidden = true;
  setState('running', 'Gra trwa. Wpisz numer oprycha i Enter.');

  loadGame({
    instantiateWasm(imports, ready) {
      program.then(async (module) => ready(await WebAssembly.instantiate(module, imports), module));
      return {};
    },
    output(fd, bytes) {
      if (me !== run) return;
      const error = fd === 2;
      (error ? me.stderr : me.stdout).push(...bytes);
      const text = decoders[fd].decode(bytes, { stream: true });
      terminal.write(error ? warn(text) : text);
    },
    // The game asks for at most `room` bytes: what has been sent, or, when
    // nothing has, a wait for the next line or the end of the input.
    input(room) {
      return new Promise((resolve) => {
        me.waiting = { room, resolve };
        deliver(me);
      });
    },
  })
    .then((game) => game.ccall('main', 'number', [], [], { async: true }))
    .then(
      (code) => over(me, code, `Koniec gry (kod wyjscia ${code}). Zagraj jeszcze raz: Nowa gra.`),
      (error) => over(me, null, `Gra przerwana: ${error}`),
    );
}

// The whole screen as text, from the first line on, lines that were wrapped
// to fit joined again.
function shown() {
  const buffer = terminal.buffer.active;
  let text = '';
  for (let y = 0; y < buffer.length; ++y) {
    const line = buffer.getLine(y);
    const next = buffer.getLine(y + 1);
    const wraps = next?.isWrapped ?? false;
    text += line.translateToString(!wraps) + (wraps ? '' : '\n');
  }
  return text.replace(/\n+$/, '\n');
}

function setState(state, words) {
  document.body.dataset.state = state;
  status.textContent = words;
}

// The game has ended; once the terminal shows all it wrote, the page says so.
function over(me, code, words) {
  if (me !== run) return;
  me.exitCode = code;
  me.waiting = null;
  terminal.write('', () => {
    if (me !== run) return;
    setState('over', words);
    newGame.hidden = false;
    newGame.focus();
  });
}

// Hands the waiting read what has been sent, or the end of the input.
function deliver(me) {
  const wait = me.waiting;
  if (!wait) return;
  if (me.typed.length > 0 || me.ended) {
    me.waiting = null;
    const bytes = Uint8Array.from(me.typed.splice(0, wait.room));
    document.body.dataset.state = 'running';
    wait.resolve(bytes);
  } else {
    // Waiting, once all that was written before the read is on the screen.
    terminal.write('', () => {
      if (me.waiting === wait) document.body.dataset.state = 'waiting';
    });
  }
}

function send(text) {
  run.typed.push(...encoder.encode(text));
  deliver(run);
}

// The line discipline of a terminal, for the keys that xterm.js passes on.
function keys(data) {
  if (run.ended || run.exitCode !== null || data.startsWith('\x1b')) return; // arrows and the like do nothing
  for (const key of data) {
    if (key === '\r' || key === '\n') {
      terminal.write('\r\n');
      send(run.line + '\n');
      run.line = '';
    } else if (key === '\x7f' || key === '\b') {
      if (run.line) {
        run.line = [...run.line].slice(0, -1).join('');
        terminal.write('\b \b');
      }
    } else if (key === '\x04') {
      // Ctrl-D: the line typed so far goes as it is; on an empty line the
      // input ends, and the game plays on with the last choice.
      if (run.line) {
        send(run.line);
        run.line = '';
      } else {
        run.ended = true;
        deliver(run);
      }
    } else if (key >= ' ') {
      run.line += key;
      terminal.write(key);
    }
  }
}
terminal.onData(keys);

// The big keys type for those who have no keyboard.
for (const button of document.querySelectorAll('#keys [data-keys]')) {
  button.addEventListener('click', () => {
    keys(button.dataset.keys);
    terminal.focus();
  });
}
newGame.addEventListener('click', () => {
  start();
  terminal.focus();
});

start();
terminal.focus();
