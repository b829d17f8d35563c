// Where the page stands, known in this one place: the controls, the status
// line and the style (body[data-state]) draw from it, and keep no flag of
// their own.  The stands, and what each allows:
//   loading    the game is on its way.  With its first screen on the page
//              (`live`), the keys and the line take what the player sends,
//              and it waits for the game, as a terminal keeps what is typed
//              ahead; without it, nothing is taken yet.
//   running    the game plays what it has; the player may send more.
//   waiting    the game waits for the player.
//   replaying  a link's run, or the game this tab left, plays for the
//              player (`held`): nothing he sends reaches the game.
//   over       the game has ended; another may be asked for.
//   failed     the game could not run; the page may be tried again.
// It follows the run's events, and the page's holds; each change is told
// as `change`.
export class PageState extends EventTarget {
  // A new game, `run`: `live` when its first screen is on the page.
  follow(run, live) {
    const on = (type, patch) => run.addEventListener(type, ({ detail }) => this.set(patch(detail)));
    on('running', () => ({ stand: 'running', started: true }));
    on('waiting', ({ chosen, rebuked }) => ({ stand: 'waiting', started: true, live: true, chosen, rebuked }));
    on('inputend', () => ({ ended: true }));
    on('end', () => ({ stand: 'over' }));
    on('failure', () => ({ stand: 'failed' }));
    // (`started`: the game has had its input; `sentEarly`: the player sent
    // something before that; `ended`: the input has ended.)
    this.set({ stand: 'loading', live, held: false, chosen: false, rebuked: false, started: false, sentEarly: false, ended: false });
  }

  set(patch) {
    Object.assign(this, patch);
    this.dispatchEvent(new Event('change'));
  }

  // The game is still there to play.
  get playing() {
    return this.stand !== 'over' && this.stand !== 'failed';
  }
  // The stand as the page shows it.
  get shown() {
    return this.held && this.playing ? 'replaying' : this.stand;
  }
  // What the player sends goes to the game (or waits for it).
  get sends() {
    return this.live && !this.held && this.playing && !this.ended;
  }
  // "Walcz do końca" may end the input: a thug was chosen.
  get ends() {
    return this.sends && this.chosen;
  }
}
