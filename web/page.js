// The page's side of the game.  The console game itself (oprychy.wasm) runs
// unchanged, and this page is its console: what the game writes goes into
// the transcript as plain text, where the browser wraps it between words and
// a screen reader reads it out; what the player types in the line, or taps
// on the keys, goes to the game's standard input as a terminal sends it, a
// line at a time.  Here the parts are put together: each game is a Run, and
// the views follow it.
import { AnalysisView } from './analysis-view.js';
import { analyse, positions } from './analysis.js';
import { Controls } from './controls.js';
import { Hints } from './hints.js';
import { Fault, fetchChecked, files, program, say as faults } from './load.js';
import { Replay, linkedRun } from './replay.js';
import { Run } from './run.js';
import { Score } from './score.js';
import { Share } from './share.js';
import { Transcript } from './transcript.js';
import { Updates } from './updates.js';
import { say } from './words.js';

const $ = (id) => document.getElementById(id);
const controls = new Controls($);
const transcript = new Transcript($('transcript'));
const score = new Score({ wins: $('wins'), best: $('best'), where: document.querySelectorAll('.best-where') });
const analysisView = new AnalysisView({ section: $('analysis'), best: $('analysis-best'), lost: $('analysis-lost'),
  chart: $('analysis-chart'), chartTitle: $('analysis-chart-title') });
const share = new Share({ button: $('share'), said: $('share-said'), text: $('share-text') });
const updates = new Updates($('update'), program);

// The table of every game there is, fetched once the first screen stands:
// it is not wanted before, and would take the game's bandwidth.
let firstScreen;
const tree = new Promise((resolve) => (firstScreen = resolve))
  .then(() => (files ? fetchChecked(files.analysis) : Promise.reject(new Error('no list of files'))))
  .then((response) => response.text())
  .then((table) => positions(table.trim()));
tree.catch(() => {}); // no table here: the end as it was, and no hints
const hints = new Hints($('hint'), [...document.querySelectorAll('#keys [data-line]')], tree);

// A run from the page's link; the link itself goes from the address bar.
const linked = linkedRun(location.hash);
if (linked) history.replaceState(null, '', location.pathname + location.search);
const linkNotice = $('link-notice');
const replay = linked?.moves ? new Replay({ start: $('replay'), skip: $('skip') }, linked.moves, controls) : null;
if (linked?.bad) {
  linkNotice.textContent = say.badLink;
  linkNotice.hidden = false;
}
// A run's link opened on the page itself: the page starts afresh with it.
addEventListener('hashchange', () => location.hash.startsWith('#ruchy=') && location.reload());

let run = null;
let games = 0;
// How the game went is kept in `window.oprychy` for whoever drives the page:
// the count and the digest of standard output (not its bytes), standard
// error, the exit status, what the transcript cut, the analysis and the
// hints.
window.oprychy = {};
function start() {
  run = new Run(program);
  const me = run;
  window.oprychy = {
    get stdoutLength() { return me.stdoutLength; },
    stdoutDigest: () => me.stdoutDigest(),
    get stderr() { return me.stderr; },
    get exitCode() { return me.exitCode; },
    get ended() { return me.ended; },
    get cutChars() { return transcript.cutChars; },
    get hints() { return hints.figures; },
    analysis: undefined,
  };
  if (games++ > 0) linkNotice.hidden = true; // the word on a bad link was for the first game
  analysisView.hide();
  share.offer(null);
  transcript.follow(me);
  score.follow(me);
  controls.follow(me);
  hints.follow(me);
  replay?.follow(me);
  me.addEventListener('waiting', () => firstScreen(), { once: true });
  me.addEventListener('failure', () => firstScreen(), { once: true });
  me.addEventListener('end', ({ detail: { code } }) => {
    controls.over(say.over(code, me.wins, score.best));
    if (code === 0) fallen(me);
    $('status-row').scrollIntoView({ block: 'nearest' });
  });
  me.addEventListener('failure', ({ detail: { error, what } }) => {
    console.error('oprychy:', what ?? error);
    controls.failed(error instanceof Fault ? error.message : faults.abort);
  });
  me.start();
}

// After the fall: how far the run could have gone, and the run to share.
async function fallen(me) {
  let table;
  try {
    table = await tree;
  } catch {
    return; // no table here: the end as it was
  }
  if (me !== run) return;
  const analysis = analyse(table, me.moves, me.fatalGuesses());
  window.oprychy.analysis = { best: analysis.best, reachable: analysis.reachable, run: analysis.run };
  analysisView.show(analysis);
  share.offer({ wins: me.wins, best: analysis.best, moves: analysis.run });
  transcript.reveal();
  $('status-row').scrollIntoView({ block: 'nearest' });
}

// (A replay is play too: a new build waits for the next game.)
controls.addEventListener('moved', () => (updates.played = true));
$('replay').addEventListener('click', () => (updates.played = true));
controls.addEventListener('send', ({ detail: { text } }) => run.send(text));
controls.addEventListener('endinput', () => run.endInput());
controls.addEventListener('newgame', () => updates.reloads() || start());

start();
