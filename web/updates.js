// Offline, and on a home screen: the service worker keeps the whole site,
// once the page says it may (`ready`: once the game is here; the page
// makes this once the table is).  When a new build's worker takes over, the page reloads into it at
// once if nothing has been played yet, else at the next new game, and says
// so in a notice of its own.  `worker` is the worker's script, as the
// page's policy allows it.

export class Updates {
  // `startedWith`: the worker that had the page when it began (null for
  // none), as this may come later; `own(worker)`: the worker if it is this
  // site's (its folder's), else null.
  constructor(notice, ready, worker, startedWith, own) {
    this.notice = notice;
    this.played = false; // the player has sent something on this page
    this.waiting = false; // a new build is ready to play
    if (!('serviceWorker' in navigator)) return;
    const { serviceWorker } = navigator;
    // (The first worker to take charge of a page that had none is this
    // build's own.)
    let controlled = Boolean(startedWith);
    const changed = () => {
      if (!own(serviceWorker.controller)) return;
      if (!controlled) {
        controlled = true;
        return;
      }
      if (!this.played) location.reload();
      else {
        this.waiting = true;
        notice.hidden = false;
      }
    };
    serviceWorker.addEventListener('controllerchange', changed);
    // (One that took over before this was here.)
    if (own(serviceWorker.controller) !== startedWith) changed();
    ready.then(() => serviceWorker.register(worker)).catch(() => {});
  }

  // A new game: into the new build, if one waits.
  reloads() {
    if (this.waiting) location.reload();
    return this.waiting;
  }
}
