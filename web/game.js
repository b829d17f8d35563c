// What the page knows of the game: the marks in its own texts, the digits
// of its thugs, and how long its longest game is.  The game itself is
// main.cpp; whatever here it contradicts, the game is right.  Pure: no
// page here (analyse.mjs reads it under Node too).

// A turn begins with the status line; the rebuke answers a number that
// names no thug; the thugs' line gives their strengths.
export const turnMark = 'Twoje HP';
export const rebukeMark = 'Nie ma takiego oprycha!';
export const thugsLine = /^Jest 3 oprychow\. Pierwszy zadaje (\d+) obrazen drugi (\d+),a trzeci (\d+)$/;

// The thugs, by the digit that names each.
export const thugs = ['1', '2', '3'];
// A line that the game reads as just this number: a thug's digit, blanks
// about it.
export const plainChoice = /^[ \t]*([1-3])[ \t]*\n$/;

// The most fights a game can win, and the most choices it takes: those
// fights and the fatal one.
export const mostWins = 13;
export const mostChoices = mostWins + 1;

// A run as a link carries it: the thugs chosen, one digit each, from the
// first choice to the fatal one at most.
export const runPattern = /* @__PURE__ */ new RegExp(`^[1-3]{1,${mostChoices}}$`);
