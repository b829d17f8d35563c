// The page's side of the game.  The console game itself (oprychy.wasm) runs
// unchanged, and this page is its console: what the game writes goes into
// the transcript as plain text, where the browser wraps it between words and
// a screen reader reads it out; what the player types in the line, or taps
// on the keys, goes to the game's standard input as a terminal sends it, a
// line at a time.  Here the parts are put together: each game is a Run, and
// the views follow it.
import { Controls } from './controls.js';
import { plainChoice } from './game.js';
import { HintSwitch } from './hint-switch.js';
import { again, Fault, fetchChecked, files, later, program, say as faults, scriptUrl } from './load.js';
import { linkedRun } from './replay.js';
import { Resume } from './resume.js';
import { Run } from './run.js';
import { Score } from './score.js';
import { PageState } from './state.js';
import { tab } from './storage.js';
import { Transcript } from './transcript.js';
import { say } from './words.js';
// (late.css, minified: the build names it so)
import lateStyle from 'oprychy-late-style';

const $ = (id) => document.getElementById(id);
// The style of what this script alone shows (late.css: the room the page
// has, the analysis after a fall, paper), put in before any of it shows,
// after the rest of the style; allowed, as that is, by its digest in the
// page's policy.
const late = document.createElement('style');
late.textContent = lateStyle;
document.head.append(late);
const state = new PageState();
const controls = new Controls(state, $);
const transcript = new Transcript($('transcript'), document.querySelector('#keys [data-line]'), window.oprychyEarly);
const score = new Score({ wins: $('wins'), best: $('best'), where: document.querySelectorAll('.best-where') });
const resume = new Resume();

// Without its style (a host that changed the page, so that the style is no
// longer the one its policy allows) the page says so, and its controls stay
// big enough for a finger.
// (The page's script may come after the document's load.)
function styled() {
  if (getComputedStyle(document.documentElement).getPropertyValue('--ground')) return;
  $('style-notice').hidden = false;
  for (const control of document.querySelectorAll('button, input')) {
    control.style.minWidth = '44px';
    control.style.minHeight = '44px';
    control.style.margin = '2px';
  }
}
if (document.readyState === 'complete') styled();
else addEventListener('load', styled);

// The table of every game there is, and what the page makes of it (the
// hints, and the end of a fallen run: fallen.js), fetched once the first
// screen stands: neither is wanted before, and they would take the game's
// bandwidth.  They are waited for however late they come (the game plays
// on meanwhile): given up after a silence, they would take the worker,
// and with it the game offline, from this visit.
let firstScreen;
// The worker that keeps the site offline, and the new builds it brings,
// come with the table too (Updates, in fallen.js): until then a new game
// is only a new game.  (The worker that had the page when it began tells
// whether one took over before.)
let updates = { played: false, reloads: () => false };
// (Only a worker of this page's folder is this site's: a site in a folder
// above may have the page until this one's takes over.)
const own = (worker) => (worker?.scriptURL === new URL('sw.js', location.href).href ? worker : null);
const startedWith = own(navigator.serviceWorker?.controller);
const keys = [...document.querySelectorAll('#keys [data-line]')];
const hintSwitch = new HintSwitch($('hint'));
let hints = null; // with the table
// (Once the game is here, tried again or not.)
let gameIsHere;
const gameHere = new Promise((resolve) => (gameIsHere = resolve));
const table = new Promise((resolve) => (firstScreen = resolve))
  .then(() => (files ? Promise.all([fetchChecked(files.analysis, { patient: true }), later(files.fallen, { patient: true })])
    : Promise.reject(new Error('no list of files'))))
  .then(([bytes, { positions, hints, analyse, AnalysisView, Share, Hints, Updates }]) => {
    const tree = positions(new TextDecoder().decode(bytes).trim());
    // The worker keeps the site now that the game and the table are here:
    // it takes the page's copy of each file, and no file is asked of the
    // host twice.
    const played = updates.played;
    // (On a first visit, with the page's own copies, handed over.)
    const handed = startedWith || !globalThis.caches ? null
      : early.handOver(`oprychy ${new URL('./', location.href).href} handed`).catch(() => {});
    updates = new Updates($('update'), gameHere.then(() => handed), scriptUrl('sw.js'), startedWith, own);
    updates.played = played;
    return {
      hints: new Hints(hintSwitch, keys, (moves) => hints(tree, moves)),
      analyse: (moves, fatalGuesses) => analyse(tree, moves, fatalGuesses),
      view: new AnalysisView({ section: $('analysis'), best: $('analysis-best'), lost: $('analysis-lost'),
        chart: $('analysis-chart'), chartTitle: $('analysis-chart-title') }),
      share: new Share({ button: $('share'), said: $('share-said'), text: $('share-text') }),
    };
  });
table.then((end) => (hints = end.hints), () => {
  $('hint').hidden = true; // no table here: the end as it was, and no hints
});
$('hint').addEventListener('click', (event) => controls.giveBack(event));

// A run from the page's link, kept for this tab until its offer goes, so
// that the page's own reloads (into a new build, "Spróbuj ponownie") offer
// it again; the link itself goes from the address bar.  A link opened
// anew is the player's wish, over a game the tab kept.
const linkKey = 'oprychy:link';
if (location.hash.startsWith('#ruchy=')) {
  tab.set(linkKey, location.hash);
  resume.take();
  history.replaceState(null, '', location.pathname + location.search);
}
const linked = linkedRun(tab.get(linkKey) ?? '');
const linkNotice = $('link-notice');
// (The replay itself, only with such a link: a module of its own, which
// the first game waits for, with the word on a link that is no run.)
let replay = null;
// A run's link opened on the page itself: the page starts afresh with it,
// in place of this one (so that Back leaves the page).
addEventListener('hashchange', () => {
  if (!location.hash.startsWith('#ruchy=')) return;
  tab.set(linkKey, location.hash);
  resume.take();
  history.back();
  addEventListener('popstate', () => location.reload(), { once: true });
});
const resumeNotice = $('resume-notice');
// (Whether a screen reader hears what the game writes as it comes.)
const heard = (on) => $('transcript').setAttribute('aria-live', on ? 'polite' : 'off');

let run = null;
let games = 0;
// What the player sent before this script was here, kept by index.html.
const early = window.oprychyEarly;
// How the game goes is there in `window.oprychy` for whoever drives the
// page: the run (its stdoutLength and stdoutDigest(), not the bytes; its
// stderr, exitCode and whether its input ended), the transcript (what it
// cut: cutChars), the hints and, after the fall, the analysis.
window.oprychy = {};
function start() {
  run?.retire();
  run = new Run(program);
  program.then(gameIsHere, () => {});
  const me = run;
  window.oprychy = { run: me, transcript, get hints() { return hints?.figures ?? null; } };
  if (games++ > 0) {
    linkNotice.hidden = true; // the word on a bad link was for the first game
    tab.remove(linkKey);
  }
  resumeNotice.hidden = $('unkept').hidden = true;
  table.then(({ view, share }) => {
    view.hide();
    share.offer(null);
  }, () => {});
  // The plain lines that the game took, newest first: the fatal one among
  // them is the player's own choice.
  const guesses = [];
  me.addEventListener('taken', ({ detail: { text } }) => {
    const plain = text.match(plainChoice);
    if (plain) guesses.unshift(plain[1]);
  });
  // (The page's stand first: every view that follows draws from it.)
  state.follow(me, transcript.ready);
  transcript.follow(me);
  score.follow(me);
  controls.follow(me);
  table.then(({ hints }) => {
    if (me.retired) return;
    hints.follow(me);
    hints.update();
  }, () => {});
  replay?.follow(me);
  // The game this tab left, given back first, while the player waits.
  const left = resume.take();
  if (left && !left.own) score.disown();
  resume.follow(me, left ?? {});
  // (A screen reader hears the game given back once it is all there: the
  // word that it came back, and the turn that waits, not the whole game
  // read out again.)
  heard(!left);
  if (left) {
    updates.played = true; // a game in progress: a new build waits for the next
    controls.hold(true);
    resumeNotice.hidden = false;
  } else {
    controls.takeEarly(early);
  }
  me.addEventListener('waiting', () => firstScreen(), { once: true });
  me.addEventListener('failure', () => firstScreen(), { once: true });
  me.addEventListener('end', ({ detail: { code } }) => {
    resumeNotice.hidden = $('unkept').hidden = true;
    controls.say(say.over(code, me.wins, score.best));
    if (code === 0) fallen(me, guesses);
    // (With the transcript's last words, in the next frame.)
    requestAnimationFrame(() => me.retired || $('status-row').scrollIntoView({ block: 'nearest' }));
  });
  me.addEventListener('failure', ({ detail: { error, what } }) => {
    console.error('oprychy:', what ?? error);
    controls.failed(error instanceof Fault ? error.message : faults.abort);
  });
  me.start();
}

// After the fall: how far the run could have gone, and, when the run was
// the player's own, the run to share.  The fatal choice as the page best
// knows it: the plain lines the game took, newest first, then the last
// thug fought (the end of the input fights him on).
// (In tasks of their own, after the end's words are drawn: a slow phone
// answers a tap in between, and no task holds it long.)
const nextTask = () => new Promise((resolve) => setTimeout(resolve));
async function fallen(me, guesses) {
  let end;
  try {
    end = await table;
  } catch {
    return; // no table here: the end as it was
  }
  await nextTask();
  if (me.retired) return;
  const { view, share } = end;
  const analysis = end.analyse(me.moves, [...guesses, ...me.moves.slice(-1)]);
  window.oprychy.analysis = { best: analysis.best, reachable: analysis.reachable, run: analysis.run };
  view.show(analysis);
  $('share').hidden = !score.own;
  if (score.own) share.offer({ wins: me.wins, best: analysis.best, moves: analysis.run });
  await nextTask();
  if (me.retired) return;
  transcript.reveal();
  $('status-row').scrollIntoView({ block: 'nearest' });
}

// What the player sends, and what a replay or a game given back sends for
// him, goes the same way: to the game, as its keys send it.
const send = ({ detail: { text } }) => run.send(text);
controls.addEventListener('send', send);
controls.addEventListener('endinput', () => run.endInput());
// (The new game is set up in a task of its own, after the tap's: on a slow
// phone neither holds the page long.)
controls.addEventListener('newgame', () => updates.reloads() || setTimeout(start));
// "Spróbuj ponownie": what failed is asked for again, and a new game starts
// on it.
controls.addEventListener('retry', () => {
  again();
  start();
});
// (A replay is play too: a new build waits for the next game.)
controls.addEventListener('moved', () => {
  updates.played = true;
  replay?.drop();
  tab.remove(linkKey);
  resumeNotice.hidden = true;
});
resume.addEventListener('send', (event) => {
  if (event.detail.last) heard(true); // the game's answer to it is the turn that waits
  send(event);
});
// (What a reload would lose is said while it would, and why.)
resume.addEventListener('kept', ({ detail: { kept } }) => {
  const unkept = $('unkept');
  unkept.hidden = kept === 'kept';
  if (!unkept.hidden && unkept.textContent !== say.unkept[kept]) unkept.textContent = say.unkept[kept];
});
resume.addEventListener('done', () => {
  heard(true);
  controls.hold(false, false, say.givenBack);
  controls.takeEarly(early); // after the game given back, as it was sent
});
$('restart').addEventListener('click', () => updates.reloads() || start());
// The run of the link offered, and played for the player when he asks.
function offer({ Replay, sayReplay }) {
  if (linked.bad) {
    linkNotice.textContent = sayReplay.badLink();
    linkNotice.hidden = false;
    return;
  }
  replay = new Replay({ start: $('replay'), skip: $('skip') }, linked.moves);
  replay.addEventListener('offer', () => controls.say(sayReplay.offer(linked.moves)));
  replay.addEventListener('playing', () => {
    updates.played = true;
    tab.remove(linkKey);
    score.disown();
    resume.disown();
    controls.hold(true);
    if (document.activeElement === $('replay') || document.activeElement === document.body) $('skip').focus({ preventScroll: true });
  });
  replay.addEventListener('send', send);
  replay.addEventListener('step', ({ detail: { at, all } }) => controls.say(sayReplay.playing(at, all)));
  replay.addEventListener('done', ({ detail: { skipped, at } }) => {
    if (skipped) controls.quiet(at); // the second tap of a double tap on "Pomiń" meets nothing
    controls.hold(false, [$('skip'), document.body].includes(document.activeElement));
  });
}

// (Without its module, the link's game is an ordinary one: a reload
// offers it again.)
if (linked && files) later(files.replay).then(offer, () => {}).finally(start);
else start();
