// What the page keeps on the device, where the browser lets it: the best
// and the hint's switch for good (local), a game in progress and a link's
// offer for this tab only (session), so that two tabs never mix their
// games.  Storage may be missing, refused or full: every call here takes
// that quietly, and says whether it kept what it was given.

// (A store that the browser refuses throws at the first touch; one that
// is full is still here, and each `set` says whether it kept its value.)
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
      try {
        store.setItem(key, value);
        return true;
      } catch {
        // a full store keeps no stale half of it
        this.remove(key);
        return false;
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
