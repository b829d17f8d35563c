// What the game's own texts tell the page, read from its standard output as
// it comes, in pieces: a turn begins with the status line, the rebuke
// answers a number that is no thug, and the thugs' line tells which thug
// each fight was with (after a fight the strength of the thug fought
// changes, and only his).  A mark may begin in one piece and end in the
// next.
import { rebukeMark, thugsLine, turnMark } from './game.js';

const markLength = Math.max(turnMark.length, rebukeMark.length);

export class TurnReader {
  constructor() {
    this.turns = 0; // turns shown so far
    this.rebuked = false; // the last number read named no thug
    this.moves = ''; // the thugs fought and survived, as digits
    this.tail = ''; // the end of the output, where a mark may begin
    this.line = ''; // the line being written
    this.thugs = null; // the thugs' strengths the last turn showed
  }

  // The next piece, which begins `at` characters into the output: where the
  // turns that begin in it begin (marks that end in it; those wholly in the
  // tail were counted before).
  read(text, at) {
    const seen = this.tail + text;
    const from = at - this.tail.length; // where `seen` begins in the output
    const fresh = (mark) => {
      const found = [];
      for (let i = seen.indexOf(mark); i >= 0; i = seen.indexOf(mark, i + 1))
        if (i + mark.length > this.tail.length) found.push(i);
      return found;
    };
    const turns = fresh(turnMark);
    const rebukes = fresh(rebukeMark);
    if (turns.length) this.rebuked = false;
    if (rebukes.length && rebukes.at(-1) > (turns.at(-1) ?? -1)) this.rebuked = true;
    this.turns += turns.length;
    this.tail = seen.slice(1 - markLength);
    const lines = (this.line + text).split('\n');
    this.line = lines.pop().slice(-200);
    for (const line of lines) {
      if (!line.startsWith('Jest 3')) continue;
      const thugs = line.match(thugsLine)?.slice(1).map(Number);
      if (!thugs) continue;
      const fought = this.thugs ? thugs.findIndex((strength, k) => strength !== this.thugs[k]) : -1;
      if (fought >= 0) this.moves += String(fought + 1);
      this.thugs = thugs;
    }
    return turns.map((i) => from + i);
  }
}
