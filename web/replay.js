// A shared run, opened from its link (#ruchy=...): offered for replay at
// the first screen, a move about every half second, which the player may
// skip to the end.  While it plays, the keys and the line are inert; the
// key that skips it stands elsewhere than the one that started it, and a
// second tap of a double tap does nothing.  Once the player moves himself,
// the offer goes.  A fragment that is no run is said to be none, and the
// game is an ordinary one.
import { doubleTapMs } from './controls.js';
import { say } from './words.js';

const stepMs = 500;
const runPattern = /^[1-3]{1,14}$/;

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

export class Replay {
  constructor({ start, skip }, moves, controls) {
    Object.assign(this, { startKey: start, skipKey: skip, moves, controls });
    this.at = 0;
    this.run = null;
    this.done = false;
    this.startedAt = -Infinity;
    start.addEventListener('click', () => this.begin());
    skip.addEventListener('click', (event) => {
      if (event.detail > 0 && performance.now() - this.startedAt < doubleTapMs) return;
      this.step(true);
    });
    controls.addEventListener('moved', () => this.drop());
  }

  // Offered once, at the first screen of the first game.
  follow(run) {
    if (this.run) this.drop();
    this.run = run;
    run.addEventListener('waiting', (event) => {
      if (event.detail.first && !this.done && this.run === run) {
        this.startKey.hidden = false;
        this.controls.setState('waiting', say.replayOffer(this.moves));
      }
    });
    run.addEventListener('end', () => this.stop());
    run.addEventListener('failure', () => this.stop());
  }

  begin() {
    if (this.done || this.at > 0 || !this.run || this.run.over) return;
    this.startedAt = performance.now();
    this.startKey.hidden = true;
    this.skipKey.hidden = false;
    this.controls.setInert(true);
    this.step(false);
  }

  // The next move, or all that are left.
  step(all) {
    if (this.done || !this.run) return;
    clearTimeout(this.timer);
    while (this.at < this.moves.length && !this.run.over) {
      this.run.send(`${this.moves[this.at++]}\n`);
      this.controls.status.textContent = say.replaying(this.at, this.moves.length);
      if (!all) break;
    }
    if (this.at < this.moves.length && !this.run.over) this.timer = setTimeout(() => this.step(false), stepMs);
    else this.stop();
  }

  // Played out, skipped, or the game is over: the page is the player's.
  stop() {
    if (this.done) return;
    this.done = true;
    clearTimeout(this.timer);
    this.startKey.hidden = true;
    this.skipKey.hidden = true;
    this.controls.setInert(false);
  }

  // The player moved first: no replay on top of his game.
  drop() {
    if (this.at === 0) this.stop();
  }
}
