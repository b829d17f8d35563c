// Plays every game there is with the built game itself (oprychy.wasm and
// its glue, glue.js, as the page runs them, here under Node), and writes what the
// page needs to tell a fallen player how far his run could have gone: for
// every position of the game, the most fights that can still be won from it.
//   node analyse.mjs STAGE > STAGE/analysis.txt
// A position is the choices made so far.  To learn whether the player lives
// after them, the game is given them a line each, then 0: alive, he sees
// the next turn and the rebuke, and the input ends with no thug chosen
// (exit status 1); dead, the game is over (exit status 0).  The fights won
// are the turns shown, less the first.
//
// The file is the tree of positions in preorder, each position after a
// choice of 1, 2 or 3 one letter: a to n when the player lives on (its three
// choices follow), A to N when that choice is his death, the letter's place
// in the alphabet being the most fights that can be won from there.  The
// first letter is the start of the game.
import { builtGame } from './built.mjs';
import { turnMark as mark } from './game.js';

const game = builtGame(process.argv[2]);
const encoder = new TextEncoder();
const turnMark = encoder.encode(mark);

// One game on the given choices, then 0: whether the player lives, and the
// fights won.
async function play(choices) {
  let input = encoder.encode(choices.map((c) => `${c}\n`).join('') + '0\n');
  let turns = 0;
  let seen = 0; // bytes of the mark matched so far
  const code = await game({
    output(fd, bytes) {
      if (fd !== 1) return;
      for (const byte of bytes) {
        seen = byte === turnMark[seen] ? seen + 1 : byte === turnMark[0] ? 1 : 0;
        if (seen === turnMark.length) {
          ++turns;
          seen = 0;
        }
      }
    },
    inputNow(room) {
      const bytes = input.slice(0, room);
      input = input.subarray(bytes.length);
      return bytes;
    },
    input: async () => new Uint8Array(),
  });
  return { alive: code !== 0, wins: turns - 1 };
}

// The most fights that can be won from a position, written out in preorder.
let out = '';
let games = 0;
async function explore(choices, alive, wins) {
  const at = out.length;
  out += '?';
  let most = wins;
  if (alive) {
    for (const choice of [1, 2, 3]) {
      const next = [...choices, choice];
      const after = await play(next);
      most = Math.max(most, await explore(next, after.alive, after.wins));
    }
  } else {
    ++games;
  }
  const letter = String.fromCharCode((alive ? 97 : 65) + most);
  out = out.slice(0, at) + letter + out.slice(at + 1);
  return most;
}
const best = await explore([], true, 0);
process.stdout.write(out + '\n');
process.stderr.write(`analyse.mjs: ${games} games, the best wins ${best} fights\n`);
