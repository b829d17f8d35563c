// The hint: a "Podpowiedź" switch, off unless the player turns it on (and
// then remembered), that shows on each key the most fights the game can
// still win after choosing it, from the same table as the analysis; on a
// fatal choice, the fights already won.
// The figure is drawn by the style (its ::after), not written into the key:
// the key's text stays its digit, and its name begins with it.  The switch
// works from the start; the figures come with the table (`reckoning`, a
// promise of the figures after given moves).
import { device } from './storage.js';
import { say } from './words.js';

const hintKey = 'oprychy:podpowiedz';

export class Hints {
  constructor(toggle, keys, reckoning) {
    Object.assign(this, { toggle, keys, reckon: null });
    this.names = keys.map((key) => key.getAttribute('aria-label'));
    this.figures = null;
    this.run = null;
    toggle.setAttribute('aria-checked', String(device.get(hintKey) === '1'));
    toggle.addEventListener('click', () => {
      const on = toggle.getAttribute('aria-checked') !== 'true';
      toggle.setAttribute('aria-checked', String(on));
      if (on) device.set(hintKey, '1');
      else device.remove(hintKey);
      this.show();
    });
    reckoning.then((reckon) => {
      this.reckon = reckon;
      this.update();
    }, () => {
      toggle.hidden = true; // no table here: no hints
    });
  }

  get on() {
    return this.toggle.getAttribute('aria-checked') === 'true';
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
