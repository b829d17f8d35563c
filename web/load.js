// The game's program, compiled as soon as it is here: this module runs on
// its own as soon as it is here (the early script of index.html runs it
// before the page's script), so that the game is compiled while the rest
// of the page arrives.  Every file comes the one way the site fetches
// them (fetch.js, in the early script: window.oprychyEarly.take), checked
// by its digest, given up only when the host has gone silent; here its
// faults become the player's words.
import loadGame from './glue.js';
import { sayFault as say } from './words.js';

// A fault that keeps the game from running, in the player's words.
// (Its words are words.js's, as all the page's are.)
export class Fault extends Error {}
export { say };

const early = window.oprychyEarly;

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

// A file of the site, checked against its digest: { bytes, plain }, or
// the fault in words.  A copy that failed is asked of the host afresh the
// next time it is wanted ("Spróbuj ponownie").  A file that the page wants
// only once its game plays is awaited however long its host takes
// (`patient`): nothing waits for it, and a game in play fetches nothing,
// so that the host's silence then would run out in any game that lasts a
// while.  (`plain`: the unpacked game, right too for the packed one's name.)
async function fetched(file, options) {
  try {
    return await early.take(file, options);
  } catch (error) {
    const words = say[error.fault] ?? say.fetch;
    throw new Fault(typeof words === 'function' ? words(error.status) : words);
  }
}
export const fetchChecked = async (file, options) => (await fetched(file, options)).bytes;

// The addresses of scripts that the page itself names (the early script's
// policy, where the browser keeps Trusted Types).
export const scriptUrl = (address) => early.scriptUrl(address);

// A module of the page that it wants only later, made from its checked
// bytes, then taken as what it exports; or the fault.  (`patient`: as for
// fetched.)
export async function later(file, options) {
  return import(early.module(file, await fetched(file, options)));
}

// The program is fetched and compiled once; each game is a fresh instance of
// it, so a page once loaded plays on without the network.  Where the browser
// can unpack it, the game comes gzipped, a third of the bytes.  (Its glue
// is in this file: a few hundred bytes, not worth a request of its own.)
async function compiled() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') throw new Fault(say.noWasm);
  if (!files) throw new Fault(say.wrongPage);
  // (A host that sent the packed game encoded, Content-Encoding: gzip, gave
  // the browser's unpacked bytes: the plain game's, and taken as such.)
  const packed = typeof DecompressionStream === 'function';
  const { bytes, plain } = await fetched(packed ? files.packed : files.wasm, { plain: packed ? files.wasm : null });
  // (Unpacked and compiled as one stream, where the browser compiles one.)
  const headers = { 'Content-Type': 'application/wasm' };
  const wasm = packed && !plain ? new Response(new Response(bytes).body.pipeThrough(new DecompressionStream('gzip')), { headers })
    : new Response(bytes, { headers });
  const module = await (typeof WebAssembly.compileStreaming === 'function'
    ? WebAssembly.compileStreaming(wasm)
    : wasm.arrayBuffer().then((unpacked) => WebAssembly.compile(unpacked))
  ).catch(() => {
    throw new Fault(say.compile);
  });
  return { loadGame, module };
}
export let program = compiled();
// "Spróbuj ponownie": a program that could not be had is made again, and
// only what failed of it is asked for again, of the host.
export function again() {
  program = program.catch(() => compiled());
  program.catch(() => {});
}
// (Whoever awaits the program hears how it failed; until then, no one.)
program.catch(() => {});
