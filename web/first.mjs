// The game's first screen, as the built game itself writes it (oprychy.wasm
// and its glue, glue.js, as the page runs them, here under Node): everything on
// standard output up to its first read of standard input.  It never varies,
// so the page is built with it, and a player reads it before the game is
// even here.
//   node first.mjs STAGE > STAGE/first.txt
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import loadGame from './glue.js';

const stage = process.argv[2];
const module = new WebAssembly.Module(readFileSync(join(stage, 'oprychy.wasm')));
const written = [];
const game = await loadGame({
  instantiateWasm(imports, ready) {
    ready(new WebAssembly.Instance(module, imports), module);
    return {};
  },
  output(fd, bytes) {
    if (fd === 1) written.push(Buffer.from(bytes));
    else throw new Error(`first.mjs: the game wrote to ${fd} before its first read`);
  },
  inputNow: () => null,
  // The first read: the first screen is all there.
  input() {
    process.stdout.write(Buffer.concat(written));
    process.exit(0);
  },
});
await game.ccall('main', 'number', [], [], { async: true });
throw new Error('first.mjs: the game ended before it read anything');
