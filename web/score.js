// The fights won in this game, and the best, kept on this device where the
// browser lets the page keep it, as soon as it is beaten.  Only a whole
// number from 0 to the most a game can win is a best: anything else found
// in storage is 0, and is written over.  The best only ever goes up: each
// tab reads the stored one before it writes, and shows what another tab
// has written.  A game replayed from someone's link is not the player's
// own, and beats nothing.
import { mostWins } from './game.js';
import { device } from './storage.js';
import { say } from './words.js';

const bestKey = 'oprychy:rekord';
const bestIn = (text) => (/^(?:[0-9]|1[0-3])$/.test(text ?? '') ? Number(text) : 0);
const stored = () => bestIn(device.get(bestKey));

export class Score {
  constructor({ wins, best, where }) {
    this.winsView = wins;
    this.bestView = best;
    const text = device.get(bestKey);
    this.best = bestIn(text);
    if (text !== null && text !== String(this.best)) device.set(bestKey, String(this.best));
    if (!device.here) for (const place of where) place.textContent = say.thisVisit;
    this.wins = 0;
    this.own = true; // this game is the player's own play, not a replay
    this.show(0);
    addEventListener('storage', (event) => {
      if (event.key !== bestKey) return;
      this.best = Math.max(this.best, stored());
      this.show(this.wins);
    });
  }

  // A new game's score, following `run`.
  follow(run) {
    this.own = true;
    this.show(0);
    run.addEventListener('turn', (event) => this.show(event.detail.wins));
  }

  // This game is someone else's run, replayed: it beats no best.
  disown() {
    this.own = false;
  }

  show(wins) {
    this.wins = wins;
    if (this.own && wins > this.best && wins <= mostWins) {
      this.best = Math.max(wins, stored());
      if (this.best === wins) device.set(bestKey, String(wins));
    }
    this.winsView.textContent = wins;
    this.bestView.textContent = this.best;
  }
}
