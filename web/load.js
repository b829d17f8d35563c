// The game's program, fetched and compiled as soon as the page begins: this
// module runs on its own as soon as it is here (async in index.html), before
// the page's script, so that the game is on its way while the rest of the
// page arrives.  Only the game that this browser plays is fetched: gzipped
// where it can unpack it, plain where it cannot.

// A fault that keeps the game from running, in the player's words.
export class Fault extends Error {}
export const say = {
  noWasm: 'Ta przeglądarka nie uruchamia WebAssembly, a bez niego gra tu nie ruszy.',
  fetch: 'Nie udało się pobrać gry. Sprawdź połączenie z siecią i spróbuj ponownie.',
  missing: (code) =>
    `Na serwerze nie ma pliku gry (błąd ${code}). Spróbuj później albo daj znać temu, kto prowadzi tę stronę.`,
  server: (code) => `Serwer nie oddał pliku gry (błąd ${code}). Spróbuj ponownie za chwilę.`,
  compile: 'Pobrany plik gry jest uszkodzony. Spróbuj ponownie.',
  wrong: 'Serwer oddał zły plik gry (nie ten, który należy do tej strony). Spróbuj ponownie za chwilę.',
  wrongPage: 'Strona przyszła z serwera niepełna. Spróbuj ponownie.',
  abort: 'Gra przerwała działanie z błędem. Spróbuj ponownie.',
};

// The game's files, with their digests, as the build named them; each is
// taken only if its bytes are the build's.
export const files = (() => {
  try {
    return JSON.parse(document.getElementById('files').textContent);
  } catch {
    return null;
  }
})();

// A file of the game, checked against its digest: the browser's copy, and
// when that is not the build's, the server's, asked afresh.  When neither
// comes, the server is asked once more, unchecked, for the words: whether it
// cannot be reached, has no such file, or gives a wrong one.
export async function fetchChecked({ url, integrity }) {
  for (const cache of ['default', 'reload']) {
    try {
      // (The game may be on its way already: index.html asked for it.)
      const early = cache === 'default' && window.oprychyEarly?.url === url ? window.oprychyEarly.response : null;
      const response = await (early ?? fetch(url, { integrity, cache, priority: 'high' }));
      if (response.ok) return response;
    } catch {
      // not this copy
    }
  }
  throw await whyNot(url);
}
async function whyNot(url) {
  let response;
  try {
    response = await fetch(url, { cache: 'no-store' });
  } catch {
    return new Fault(say.fetch);
  }
  response.body?.cancel().catch(() => {});
  if (!response.ok) return new Fault(response.status === 404 || response.status === 410 ? say.missing(response.status) : say.server(response.status));
  return new Fault(say.wrong);
}

// The program is fetched and compiled once; each game is a fresh instance of
// it, so a page once loaded plays on without the network.  Where the browser
// can unpack it, the game comes gzipped, a third of the bytes; it is
// compiled while it arrives where the browser can do that, and from its
// bytes where it cannot.
export const program = (async () => {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') throw new Fault(say.noWasm);
  if (!files) throw new Fault(say.wrongPage);
  const packed = typeof DecompressionStream === 'function';
  const [glue, response] = await Promise.all([
    import(`./${files.glue.url}`).catch(async () => {
      throw await whyNot(files.glue.url);
    }),
    fetchChecked(packed ? files.packed : files.wasm),
  ]);
  const body = packed ? response.body.pipeThrough(new DecompressionStream('gzip')) : response.body;
  const wasm = new Response(body, { headers: { 'Content-Type': 'application/wasm' } });
  const module = await (typeof WebAssembly.compileStreaming === 'function'
    ? WebAssembly.compileStreaming(wasm)
    : wasm.arrayBuffer().then((bytes) => WebAssembly.compile(bytes))
  ).catch(() => {
    throw new Fault(say.compile);
  });
  return { loadGame: glue.default, module };
})();
// (Whoever awaits the program hears how it failed; until then, no one.)
program.catch(() => {});
