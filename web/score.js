// The fights won in this game, and the best, kept on this device where the
// browser lets the page keep it, as soon as it is beaten.  Only a whole
// number from 0 to the most a game can win is a best: anything else found
// in storage is 0, and is written over.
import { say } from './words.js';

const bestKey = 'oprychy:rekord';
const mostWins = 13;

// The page's storage, or null where the browser keeps none for it.
export const storage = (() => {
  try {
    localStorage.setItem(`${bestKey}:próba`, '1');
    localStorage.removeItem(`${bestKey}:próba`);
    return localStorage;
  } catch {
    return null;
  }
})();

export class Score {
  constructor({ wins, best, where }) {
    this.winsView = wins;
    this.bestView = best;
    const stored = storage?.getItem(bestKey) ?? null;
    this.best = /^(?:[0-9]|1[0-3])$/.test(stored ?? '') ? Number(stored) : 0;
    if (stored !== null && stored !== String(this.best)) storage.setItem(bestKey, String(this.best));
    if (!storage) for (const place of where) place.textContent = say.thisVisit;
    this.wins = 0;
    this.show(0);
  }

  // A new game's score, following `run`.
  follow(run) {
    this.show(0);
    run.addEventListener('turn', (event) => this.show(event.detail.wins));
  }

  show(wins) {
    this.wins = wins;
    if (wins > this.best && wins <= mostWins) {
      this.best = wins;
      storage?.setItem(bestKey, String(wins));
    }
    this.winsView.textContent = wins;
    this.bestView.textContent = this.best;
  }
}
