// A shared run, opened from its link (#ruchy=...): offered for replay at
// the first screen, a move about every half second, which the player may
// skip to the end.  The replay plays as the keys do: it sends a move, a
// line of one digit, each time the game waits for one, and no move after
// the game is over; skipped, it sends each at once, so that the transcript
// is the game as played.  While it plays, the page is its (the page holds
// the player's controls); the key that skips it stands elsewhere than the
// one that started it, and a second tap of a double tap does nothing.
// Once the player moves himself, the offer goes.  A fragment that is no run
// is said to be none, and the game is an ordinary one.  What it does is
// told as events:
//   offer            the first screen stands, and the replay is offered;
//   playing          the replay begins;
//   send { text }    a move, as a key sends it;
//   step { at, all } the move sent is the at-th of all;
//   done { skipped, at } played out, skipped (by the tap that came at
//                    `at`) or dropped: the page is the player's again.
import { doubleTapMs } from './clocks.js';
import { runPattern } from './game.js';

export { sayReplay } from './words.js';

const stepMs = 500;

// The run a link carries: { moves } for a run, { bad: true } for a link that
// carries none, null for no such link.  (A broken %-escape is no run.)
export function linkedRun(hash) {
  if (!hash.startsWith('#ruchy=')) return null;
  let text;
  try {
    text = decodeURIComponent(hash.slice(7));
  } catch {
    return { bad: true };
  }
  return runPattern.test(text) ? { moves: text } : { bad: true };
}

export class Replay extends EventTarget {
  constructor({ start, skip }, moves) {
    super();
    Object.assign(this, { startKey: start, skipKey: skip, moves });
    this.at = 0; // moves sent
    this.run = null;
    this.playing = false;
    this.done = false;
    this.skipping = false;
    this.awaited = false; // the game waits for the next move
    this.sentAt = -Infinity;
    this.startedAt = -Infinity; // when the tap that began it came
    this.skippedAt = -Infinity; // when the tap that skipped it came
    start.addEventListener('click', (event) => this.begin(event.timeStamp));
    skip.addEventListener('click', (event) => {
      if (event.detail > 0 && event.timeStamp - this.startedAt < doubleTapMs) return;
      this.skippedAt = event.timeStamp;
      this.skip();
    });
  }

  tell(type, detail) {
    this.dispatchEvent(new CustomEvent(type, { detail }));
  }

  // Offered once, at the first screen of the first game.
  follow(run) {
    if (this.run) this.drop();
    this.run = run;
    run.addEventListener('waiting', ({ detail: { first } }) => {
      this.awaited = true;
      if (first && !this.done && !this.playing) {
        this.startKey.hidden = false;
        this.tell('offer');
      } else if (this.playing) this.next();
    });
    run.addEventListener('running', () => (this.awaited = false));
    run.addEventListener('end', () => this.stop());
    run.addEventListener('failure', () => this.stop());
  }

  begin(at) {
    if (this.done || this.playing || !this.run || this.run.over) return;
    this.playing = true;
    this.startedAt = at;
    this.startKey.hidden = true;
    this.skipKey.hidden = false;
    this.tell('playing');
    if (this.awaited) this.next();
  }

  skip() {
    if (!this.playing) return;
    this.skipping = true;
    if (this.awaited) this.next();
  }

  // The game waits: the next move, a step after the last one (at once when
  // skipped), or the end of the replay once all are played.
  next() {
    clearTimeout(this.timer);
    if (this.at >= this.moves.length) {
      this.stop();
      return;
    }
    const wait = this.skipping ? 0 : Math.max(0, this.sentAt + stepMs - performance.now());
    this.timer = setTimeout(() => {
      if (!this.playing || !this.awaited || this.run.over) return;
      this.awaited = false;
      this.sentAt = performance.now();
      this.tell('send', { text: `${this.moves[this.at++]}\n` });
      this.tell('step', { at: this.at, all: this.moves.length });
    }, wait);
  }

  // Played out, skipped, or the game is over: the page is the player's.
  stop() {
    if (this.done) return;
    this.done = true;
    this.playing = false;
    clearTimeout(this.timer);
    this.startKey.hidden = true;
    this.skipKey.hidden = true;
    this.tell('done', { skipped: this.skipping, at: this.skippedAt });
  }

  // The player moved first: no replay on top of his game.
  drop() {
    if (!this.playing) this.stop();
  }
}
