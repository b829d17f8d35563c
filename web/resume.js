// A game in progress, kept for this tab as it is played, so that a reload,
// or a phone that put the tab away while the player was elsewhere, brings
// it back as he left it.  The game is a function of what it was sent: each
// text sent is kept, in order, and on return given to the game again, each
// when it waits for it, as it was sent then.  A finished game is not kept,
// nor one too long to keep (a pasted flood); each tab keeps its own.  What
// it does is told as events:
//   send { text, last }  the next text kept, for the game (`last`: all
//                  of it given back with this one);
//   done           all given back: the page is the player's again;
//   kept { kept }  what became of the game as now played: 'kept' in the
//                  tab, or not, for there is no room ('full'), the
//                  browser keeps nothing ('denied'), or the game is too
//                  long to give back ('long').
import { tab } from './storage.js';

export const gameKey = 'oprychy:gra';
const mostChars = 1 << 20;

// The game kept in this tab: { sent, own } (`own` false once it began as
// someone's replay), or null.
function kept() {
  try {
    const game = JSON.parse(tab.get(gameKey));
    if (Array.isArray(game?.sent) && game.sent.length && game.sent.every((text) => typeof text === 'string'))
      return { sent: game.sent, own: game.own !== false };
  } catch {
    // nothing readable kept
  }
  return null;
}

export class Resume extends EventTarget {
  constructor() {
    super();
    this.left = kept(); // what the last page of this tab left, until taken
    this.game = null;
  }

  tell(type, detail) {
    this.dispatchEvent(new CustomEvent(type, { detail }));
  }

  // The game that the last page of this tab left, once.
  take() {
    const left = this.left;
    this.left = null;
    return left;
  }

  // A new game, kept as it is played; given what a kept game was sent, it
  // is given that first.  (Until all of it is given back, the kept game
  // stays kept as a whole: a reload meanwhile brings all of it back.)
  follow(run, { sent = [], own = true } = {}) {
    this.game?.stop.abort();
    const game = { sent: [], own, chars: 0, stop: new AbortController() };
    this.game = game;
    if (!sent.length) tab.remove(gameKey);
    const on = (type, handler) => run.addEventListener(type, handler, { signal: game.stop.signal });
    on('sent', ({ detail: { text } }) => {
      game.sent.push(text);
      game.chars += text.length;
      if (game.chars <= mostChars) {
        if (game.sent.length >= sent.length) this.save();
        return;
      }
      game.stop.abort();
      tab.remove(gameKey);
      this.tell('kept', { kept: 'long' });
    });
    // (A game that failed stays kept, for "Spróbuj ponownie".)
    on('end', () => {
      game.stop.abort();
      tab.remove(gameKey);
    });
    on('failure', () => game.stop.abort());
    if (!sent.length) return;
    let at = 0;
    const giving = new AbortController();
    const next = () => {
      if (at >= sent.length) {
        giving.abort();
        this.tell('done');
        return;
      }
      setTimeout(() => this.game === game && !run.over && this.tell('send', { text: sent[at], last: ++at === sent.length }));
    };
    run.addEventListener('waiting', next, { signal: giving.signal });
    run.addEventListener('end', () => {
      giving.abort();
      this.tell('done');
    }, { signal: giving.signal });
  }

  // This game began as someone's replay.
  disown() {
    if (!this.game) return;
    this.game.own = false;
    this.save();
  }

  save() {
    const game = this.game;
    if (game && !game.stop.signal.aborted && game.sent.length)
      this.tell('kept', { kept: tab.set(gameKey, JSON.stringify({ sent: game.sent, own: game.own })) });
  }
}
