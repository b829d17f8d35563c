// The "Podpowiedź" switch: off unless the player turns it on, and then
// remembered on this device.  It works from the first screen; what it
// shows (hints.js) comes later, with the table of games, and hears of each
// turn of it as a `change` event.
import { device } from './storage.js';

const hintKey = 'oprychy:podpowiedz';

export class HintSwitch extends EventTarget {
  constructor(toggle) {
    super();
    this.toggle = toggle;
    toggle.setAttribute('aria-checked', String(device.get(hintKey) === '1'));
    toggle.addEventListener('click', () => {
      const on = !this.on;
      toggle.setAttribute('aria-checked', String(on));
      if (on) device.set(hintKey, '1');
      else device.remove(hintKey);
      this.dispatchEvent(new Event('change'));
    });
  }

  get on() {
    return this.toggle.getAttribute('aria-checked') === 'true';
  }
}
