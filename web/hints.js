// The hint: on each key, while the switch (hint-switch.js) is on, the
// most fights the game can still win after choosing it, from the same
// table as the analysis; on a fatal choice, the fights already won.
// The figure is drawn by the style (its ::after), not written into the key:
// the key's text stays its digit, and its name begins with it.  It comes
// with the table (fallen.js): `reckon` gives the figures after given moves.
import { sayFallen as say } from './words.js';

export class Hints {
  constructor(toggle, keys, reckon) {
    Object.assign(this, { toggle, keys, reckon });
    this.names = keys.map((key) => key.getAttribute('aria-label'));
    this.figures = null;
    this.run = null;
    toggle.addEventListener('change', () => this.show());
  }

  get on() {
    return this.toggle.on;
  }

  follow(run) {
    this.run = run;
    this.figures = null;
    this.show();
    run.addEventListener('waiting', () => this.update());
    run.addEventListener('end', () => this.update());
  }

  update() {
    this.figures = this.reckon && this.run && !this.run.over ? this.reckon(this.run.moves) : null;
    this.show();
  }

  show() {
    const figures = this.on ? this.figures : null;
    this.keys.forEach((key, i) => {
      key.setAttribute('aria-label', figures ? say.hintName(this.names[i], figures[i]) : this.names[i]);
      if (figures) key.dataset.hint = figures[i];
      else delete key.dataset.hint;
    });
  }
}
