// Sharing a fallen run: a short text of it and a link that replays it
// (#ruchy=...), by the system's sharing where the browser has it, else to
// the clipboard, and where neither will, shown on the page, selected, for
// the player to copy himself.  What became of it is said beside the
// button; the end's own words stay.  A run replayed from someone's link
// is his, not the player's: it is not offered.
import { plainChoice } from './game.js';
import { say } from './words.js';

export class Share {
  constructor({ button, said, text }) {
    Object.assign(this, { button, said, text });
    this.what = null;
    this.guesses = [];
    button.addEventListener('click', () => this.share());
  }

  // A new game, whose plain lines the game took are noted, newest first:
  // the fatal one among them is the player's own choice.
  follow(run) {
    this.offer(null);
    this.guesses = [];
    run.addEventListener('taken', ({ detail: { text } }) => {
      const plain = text.match(plainChoice);
      if (plain) this.guesses.unshift(plain[1]);
    });
  }

  // The fatal choice as the page best knows it: the plain lines the game
  // took, newest first, then the last thug fought (the end of the input
  // fights him on).
  fatalGuesses(moves) {
    return [...this.guesses, ...moves.slice(-1)];
  }

  // The run to share, or null for none.
  offer(what) {
    this.what = what;
    this.said.hidden = true;
    this.text.hidden = true;
  }

  async share() {
    if (!this.what) return;
    const { wins, best, moves } = this.what;
    const url = new URL(`#ruchy=${moves}`, location.href).href;
    const text = say.shareText(wins, best, moves);
    const whole = `${text} ${url}`; // where only one text goes
    if (navigator.share) {
      try {
        await navigator.share({ title: 'Oprychy', text, url });
        return;
      } catch (error) {
        if (error?.name === 'AbortError') return; // the player changed his mind
      }
    }
    try {
      await navigator.clipboard.writeText(whole);
      this.tell(say.copied);
      return;
    } catch {
      // no clipboard here, or no leave to write to it
    }
    this.text.value = `${text}\n${url}`;
    this.text.hidden = false;
    // As tall as the text, the link's moves in view.
    this.text.style.height = 'auto';
    this.text.style.height = `${this.text.scrollHeight + this.text.offsetHeight - this.text.clientHeight}px`;
    this.tell(say.selectToCopy);
    this.text.focus({ preventScroll: true });
    this.text.select();
    this.text.scrollIntoView({ block: 'nearest' });
  }

  tell(words) {
    this.said.textContent = words;
    this.said.hidden = false;
  }
}
