// The hint: a "Podpowiedź" switch, off unless the player turns it on (and
// then remembered), that shows on each key the most fights the game can
// still win after choosing it, from the same table as the analysis; on a
// fatal choice, the fights already won.
import { hints } from './analysis.js';
import { storage } from './score.js';
import { say } from './words.js';

const hintKey = 'oprychy:podpowiedz';

export class Hints {
  constructor(toggle, keys, tree) {
    Object.assign(this, { toggle, keys, tree: null });
    this.names = keys.map((key) => key.getAttribute('aria-label'));
    this.figures = null;
    this.run = null;
    toggle.setAttribute('aria-checked', String(storage?.getItem(hintKey) === '1'));
    toggle.addEventListener('click', () => {
      const on = toggle.getAttribute('aria-checked') !== 'true';
      toggle.setAttribute('aria-checked', String(on));
      if (on) storage?.setItem(hintKey, '1');
      else storage?.removeItem(hintKey);
      this.show();
    });
    tree.then((table) => {
      this.tree = table;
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
    run.addEventListener('waiting', () => this.run === run && this.update());
    run.addEventListener('end', () => this.run === run && this.update());
  }

  update() {
    this.figures = this.tree && this.run && !this.run.over ? hints(this.tree, this.run.moves) : null;
    this.show();
  }

  show() {
    const figures = this.on ? this.figures : null;
    this.keys.forEach((key, i) => {
      key.querySelector('.hint')?.remove();
      key.setAttribute('aria-label', figures ? say.hintName(this.names[i], figures[i]) : this.names[i]);
      if (!figures) return;
      const mark = document.createElement('span');
      mark.className = 'hint';
      mark.setAttribute('aria-hidden', 'true');
      mark.textContent = figures[i];
      key.append(mark);
    });
  }
}
