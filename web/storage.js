// What the page keeps on the device, where the browser lets it: the best
// and the hint's switch for good (local), a game in progress and a link's
// offer for this tab only (session), so that two tabs never mix their
// games.  Storage may be missing, refused or full: every call here takes
// that quietly, and `set` says what became of what it was given: 'kept',
// 'full' (the store is here, with no room for it) or 'denied' (the
// browser lets the page keep nothing: storage blocked, or none at all).

// (A store that the browser refuses throws at the first touch, or is not
// there at all; one that is full is still here, and throws at a `set`.)
function area(name) {
  try {
    const store = globalThis[name];
    store.getItem('oprychy');
    return store;
  } catch {
    return null;
  }
}

function keeper(store) {
  return {
    here: store !== null,
    get(key) {
      try {
        return store?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    set(key, value) {
      if (!store) return 'denied';
      try {
        store.setItem(key, value);
        return 'kept';
      } catch {
        // a full store keeps no stale half of it
        this.remove(key);
        return 'full';
      }
    },
    remove(key) {
      try {
        store?.removeItem(key);
      } catch {
        // nothing kept, nothing to take away
      }
    },
  };
}

export const device = keeper(area('localStorage'));
export const tab = keeper(area('sessionStorage'));
