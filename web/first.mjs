// The game's first screen, as the built game itself writes it (oprychy.wasm
// and its glue, glue.js, as the page runs them, here under Node): everything on
// standard output up to its first read of standard input; and its answer to
// each thug's number as the first move, up to its next read.  Neither ever
// varies, so the page is built with them: a player reads the first screen
// before the game is even here, and the answer to his first tap too (the
// game, once here, is checked against what the page showed).
//   node first.mjs STAGE   (writes STAGE/first.txt and STAGE/answers.json)
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { builtGame } from './built.mjs';
import { thugs } from './game.js';

const stage = process.argv[2];
const play = builtGame(stage);

// What the game writes between its reads, when sent these lines one at each
// read: [before the first read, after the first line, ...]; the last is
// null when the game ended before it read again.
function between(lines) {
  return new Promise((resolve, reject) => {
    const screens = [];
    let written = [];
    const give = () => {
      screens.push(Buffer.concat(written).toString('latin1'));
      written = [];
      if (!lines.length) {
        resolve(screens);
        return new Promise(() => {}); // the game waits here for good
      }
      return Promise.resolve(Buffer.from(lines.shift(), 'latin1'));
    };
    play({
      output(fd, bytes) {
        if (fd === 1) written.push(Buffer.from(bytes));
        else reject(new Error(`first.mjs: the game wrote to ${fd} on ${JSON.stringify(lines)}`));
      },
      inputNow: () => null,
      input: give,
      onAbort: reject,
    }).then(() => resolve([...screens, null]), reject);
  });
}

const [first] = await between([]);
if (first === null) throw new Error('first.mjs: the game ended before it read anything');
writeFileSync(join(stage, 'first.txt'), first, 'latin1');
// Only an answer that leaves the game waiting again is the page's to show:
// an end is the game's own to tell.
const answers = {};
for (const thug of thugs) {
  const [, answer] = await between([`${thug}\n`]);
  if (answer !== null) answers[`${thug}\n`] = answer;
}
writeFileSync(join(stage, 'answers.json'), `${JSON.stringify(answers)}\n`);
