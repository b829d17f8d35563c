// Sharing a fallen run: a short text of it and a link that replays it
// (#ruchy=...), by the system's sharing where the browser has it, else to
// the clipboard, and where neither will, shown on the page, selected, for
// the player to copy himself.  What became of it is said beside the
// button; the end's own words stay.  A run replayed from someone's link
// is his, not the player's: it is not offered.
import { sayFallen as say } from './words.js';

export class Share {
  constructor({ button, said, text }) {
    Object.assign(this, { button, said, text });
    this.what = null;
    button.addEventListener('click', () => this.share());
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
    // (The page's own address and the run: nothing of the query the page
    // was opened by, which may be someone's token or a tracker's tag.)
    const url = `${location.origin}${location.pathname}#ruchy=${moves}`;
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
