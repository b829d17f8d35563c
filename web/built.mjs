// The built game (oprychy.wasm in STAGE, and its glue, glue.js), run under
// Node as the page runs it, for what the build learns from the game itself
// (first.mjs, analyse.mjs): builtGame(stage) gives play(how), one game to
// its end, its exit status; `how` is what glue.js takes of a page: output,
// inputNow, input and onAbort.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import loadGame from './glue.js';

export function builtGame(stage) {
  const module = new WebAssembly.Module(readFileSync(join(stage, 'oprychy.wasm')));
  return async (how) => {
    const game = await loadGame({
      ...how,
      instantiateWasm(imports, ready) {
        ready(new WebAssembly.Instance(module, imports), module);
        return {};
      },
    });
    return game.ccall('main', 'number', [], [], { async: true });
  };
}
