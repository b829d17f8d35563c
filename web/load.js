// The game's program, fetched and compiled as soon as the page begins: this
// module runs on its own as soon as it is here (async in index.html), before
// the page's script, so that the game is on its way while the rest of the
// page arrives.  Only the game that this browser plays is fetched: gzipped
// where it can unpack it, plain where it cannot.  Each fault is said once it
// is known, after one wait: a host that gives nothing for a few seconds has
// stalled, and the page says so rather than wait for good.
import { joined } from './bytes.js';
import { stallMs } from './clocks.js';
import loadGame from './glue.js';
import { sayFault as say } from './words.js';

// A fault that keeps the game from running, in the player's words.
// (Its words are words.js's, as all the page's are.)
export class Fault extends Error {}
export { say };

// (index.html watches the page's own scripts for a stall by the same
// clock, window.oprychyEarly.progress; on a quick link this may be here
// before its script, which then finds the game asked for.)
const early = (window.oprychyEarly ??= { progress: performance.now() });
const progress = () => (early.progress = performance.now());

// The device's storage, opened once the first screen is drawn, while the
// page's script is still on its way: the first touch of it waits for the
// browser to read it (14 ms on a slow phone), and the page's script wants
// it at once.
requestAnimationFrame(() => setTimeout(() => {
  try {
    return localStorage.length + sessionStorage.length;
  } catch {
    return 0; // none here: the page's script takes that quietly
  }
}));

// The game's files, with their digests, as the build named them; each is
// taken only if its bytes are the build's.
export const files = (() => {
  try {
    return JSON.parse(document.getElementById('files').textContent);
  } catch {
    return null;
  }
})();

// `promise`, or a stall once nothing of the page's files has come for
// stallMs (then `abort`).  A file that the page wants only once its game
// plays is awaited however long its host takes (`patient`): nothing waits
// for it, and a game in play fetches nothing, so that clock would run out
// in any game that lasts a while.
function watched(promise, abort, patient = false) {
  if (patient) return promise;
  let timer;
  const stalled = new Promise((resolve, reject) => {
    const look = () => {
      const idle = performance.now() - early.progress;
      if (idle < stallMs) timer = setTimeout(look, stallMs - idle + 10);
      else {
        // (The stall first: an aborted read would end as if the file had.)
        reject(new Fault(say.stalled));
        abort?.();
      }
    };
    look();
  });
  return Promise.race([promise, stalled]).finally(() => clearTimeout(timer));
}

// A file's bytes, read to the end: a fetch that fails is the network's
// fault, an answer other than 200 the server's, a body cut off a dropped
// connection.
async function download(url, options, given, patient) {
  const controller = new AbortController();
  const abort = () => controller.abort();
  progress();
  let response;
  try {
    response = await watched(given ?? fetch(url, { ...options, signal: controller.signal }), abort, patient);
  } catch (error) {
    throw error instanceof Fault ? error : new Fault(say.fetch);
  }
  if (!response.ok) {
    response.body?.cancel().catch(() => {});
    throw new Fault(response.status === 404 || response.status === 410 ? say.missing(response.status) : say.server(response.status));
  }
  const pieces = [];
  let length = 0;
  try {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await watched(reader.read(), () => reader.cancel().catch(() => {}), patient);
      if (done) break;
      progress();
      pieces.push(value);
      length += value.length;
    }
  } catch (error) {
    throw error instanceof Fault ? error : new Fault(say.dropped);
  }
  return joined(pieces, length);
}

// Whether these bytes are the build's, where the page can tell (a secure
// page: crypto.subtle); else null.
const digest = globalThis.crypto?.subtle ? async (bytes, integrity) => {
  const [name, want] = integrity.split('-');
  const got = new Uint8Array(await crypto.subtle.digest(name.replace('sha', 'SHA-'), bytes));
  return btoa(String.fromCharCode(...got)) === want;
} : null;

// A file of the game, checked against its digest by the browser: its own
// copy (the one index.html asked for, if it is this one).  A fetch that
// fails so is the network's, or a copy that is not the build's; the server,
// asked afresh and unchecked, tells which, and where the page can check the
// bytes itself, a good copy from it plays.  (`patient`: as for watched.)
export async function fetchChecked({ url, integrity }, { patient = false } = {}) {
  const given = early.url === url ? early.response : null;
  early.response = null; // (taken once)
  try {
    return await download(url, { integrity, priority: 'high' }, given, patient);
  } catch (fault) {
    if (fault.message !== say.fetch) throw fault;
  }
  const bytes = await download(url, { cache: 'reload', priority: 'high' }, null, patient);
  if (digest && (await digest(bytes, integrity))) return bytes;
  throw new Fault(say.wrong);
}

// The addresses of scripts that the page itself names: where the browser
// keeps Trusted Types, the service worker and the site's own modules are
// the only ones it may.
let policy = null;
export function scriptUrl(address) {
  if (!globalThis.trustedTypes) return address;
  const own = (asked) => asked === 'sw.js' || Object.values(files ?? {}).some(({ url }) => asked === `./${url}`);
  policy ??= trustedTypes.createPolicy('oprychy', { createScriptURL: (asked) => (own(asked) ? asked : null) });
  return policy.createScriptURL(address);
}

// A module of the page that it wants only later, checked against its
// digest by the browser as a script of the page, then taken as what it
// exports (one address is one module on a page: it is not asked for
// again); or the fault, or a stall.  (`patient`: as for watched.)
export function later({ url, integrity }, { patient = false } = {}) {
  const address = `./${url}`;
  progress();
  return watched(new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.type = 'module';
    script.integrity = integrity;
    script.src = scriptUrl(address);
    script.addEventListener('load', () => resolve(import(address)));
    script.addEventListener('error', () => reject(new Fault(say.fetch)));
    document.head.append(script);
  }), null, patient);
}

// The program is fetched and compiled once; each game is a fresh instance of
// it, so a page once loaded plays on without the network.  Where the browser
// can unpack it, the game comes gzipped, a third of the bytes.  (Its glue
// is in this file: a few hundred bytes, not worth a request of its own.)
export const program = (async () => {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') throw new Fault(say.noWasm);
  if (!files) throw new Fault(say.wrongPage);
  const packed = typeof DecompressionStream === 'function';
  const bytes = await fetchChecked(packed ? files.packed : files.wasm);
  // (Unpacked and compiled as one stream, where the browser compiles one.)
  const headers = { 'Content-Type': 'application/wasm' };
  const wasm = packed ? new Response(new Response(bytes).body.pipeThrough(new DecompressionStream('gzip')), { headers })
    : new Response(bytes, { headers });
  const module = await (typeof WebAssembly.compileStreaming === 'function'
    ? WebAssembly.compileStreaming(wasm)
    : wasm.arrayBuffer().then((plain) => WebAssembly.compile(plain))
  ).catch(() => {
    throw new Fault(say.compile);
  });
  return { loadGame, module };
})();
// (Whoever awaits the program hears how it failed; until then, no one.)
program.catch(() => {});
