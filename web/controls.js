// The player's side of the console: the line to type in, the big keys 1, 2
// and 3 for a thumb, "Walcz do końca" (Ctrl-D), and the status line that
// says what to do now, in the words of the hand in use.  Which of them act
// is the page's stand (state.js): none before the game's first screen
// stands, and none that a double tap or a late Enter would turn into a
// loss.  What the player does is told as events:
//   send { text }  a line typed, or a part of one (Ctrl-D on a part line);
//   endinput       the end of the input (Ctrl-D on an empty line);
//   newgame        another game, asked for;
//   moved          the player himself sent something.
import { doubleTapMs } from './clocks.js';
import { say } from './words.js';

// Keys pressed this soon after the end are the last game's, not a new one's.
const endQuietMs = 1000;
// The second tap that confirms "Walcz do końca" is awaited this long.
const confirmMs = 4000;

export class Controls extends EventTarget {
  constructor(state, $) {
    super();
    this.state = state;
    Object.assign(this, {
      status: $('status'), field: $('line'), sendKey: $('send'), endKey: $('end-input'), newGame: $('new-game'),
      retry: $('retry'), form: $('line-form'),
    });
    this.numberKeys = [...document.querySelectorAll('#keys [data-line]')];
    this.endWords = this.endKey.textContent;
    this.quietUntil = 0; // no tap acts before this moment
    this.endedAt = -Infinity;
    this.tapped = null; // the last tap on a number key: { key, at }
    // The hand in use: a finger on a touch screen, or a keyboard and a
    // mouse.  The words and the focus follow it.
    this.touching = matchMedia('(pointer: coarse)').matches;
    addEventListener('pointerdown', (event) => (this.touching = event.pointerType === 'touch' || event.pointerType === 'pen'), true);
    this.wire();
    state.addEventListener('change', () => this.update());
  }

  tell(type, detail) {
    this.dispatchEvent(new CustomEvent(type, { detail }));
  }
  byTouch(event) {
    return (event.pointerType ? event.pointerType !== 'mouse' : this.touching) && event.detail !== 0;
  }
  // (A tap or a click is the second of a double tap just after the last
  // one that mattered; a key typed is not.  A tap's time is when the finger
  // came down, event.timeStamp, not when a busy page got round to it.)
  tooSoon(event) {
    return event.detail > 0 && event.timeStamp < this.quietUntil;
  }
  quiet(from = performance.now()) {
    this.quietUntil = from + doubleTapMs;
  }

  // The keys, the line and "Walcz do końca" as the page's stand allows.
  update() {
    const { sends, ends, shown } = this.state;
    for (const control of [this.field, this.sendKey, ...this.numberKeys]) control.disabled = !sends;
    this.endKey.disabled = !ends;
    if (!ends) this.disarm();
    document.body.dataset.state = shown;
  }
  // A new game's controls, following `run` (the page's stand follows it
  // already).
  follow(run) {
    const hadFocus = document.activeElement === this.newGame;
    if (this.followed) this.freshLine();
    this.followed = true;
    this.retry.hidden = true;
    this.newGame.hidden = true;
    this.say(this.state.live ? say.prompt(this.touching, false) : say.loading);
    this.rest(hadFocus);
    run.addEventListener('waiting', ({ detail }) => {
      if (this.state.held) return;
      if (detail.first && !this.touching) this.field.focus({ preventScroll: true });
      this.say(say.prompt(this.touching, detail.rebuked));
    });
    run.addEventListener('end', () => {
      this.endedAt = performance.now();
      this.newGame.hidden = false;
      // (In the next frame, with the rest of the end: one layout for all.)
      requestAnimationFrame(() => !run.retired && !this.newGame.hidden && this.newGame.focus({ preventScroll: true }));
    });
    run.addEventListener('failure', () => {
      this.retry.hidden = false;
      this.retry.focus();
    });
  }

  // A new game's line, with nothing of the last game's in its undo history
  // (the browser keeps each line sent there, nodes and all, up to a
  // thousand of them): the field taken out and put back in its place.
  freshLine() {
    const { field } = this;
    const focused = document.activeElement === field;
    const { parentNode, nextSibling } = field;
    field.remove();
    parentNode.insertBefore(field, nextSibling);
    if (focused) field.focus({ preventScroll: true });
  }

  // Whatever else plays the game for a while (a replay, a game given back):
  // nothing the player does reaches it.  Let go, the page asks him again,
  // after the words `before` (if any).  (`lost`: the control that had the
  // focus went with what held them.)
  hold(on, lost = false, before = '') {
    const { state } = this;
    state.set({ held: on });
    if (!on) {
      if (state.started && state.playing) this.say(before + say.prompt(this.touching, state.rebuked));
      this.rest(lost);
    }
  }

  // Words of another part of the page in the status line.  (It speaks to
  // a screen reader: only words that are new.)
  say(words) {
    if (this.status.textContent !== words) this.status.textContent = words;
  }

  // Where the focus goes when the control that had it goes: to the line
  // where there is a keyboard to type with and the line takes it, else to
  // the transcript, where no keyboard comes up.
  // (`lost`: the control that had it is gone already.  On a touch screen a
  // page that has had no focus yet keeps none.)
  rest(lost = false) {
    const at = document.activeElement;
    const none = !at || at === document.body;
    if (!none && !at.hidden && !at.disabled && at.offsetParent !== null) return;
    if (!this.touching && !this.field.disabled) this.field.focus({ preventScroll: true });
    else if (!none || lost) document.getElementById('transcript').focus({ preventScroll: true });
  }

  // A button of the page clicked with a mouse: the line takes the keys back,
  // as after the number keys.
  giveBack(event) {
    if (!this.byTouch(event) && event.detail !== 0 && !this.field.disabled) this.field.focus({ preventScroll: true });
  }

  // A failure in words: with a word for moves that the game never had.
  failed(words) {
    this.say(this.state.sentEarly ? `${words} ${say.notPlayed}` : words);
  }

  // What the player sent before the page's script was here (index.html
  // kept it: `early`), sent now, in order; from now on the keys are these.
  takeEarly(early) {
    if (!early || early.taken) return;
    early.taken = true;
    this.tapped = early.last;
    for (const text of early.sent.splice(0)) this.send(text);
  }

  send(text) {
    // (Before the first game, what is sent waits in index.html's hands.)
    if (!this.state.sends) return;
    if (!this.state.started) {
      this.state.set({ sentEarly: true });
      this.say(say.loading); // the player has moved, and waits for the game
    }
    this.tell('moved');
    this.tell('send', { text });
  }

  // Ctrl-D, as in a terminal: the line typed so far goes as it is; on an
  // empty line the input ends, and the game plays on with the last choice.
  endOfInput() {
    if (!this.state.sends) return;
    if (this.field.value) {
      this.send(this.field.value);
      this.field.value = '';
    } else {
      this.tell('moved');
      this.tell('endinput');
    }
  }

  // "Walcz do końca": the last chosen thug, fought to the end.  One tap
  // only asks; a second one, not part of a double tap, does it.
  disarm() {
    this.armedAt = null;
    clearTimeout(this.disarmTimer);
    this.endKey.textContent = this.endWords;
    delete this.endKey.dataset.armed;
  }

  wire() {
    this.endKey.addEventListener('click', (event) => {
      const now = event.timeStamp;
      if (this.tooSoon(event) || this.endKey.disabled) return;
      if (this.armedAt == null) {
        this.armedAt = now;
        this.endKey.dataset.armed = '';
        this.endKey.textContent = say.confirm(this.byTouch(event));
        this.disarmTimer = setTimeout(() => this.disarm(), confirmMs);
      } else if (now - this.armedAt >= doubleTapMs) {
        this.disarm();
        this.endOfInput();
      }
    });
    this.sendKey.addEventListener('click', (event) => {
      if (this.tooSoon(event)) event.preventDefault();
    });
    this.form.addEventListener('submit', (event) => {
      event.preventDefault();
      if (!this.state.sends) return;
      this.send(this.field.value + '\n');
      this.field.value = '';
      if (!this.touching) this.field.focus();
    });
    this.field.addEventListener('keydown', (event) => {
      this.touching = false;
      if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
        event.preventDefault();
        this.endOfInput();
      }
    });
    // The big keys type for those who have no keyboard.  On a touch screen
    // the focus stays on the key, so that no keyboard comes up; with a
    // mouse and a keyboard, the line takes the keys back.
    for (const key of this.numberKeys) {
      key.addEventListener('click', (event) => {
        if (this.tooSoon(event) || key.disabled) return;
        // (While the game is on its way, taps wait for it: the second tap of
        // a double tap on this key is not a second move; a tap on another
        // key is.)
        if (!this.state.started && event.detail > 0) {
          if (this.tapped?.key === key && event.timeStamp - this.tapped.at < doubleTapMs) return;
          this.tapped = { key, at: event.timeStamp };
        }
        this.send(key.dataset.line + '\n');
        if (this.byTouch(event)) key.focus({ preventScroll: true });
        else this.field.focus();
      });
    }
    this.newGame.addEventListener('click', (event) => {
      const now = event.timeStamp;
      if (now < this.quietUntil || now - this.endedAt < endQuietMs) return;
      this.quiet(now);
      this.tell('newgame');
    });
    // Whatever kept the game from running is tried again: the page asks
    // the host again for what failed ('retry').
    this.retry.addEventListener('click', () => this.tell('retry'));
  }
}
