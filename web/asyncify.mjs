// The page's game is linked by this: the command after `--`, whose output
// it passes on.  Asyncify instruments each function that can wait for the
// player, and only those (they can reach the read of standard input); its
// advice (-sASYNCIFY_ADVISE) names them, and asyncify.json is the list of
// them that the game's author expects.  When the two differ, the link
// fails and says how: a change to the game or to its streams that makes a
// wait go through more code (which costs bytes on every phone) is then
// seen, not shipped.
//   node asyncify.mjs asyncify.json -- em++ ... -sASYNCIFY_ADVISE ...
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';

const [listFile, dashes, ...command] = process.argv.slice(2);
if (!listFile || dashes !== '--' || command.length === 0) {
  console.error('usage: node asyncify.mjs LIST.json -- LINK-COMMAND...');
  process.exit(2);
}
const link = spawnSync(command[0], command.slice(1), { encoding: 'utf8', stdio: ['inherit', 'pipe', 'pipe'] });
if (link.error) {
  console.error(`asyncify.mjs: cannot run ${command[0]}: ${link.error.message}`);
  process.exit(1);
}
// The advice: "[asyncify] NAME can change the state due to CALLEE", a line for
// each function, with "(", ")" and the like written \28, \29.
const advice = /^\[asyncify\] (.*) can change the state due to /;
const waits = new Set();
for (const line of `${link.stdout}${link.stderr}`.split('\n')) {
  const found = advice.exec(line);
  if (found) waits.add(found[1].replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
  else if (line && !line.startsWith('[asyncify]')) console.error(line);
}
if (link.status !== 0) process.exit(link.status ?? 1);

const expected = new Set(JSON.parse(readFileSync(listFile, 'utf8')));
const more = [...waits].filter((name) => !expected.has(name));
const fewer = [...expected].filter((name) => !waits.has(name));
if (more.length > 0 || fewer.length > 0) {
  console.error(`asyncify.mjs: the functions that wait for the player are not those of ${listFile}:`);
  for (const name of more) console.error(`  now also waits: ${name}`);
  for (const name of fewer) console.error(`  waits no more:  ${name}`);
  console.error(`  what waits now, for the list: ${JSON.stringify([...waits].sort())}`);
  // Nothing is left of the link for a build to take as made.
  const output = command.includes('-o') ? command[command.indexOf('-o') + 1] : null;
  if (output) rmSync(output, { force: true });
  process.exit(1);
}
