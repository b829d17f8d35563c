// The transcript: what the game wrote, as plain text that the browser wraps
// between words and a screen reader reads out, standard error set apart in
// its own colour with a word for a screen reader at the start of each of
// its lines (not in the text: a copy is the console's), and what the
// player sent where a terminal echoes it.  Each new turn begins at a mark
// of its own; the newest is kept in view from its first line.  A very long
// game (a pasted flood) keeps only its newest part on the page, as a
// terminal's scrollback does, with a word at the top.
import { turnMark } from './game.js';
import { say } from './words.js';

const keptChars = 100000;

// The height the page has to lay itself out in: what is visible of it
// (less an on-screen keyboard), at its own scale.  A pinch zoom shows
// less of the page, larger; it does not give the page less room.
const visibleHeight = () => (window.visualViewport ? visualViewport.height * visualViewport.scale : innerHeight);

export class Transcript {
  constructor(element, keys, early) {
    this.element = element;
    this.keys = keys; // a number key, to stay in view with the newest turn
    this.run = null;
    // The game's first screen, in the page from the start (index.html):
    // each game begins with it on the page, and the game's own output goes
    // on from it, not written twice.  (After it, maybe, the first move and
    // the game's answer to it, as the build knew them: index.html showed
    // them before the game was here, `early.answer`.)
    this.early = early;
    const shown = [...element.childNodes];
    this.first = shown.slice(0, early?.answer?.at ?? shown.length).map((node) => node.cloneNode(true));
    this.firstText = this.first.map((node) => node.textContent).join('');
    this.given = 0; // characters of this game's output that the page showed before the game wrote them
    this.givenText = ''; // and what they are
    this.answered = null; // the first move's echo that the page showed, and where it stands: { at, node, sent }
    this.cutChars = 0; // characters of the transcript no longer on the page
    this.shownChars = 0; // characters of the transcript on the page now
    this.frame = 0;
    // The visible area changes (a keyboard, a turn of the phone): the page
    // takes just that much, and the newest turn stays in view.  The room
    // is counted in the text's real size (a minimum font size enlarges the
    // text and its lines, not the rem that a media query counts in), and
    // told to the style as html[data-room]: little height ("short"), very
    // little while the player types in the line, his keyboard up ("tiny"),
    // little width ("narrow").
    const fit = () => {
      const root = document.documentElement;
      const style = getComputedStyle(this.element);
      const line = parseFloat(style.lineHeight);
      const size = line / parseFloat(style.getPropertyValue('--line-height')) || parseFloat(style.fontSize);
      const height = visibleHeight();
      const width = root.clientWidth;
      const typing = document.activeElement?.id === 'line';
      const room = [[height <= 30 * size, 'short'], [typing && height <= 12 * size, 'tiny'], [width <= 18 * size, 'narrow']]
        .filter(([is]) => is).map(([, name]) => name).join(' ');
      // (Only a change of room moves the turn: a focus that moves within
      // the same room leaves the transcript where the player has it.)
      const seen = `${width} ${height} ${line} ${room}`;
      if (seen === this.room) return;
      this.room = seen;
      root.style.setProperty('--visible-height', `${height}px`);
      if (line) root.style.setProperty('--line-px', `${line}px`);
      root.dataset.room = room;
      this.revealSoon();
    };
    window.visualViewport?.addEventListener('resize', fit);
    addEventListener('resize', fit);
    addEventListener('focusin', fit);
    addEventListener('focusout', fit);
    fit();
  }

  // A new game's transcript, beginning with the first screen, following
  // `run`.
  follow(run) {
    // (The first game finds the first screen there already, and a screen
    // reader hears it once.)
    const answer = this.run ? null : this.early?.answer;
    if (this.run) this.element.replaceChildren(...this.first.map((node) => node.cloneNode(true)));
    this.run = run;
    this.cutChars = 0;
    this.givenText = this.firstText + (answer?.text ?? '');
    this.given = this.givenText.length;
    this.shownChars = this.given + (answer?.sent.length ?? 0);
    this.answered = answer ? { at: this.firstText.length, node: this.element.childNodes[answer.at], sent: answer.sent } : null;
    run.addEventListener('output', ({ detail: { fd, text, from, turns } }) =>
      (fd === 1 ? this.show(text, from, turns) : this.error(text)));
    run.addEventListener('sent', ({ detail: { text } }) => this.echo(text));
    // (A game that could not run gave no answer: the one the page showed
    // for it goes, and the move stands as sent.)
    run.addEventListener('failure', () => {
      if (run.stdoutLength > 0 || !this.answered || this.given === this.firstText.length) return;
      if (!this.element.contains(this.answered.node)) return; // (cut with a flood sent after it)
      while (this.element.lastChild && this.element.lastChild !== this.answered.node) this.element.lastChild.remove();
      this.given = this.firstText.length;
      this.givenText = this.firstText;
      this.shownChars = this.given + this.answered.sent.length;
    });
    for (const type of ['waiting', 'end', 'failure']) run.addEventListener(type, () => this.revealSoon());
  }

  // The same, in the next frame, once the views have written what they
  // write: one layout of the page for them all.
  revealSoon() {
    this.revealing ||= requestAnimationFrame(() => {
      this.revealing = 0;
      this.reveal();
    });
  }

  // Whether the page has the first screen before the game writes it.
  get ready() {
    return this.firstText.length > 0;
  }

  // Standard output, joined to the output before it, a mark where each turn
  // begins.
  show(text, from, turns) {
    if (from < this.given) {
      // The part the page showed already: the game's words, or what the
      // page showed gives way to them, the first move where it was sent.
      const known = Math.min(text.length, this.given - from);
      if (text.slice(0, known) !== this.givenText.slice(from, from + known)) {
        const written = this.givenText.slice(0, from) + text;
        const before = [];
        for (let at = written.indexOf(turnMark); at >= 0 && at < from; at = written.indexOf(turnMark, at + 1)) before.push(at);
        const all = [...before, ...turns.filter((turn) => turn >= from)];
        const echo = this.answered;
        this.element.replaceChildren();
        this.given = this.shownChars = 0;
        this.givenText = '';
        const cut = echo ? Math.min(echo.at, written.length) : written.length;
        this.show(written.slice(0, cut), 0, all.filter((turn) => turn < cut));
        if (echo) {
          this.element.append(echo.node);
          this.shownChars += echo.sent.length;
          this.show(written.slice(cut), cut, all.filter((turn) => turn >= cut));
        }
        return;
      }
      text = text.slice(known);
      from += known;
      if (!text) return;
    }
    let at = from; // where `text` begins in standard output
    if (text.length > keptChars) {
      // Too much at once: the page keeps only the newest part of it.
      const dropped = text.length - keptChars;
      this.cutChars += this.shownChars + dropped;
      this.element.replaceChildren();
      this.shownChars = 0;
      text = text.slice(dropped);
      at += dropped;
    }
    for (const turn of turns) {
      if (turn < at) continue;
      this.append(text.slice(0, turn - at));
      text = text.slice(turn - at);
      at = turn;
      const mark = document.createElement('span');
      mark.className = 'turn';
      this.element.append(mark);
    }
    this.append(text);
    this.trim();
    this.later();
  }
  append(text) {
    if (!text) return;
    const last = this.element.lastChild;
    if (last?.nodeType === Node.TEXT_NODE) last.appendData(text);
    else this.element.append(text);
    this.shownChars += text.length;
  }

  error(text) {
    const last = this.element.lastChild;
    let error = last?.classList?.contains('stderr') && !last.textContent.endsWith('\n') ? last : null;
    for (const [i, piece] of (text.match(/[^\n]*\n|[^\n]+/g) ?? []).entries()) {
      if (!error || (i > 0 && error.textContent.endsWith('\n'))) {
        // (The word is the style's, from the line's data-word: a screen
        // reader says it, and a copy of the transcript has none of it.)
        error = document.createElement('span');
        error.className = 'stderr';
        error.dataset.word = say.errorWord;
        this.element.append(error);
      }
      error.append(piece);
      this.shownChars += piece.length;
    }
    this.later();
  }

  // What the player sent (a pasted flood: only its end stays).
  echo(text) {
    // (The first move that the page showed already, with its answer.)
    if (this.answered?.sent === text && !this.answered.echoed) {
      this.answered.echoed = true;
      return;
    }
    if (text.length > keptChars) {
      this.cutChars += this.shownChars + text.length - keptChars;
      this.element.replaceChildren();
      this.shownChars = 0;
      text = text.slice(-keptChars);
    }
    const line = document.createElement('span');
    line.className = 'echo';
    line.textContent = text;
    this.element.append(line);
    this.shownChars += text.length;
    this.trim();
    this.later();
  }

  // Keeps the transcript to about its newest `keptChars` characters, with a
  // word at the top of how much it keeps once anything is gone.
  trim() {
    let excess = this.shownChars - keptChars;
    if (excess > keptChars / 4) {
      this.element.querySelector('.cut')?.remove();
      for (let node = this.element.firstChild; node && excess > 0; node = this.element.firstChild) {
        const length = node.textContent.length;
        if (node.nodeType === Node.TEXT_NODE && length > excess) {
          node.deleteData(0, excess);
          this.cutChars += excess;
          this.shownChars -= excess;
          excess = 0;
        } else {
          node.remove();
          this.cutChars += length;
          this.shownChars -= length;
          excess -= length;
        }
      }
    }
    if (!this.cutChars) return;
    let cut = this.element.firstChild?.classList?.contains('cut') ? this.element.firstChild : null;
    if (!cut) {
      cut = document.createElement('span');
      cut.className = 'cut';
      this.element.prepend(cut);
    }
    cut.textContent = say.cut(keptChars, this.cutChars);
  }

  // Once a frame: the newest turn in view.
  later() {
    this.frame ||= requestAnimationFrame(() => {
      this.frame = 0;
      this.reveal();
    });
  }
  // The newest turn in view from its first line (the status line and the
  // thugs' strengths, which the choice is made by), the rest of it below as
  // far as it fits; the earlier turns above, to scroll back to.  At the end
  // of a game, its last words.
  reveal() {
    const marks = this.element.getElementsByClassName('turn');
    const newest = marks[marks.length - 1];
    const end = this.element.scrollHeight - this.element.clientHeight;
    const playing = this.run && !this.run.over;
    this.element.scrollTop = newest && playing ? Math.min(newest.offsetTop, end) : end;
    // Where the page itself scrolls (large text), it keeps the number keys
    // in view under the turn, unless the player is typing in the line.
    if (!playing || !this.keys || document.activeElement?.id === 'line') return;
    const top = this.element.getBoundingClientRect().top;
    const bottom = this.keys.getBoundingClientRect().bottom;
    const height = visibleHeight();
    if (top < 0 || bottom - top > height) this.element.scrollIntoView({ block: 'start' });
    else if (bottom > height) this.keys.scrollIntoView({ block: 'end' });
  }
}
