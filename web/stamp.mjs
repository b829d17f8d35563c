// Makes the site from the files of one build (STAGE, under their plain
// names) into SITE, the folder to host: the page's scripts, the
// game and the table of games get names of their content
// (oprychy.0123456789ab.wasm), so that a host may keep them for good and no
// browser mixes two builds; index.html names them with their digests
// (Subresource Integrity) and lists them for the page; the service worker
// learns every file of the site with its digest, and keeps only what
// matches it.  The cache's name is a digest of all of them.  What an older
// build left in SITE goes: the folder holds this site and nothing else.
//   node stamp.mjs STAGE SITE
// The files it makes the site from are named here alone: the build asks
// for them (node stamp.mjs --inputs, a CMake list) to know when to stamp.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { transformSync } from 'esbuild';
import * as clocks from './clocks.js';
import { turnMark } from './game.js';
import { gameKey } from './resume.js';
import { sayPage } from './words.js';

const [stage, site] = process.argv.slice(2);

// Named by their content, and what the page calls each of them.
// A script that imports another (page.js imports load.js) comes after it,
// and names it by its name on the site.
const stamped = {
  'load.js': 'load',
  'oprychy.wasm': 'wasm',
  'oprychy.wasm.gz': 'packed',
  'analysis.txt': 'analysis',
  'page.js.map': 'map',
  'page.js': 'page',
  'fallen.js.map': 'fallenMap',
  'fallen.js': 'fallen',
  'replay.js.map': 'replayMap',
  'replay.js': 'replay',
};
// For whoever reads the page's code in a browser's tools, and not kept for
// play without the network.
const unkept = new Set(['page.js.map', 'fallen.js.map', 'replay.js.map']);
// Kept under their names: the address of the page, its manifest and the
// icons that the manifest and the systems ask for by name.
const plain = ['manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

// The rest of what it reads: the page, its style (and the style that
// page.js puts in, late.css, for its digest), its one way of fetching
// (into the page and the worker), the worker, and what the game itself
// wrote at build time (first.mjs).
const inputs = [...Object.keys(stamped), ...plain, 'index.html', 'style.css', 'late.css', 'fetch.js', 'sw.js', 'first.txt', 'answers.json'];
if (stage === '--inputs') {
  process.stdout.write(inputs.join(';'));
  process.exit(0);
}
const read = (name, encoding) => {
  if (!inputs.includes(name)) throw new Error(`stamp.mjs reads ${name}, which is not in its inputs`);
  return readFileSync(join(stage, name), encoding);
};

const integrity = (bytes) => `sha256-${createHash('sha256').update(bytes).digest('base64')}`;
const named = {}; // plain name: the name on the site
const digest = {}; // name on the site: its integrity
mkdirSync(site, { recursive: true });
for (const name of [...Object.keys(stamped), ...plain]) {
  let bytes = read(name);
  // The map names the sources by their place in the tree (web/page.js), not
  // by their way from this build's folder, which is another in every build.
  if (name.endsWith('.map')) {
    const map = JSON.parse(bytes.toString('utf8'));
    map.sources = map.sources.map((path) => path.replace(/^(?:.*\/)?(web\/[^/]+)$/, '$1'));
    bytes = Buffer.from(JSON.stringify(map));
  }
  if (name.endsWith('.js')) {
    let source = bytes.toString('utf8');
    for (const [before, after] of Object.entries(named))
      for (const quote of [`'`, '"']) source = source.replaceAll(`${quote}./${before}${quote}`, `${quote}./${after}${quote}`);
    source = source.replace(/(\n\/\/# sourceMappingURL=)(\S+)\n?$/, (whole, comment, map) => `${comment}${named[map] ?? map}\n`);
    bytes = Buffer.from(source);
  }
  let onSite = name;
  if (name in stamped) {
    const hash = createHash('sha256').update(bytes).digest('hex').slice(0, 12);
    const dot = name.indexOf('.');
    onSite = `${name.slice(0, dot)}.${hash}${name.slice(dot)}`;
  }
  named[name] = onSite;
  digest[onSite] = integrity(bytes);
  writeFileSync(join(site, onSite), bytes);
}

// index.html: the page's own list of its files, each by its name on the
// site, with its digest; its comments are for whoever reads the source, not
// for a phone to download.
// (Nor the source's indenting: a line break alone is the same blank to a
// browser.  The first screen's text comes in later.)
let html = read('index.html', 'utf8').replace(/\n?[ \t]*<!--[^]*?-->/g, '').replace(/\n[ \t]+/g, '\n');
// (The source maps are for a browser's tools, not for the page: the list
// names the files that the early script fetches.)
const listed = new Set(['load', 'page', 'wasm', 'packed', 'analysis', 'fallen', 'replay']);
const files = {};
for (const [name, key] of Object.entries(stamped))
  if (listed.has(key)) files[key] = { url: named[name], integrity: digest[named[name]] };
if (!html.includes('@FILES@')) throw new Error('index.html has no place for the list of files (@FILES@)');
html = html.replace('@FILES@', JSON.stringify(files).replace(/</g, '\\u003c'));
// Text as the page's text, or an attribute's value.
const asText = (text) => text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
// The game's first screen, as the game wrote it (first.txt), in the
// transcript, a mark where each turn begins, as the page marks them.  (A
// newline just after <pre> is not the text's: the parser drops it.)
const first = read('first.txt', 'latin1');
const escaped = asText(first).replaceAll(turnMark, `<span class="turn"></span>${turnMark}`);
if (!html.includes('>@FIRST@</pre>')) throw new Error('index.html has no place for the first screen (@FIRST@)');
html = html.replace('>@FIRST@</pre>', () => `>\n${escaped}</pre>`);
// The game's answer to each first move (answers.json: { '1\n': text }),
// for the early script to show at once, each in its pieces, a turn
// beginning with each after the first, the last piece shorn of its end
// where that is the first screen's end too (the same rules, the same
// prompt), given as a count of the first screen's characters instead:
//   { '1\n': [before, turn, ..., last turn's beginning, characters] }
const answers = {};
for (const [move, answer] of Object.entries(JSON.parse(read('answers.json', 'utf8')))) {
  let same = 0;
  while (same < Math.min(answer.length, first.length) && answer.at(-1 - same) === first.at(-1 - same)) ++same;
  // (Not into the last turn's mark: the early script marks each turn.)
  const last = answer.lastIndexOf(turnMark);
  if (last >= 0) same = Math.min(same, answer.length - last - turnMark.length);
  const pieces = answer.slice(0, answer.length - same).split(turnMark).map((piece, i) => (i ? turnMark + piece : piece));
  answers[move] = [...pieces, same];
}
if (!html.includes('@ANSWERS@')) throw new Error('index.html has no place for the answers to the first move (@ANSWERS@)');
html = html.replace('@ANSWERS@', () => JSON.stringify(answers).replace(/</g, '\\u003c'));
// The style, inline, so that the first screen is drawn with index.html
// alone, allowed by its digest in the page's policy.
const style = read('style.css', 'utf8').trim();
if (!html.includes('<link rel="stylesheet" href="style.css">') || !html.includes("'@STYLE@'"))
  throw new Error('index.html has no style to take in, or no place for its digest');
// The style of what the page's script alone shows is in that script
// (late.css), and is allowed by its digest too, byte for byte as it puts
// it in.
const late = read('late.css', 'utf8');
html = html.replace('<link rel="stylesheet" href="style.css">', () => `<style>${style}</style>`)
  .replace("'@STYLE@'", [style, late].map((css) => `'sha256-${createHash('sha256').update(css).digest('base64')}'`).join(' '));
// The page's words, as words.js has them: in the early script as a
// script's string ('{{name}}'), elsewhere as the page's text.  Every word
// has its place, and every place its word.
for (const [name, words] of Object.entries(sayPage)) {
  if (!html.includes(`{{${name}}}`)) throw new Error(`index.html has no place for the words ${name}`);
  html = html.replaceAll(`'{{${name}}}'`, () => JSON.stringify(words)).replaceAll(`{{${name}}}`, () => asText(words));
}
const unknown = html.match(/\{\{(\w+)\}\}/);
if (unknown) throw new Error(`words.js has no words ${unknown[1]} for index.html`);
// The key of the game that a tab keeps, as resume.js has it: with one kept,
// the first move is the game's to answer, after the game given back.
if (!html.includes("'@gameKey@'")) throw new Error('index.html has no place for the key of a kept game (@gameKey@)');
html = html.replaceAll("'@gameKey@'", () => JSON.stringify(gameKey));
// The page's clocks, as the page's scripts have them (clocks.js).
for (const [name, ms] of Object.entries(clocks)) {
  if (!html.includes(`@${name}@`)) throw new Error(`index.html has no place for ${name}`);
  html = html.replaceAll(`@${name}@`, String(ms));
}
// The inline scripts (the keys made live, then the early requests for the
// game and the page's scripts), minified by the pinned esbuild as the
// page's other scripts are, and each allowed by its digest in the page's
// policy.  The one way the site's files are fetched (fetch.js) is in the
// early script and in the worker.
const fetching = read('fetch.js', 'utf8');
if (!html.includes('/* @FETCH@ */')) throw new Error('index.html has no place for the way files are fetched (@FETCH@)');
html = html.replace('/* @FETCH@ */', () => fetching);
const inline = [...html.matchAll(/<script>([^]*?)<\/script>/g)].map(([whole, source]) =>
  ({ whole, script: transformSync(source, { minify: true, target: 'es5', charset: 'utf8' }).code.trim() }));
if (!inline.length || !html.includes("'@EARLY@'")) throw new Error('index.html has no early script, or no place for its digest');
for (const { whole, script } of inline) html = html.replace(whole, () => `<script>${script}</script>`);
html = html.replace("'@EARLY@'", () => inline.map(({ script }) => `'sha256-${createHash('sha256').update(script).digest('base64')}'`).join(' '));
writeFileSync(join(site, 'index.html'), html);
digest['./'] = integrity(Buffer.from(html));

// The service worker: the files it keeps, each with its digest.  The plain
// game and the gzipped one are both listed; the worker keeps the one that
// its browser plays.
const kept = Object.entries(digest).filter(([name]) => !unkept.has(Object.keys(named).find((plain) => named[plain] === name)))
  .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
const build = createHash('sha256').update(JSON.stringify(kept)).digest('hex').slice(0, 16);
const worker = read('sw.js', 'utf8')
  .replace('/* @FETCH@ */', () => fetching)
  .replace('@BUILD@', build)
  .replace("'@stallMs@'", String(clocks.stallMs))
  .replace('[/* @KEPT@ */]', JSON.stringify(kept))
  .replace("'@PLAIN@'", JSON.stringify(named['oprychy.wasm']))
  .replace("'@PACKED@'", JSON.stringify(named['oprychy.wasm.gz']));
for (const place of ['@FETCH@', '@BUILD@', '@stallMs@', '@KEPT@', '@PLAIN@', '@PACKED@'])
  if (worker.includes(place)) throw new Error(`sw.js: ${place} left, or more than once`);
// (Minified as the page's scripts are, once its places are filled: every
// visit's first fetches it, and its comments are the most of it.)
writeFileSync(join(site, 'sw.js'), transformSync(worker, { minify: true, target: 'es2020', charset: 'utf8' }).code);

// Nothing else in the folder.
const wanted = new Set([...Object.values(named), 'index.html', 'sw.js']);
for (const entry of readdirSync(site)) if (!wanted.has(entry)) rmSync(join(site, entry), { recursive: true, force: true });
