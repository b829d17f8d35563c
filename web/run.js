// One run of the game, as one start of it in a console: the program's
// standard input is what the player sends, a line at a time, and its
// standard output and error are told to whoever listens.  The run knows
// nothing of the page; views subscribe to its events:
//   output   { fd, text, from, turns }: what the game wrote (standard output
//            once a frame, or as the game waits or ends; `from` is where the
//            text begins in standard output, `turns` where the turns in it
//            begin);
//   sent     { text }: what the player sent, where a terminal echoes it;
//   turn     { turns, wins }: a new turn is shown;
//   running  the game has its input and plays;
//   taken    { text }: a line sent is now wholly in the game's hands;
//   waiting  { first, rebuked, chosen }: the game waits for the player
//            (`first` at its first screen; `chosen` when the last number
//            read named a thug, so that the input may end);
//   inputend the input has ended (the game plays on with the last choice);
//   end      { code }: the game is over, with its exit status;
//   failure  { error, what }: the game could not be started or run.
// A run that the page has put aside for another (retire) tells nothing
// more: whoever hears a run's event hears it of the game on the page.
import { joined } from './bytes.js';
import { TurnReader } from './turns.js';

// The game runs this long at a time before the page gets its turn to draw.
const sliceMs = 30;
// Standard output is read once a frame, or at once past this many bytes.
const batchLimit = 1 << 20;

const encoder = new TextEncoder();

export class Run extends EventTarget {
  constructor(program) {
    super();
    this.program = program;
    this.typed = new Uint8Array(); // sent, not yet read by the game
    this.ended = false; // the input has ended
    this.exitCode = null;
    this.failed = false;
    this.stdoutLength = 0; // bytes of standard output so far
    this.stderr = '';
    this.wins = 0;
    this.retired = false; // another game has the page
    this.reader = new TurnReader();
    this.sentLines = []; // the lines sent, not yet handed to the game
    this.hash = { a: 0x811c9dc5, b: 0x050c5d1f };
    this.waiting = null;
    this.outChars = 0; // characters of standard output so far
    this.batch = [];
    this.batchBytes = 0;
    this.frame = 0;
    this.delivering = 0; // a delivery waits for its task
    this.sliceStart = 0;
    this.decoder = new TextDecoder();
    this.errors = new TextDecoder();
  }

  tell(type, detail) {
    if (!this.retired) this.dispatchEvent(new CustomEvent(type, { detail }));
  }

  get over() {
    return this.exitCode !== null || this.failed || this.retired;
  }

  // Another game takes the page: this one stops where it stands, and is
  // heard of no more.
  retire() {
    this.retired = true;
    this.waiting = null;
    cancelAnimationFrame(this.frame);
    clearTimeout(this.delivering);
  }

  // A digest of standard output, for whoever checks it against the console
  // game: two 32-bit FNV-1a hashes from different offsets.
  stdoutDigest() {
    this.drain();
    return this.hash.a.toString(16).padStart(8, '0') + this.hash.b.toString(16).padStart(8, '0');
  }

  async start() {
    try {
      const { loadGame, module } = await this.program;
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
          output: (fd, bytes) => {
            if (this.over) return;
            if (fd === 1) {
              this.stdoutLength += bytes.length;
              this.batch.push(bytes);
              if ((this.batchBytes += bytes.length) > batchLimit) this.drain();
              else this.frame ||= requestAnimationFrame(() => this.drain());
            } else {
              this.drain();
              const text = this.errors.decode(bytes, { stream: true });
              this.stderr += text;
              if (text) this.tell('output', { fd, text });
            }
          },
          // What has been sent, at once, while the game has not held the
          // page too long; else null, and the game waits for `input`.
          inputNow: (room) => (performance.now() - this.sliceStart > sliceMs ? null : this.take(room)),
          // At most `room` bytes: what has been sent, or, when nothing has,
          // a wait for the next line or the end of the input; in a task of
          // its own, after the page has had its turn.  (When the game waits
          // for the player, what it wrote is on the page at once, not a
          // frame later.)
          input: (room) => {
            if (!this.typed.length && !this.ended) this.drain();
            return new Promise((resolve) => {
              this.waiting = { room, resolve };
              setTimeout(() => this.deliver());
            });
          },
          // (The page says it in the player's words, as any fault of the
          // game's own.)
          onAbort: (what) => this.fail(new Error('the game aborted'), what),
        }),
      ]);
      if (this.over) return;
      this.tell('running');
      this.sliceStart = performance.now();
      this.deliver();
      const code = await game.ccall('main', 'number', [], [], { async: true });
      if (this.over) return;
      this.drain();
      this.exitCode = code;
      this.waiting = null;
      this.tell('end', { code });
    } catch (error) {
      this.fail(error);
    }
  }

  // The game could not be fetched, started or run.
  fail(error, what) {
    if (this.over) return;
    this.drain();
    this.failed = true;
    this.waiting = null;
    this.tell('failure', { error, what });
  }

  // Reads the gathered standard output: its digest, its text, its turns.
  drain() {
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    if (!this.batchBytes) return;
    const bytes = joined(this.batch, this.batchBytes);
    this.batch = [];
    this.batchBytes = 0;
    let { a, b } = this.hash;
    for (let i = 0; i < bytes.length; ++i) {
      a = Math.imul(a ^ bytes[i], 0x01000193) >>> 0;
      b = Math.imul(b ^ bytes[i], 0x01000193) >>> 0;
    }
    this.hash = { a, b };
    const text = this.decoder.decode(bytes, { stream: true });
    if (text) this.read(text);
  }

  // The new text, told with the turns that begin in it.
  read(text) {
    const turns = this.reader.read(text, this.outChars);
    const from = this.outChars;
    this.outChars += text.length;
    this.tell('output', { fd: 1, text, from, turns });
    if (turns.length) {
      this.wins = Math.max(0, this.turns - 1);
      this.tell('turn', { turns: this.turns, wins: this.wins });
    }
  }
  get turns() {
    return this.reader.turns;
  }
  get rebuked() {
    return this.reader.rebuked;
  }
  // The thugs fought and survived, as the turns show them.
  get moves() {
    return this.reader.moves;
  }

  // At most `room` bytes of what has been sent, none at the end of the
  // input, or null when the game must wait for more.
  take(room) {
    if (this.typed.length > 0) {
      const bytes = this.typed.slice(0, room);
      this.typed = this.typed.subarray(bytes.length);
      // The lines now wholly in the game's hands: a plain one names the
      // thug that the player chose.
      let handed = bytes.length;
      while (this.sentLines.length && handed > 0) {
        const line = this.sentLines[0];
        const part = Math.min(handed, line.bytes - line.handed);
        line.handed += part;
        handed -= part;
        if (line.handed < line.bytes) break;
        this.sentLines.shift();
        this.tell('taken', { text: line.text });
      }
      return bytes;
    }
    return this.ended ? new Uint8Array() : null;
  }

  // Hands the waiting read what has been sent, or the end of the input; or
  // says that the game waits for the player.
  deliver() {
    const wait = this.waiting;
    if (!wait || this.over) return;
    const bytes = this.take(wait.room);
    if (bytes) {
      this.waiting = null;
      this.sliceStart = performance.now();
      this.tell('running');
      wait.resolve(bytes);
      return;
    }
    // (What the game wrote is on the page already: see `input`.)
    const first = !this.waited;
    this.waited = true;
    // A thug was chosen when a fight followed a number and no rebuke since.
    this.tell('waiting', { first, rebuked: this.rebuked, chosen: this.turns >= 2 && !this.rebuked && !this.ended });
  }

  // A line typed, or a part of one, as UTF-8 bytes exactly as typed.
  send(text) {
    if (this.ended || this.over) return false;
    this.drain();
    this.tell('sent', { text });
    const bytes = encoder.encode(text);
    const typed = new Uint8Array(this.typed.length + bytes.length);
    typed.set(this.typed);
    typed.set(bytes, this.typed.length);
    this.typed = typed;
    this.sentLines.push({ text, bytes: bytes.length, handed: 0 });
    this.deliverSoon();
    return true;
  }

  // The end of the input: the game plays on with the last choice.
  endInput() {
    if (this.ended || this.over) return false;
    this.ended = true;
    this.tell('inputend');
    this.deliverSoon();
    return true;
  }

  // The game plays what it was sent in a task of its own, not in that of
  // the tap or the key that sent it: on a slow phone the page answers the
  // tap first, and neither task holds it long.
  deliverSoon() {
    // (The game has its input now: it waits no more.)
    if (this.waiting && !this.delivering) this.tell('running');
    this.delivering ||= setTimeout(() => {
      this.delivering = 0;
      this.deliver();
    });
  }
}
