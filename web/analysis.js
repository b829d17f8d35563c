// How far a run could have gone, from the table of every game there is
// (analysis.txt, which analyse.mjs writes when the page is built): a letter
// for each position, in preorder, lower case where the player lives on and
// three choices follow, upper case where the choice was his death; its
// place in the alphabet, the most fights that can still be won from there
// (at a death, the fights won before it).  Pure: no page here.

// The table as a tree: { most, next: [after 1, after 2, after 3] or null }.
export function positions(table) {
  let at = 0;
  const position = () => {
    const letter = table[at++];
    if (letter === undefined) throw new Error('the table of games ends too soon');
    const alive = letter >= 'a';
    const node = { most: letter.charCodeAt(0) - (alive ? 97 : 65), next: null };
    if (alive) node.next = [position(), position(), position()];
    return node;
  };
  return position();
}

// The position after these moves (digits 1 to 3), or null past the end.
export function after(tree, moves) {
  let position = tree;
  for (const digit of moves) {
    if (!position?.next) return null;
    position = position.next[digit - 1];
  }
  return position;
}

// The hint: the most fights that can still be won after each of the three
// choices here, or null where the game is over.
export function hints(tree, moves) {
  const position = after(tree, moves);
  return position?.next ? position.next.map((choice) => choice.most) : null;
}

// A fallen run: its fights survived (`moves`), then the fatal choice, the
// first of `fatalGuesses` that is fatal there, or else the first fatal one
// (any fatal choice ends the game with the same words).  After each choice,
// the most fights that could still be won; the first choice that lost
// ground, and the choice that kept more.
export function analyse(tree, moves, fatalGuesses = []) {
  const choices = [];
  let position = tree;
  for (const digit of moves) {
    if (!position.next) break;
    choices.push({ from: position, digit });
    position = position.next[digit - 1];
  }
  if (position.next) {
    const fatal = [...fatalGuesses, '1', '2', '3'].find((digit) => !position.next[digit - 1].next);
    if (fatal) choices.push({ from: position, digit: fatal, fatal: true });
  }
  const reachable = choices.map(({ from, digit }) => from.next[digit - 1].most);
  const index = reachable.findIndex((most, i) => most < (i ? reachable[i - 1] : tree.most));
  let lost = null;
  if (index >= 0) {
    const { from, digit, fatal = false } = choices[index];
    const better = from.next.reduce((b, choice, k) => (choice.most > from.next[b].most ? k : b), 0);
    lost = { index, digit, fatal, kept: reachable[index], better: better + 1, betterMost: from.next[better].most };
  }
  return { best: tree.most, reachable, run: choices.map(({ digit }) => digit).join(''), lost };
}
