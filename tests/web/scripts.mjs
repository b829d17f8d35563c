// The shipped scripts of the page, read as the oldest browsers that the
// page is for read them (the README names them: Safari 16, Firefox 115 ESR,
// Chrome 100): every script must parse at ECMAScript 2021, and no regular
// expression may use what those browsers lack (lookbehind, before Safari
// 16.4; the v flag).  A script that one of them cannot parse does not run
// at all, and says nothing.  Nor may any script write HTML from a string:
// the page's policy (Trusted Types) forbids it.  The one script inline in
// index.html is the page's guard, which must speak where nothing else can
// run: it parses as ECMAScript 5.  And the game's first screen, written
// into index.html at build time, is the native game's own, byte for byte.
// And what doc/strona.md says of the site's weight and digests is true of
// the site as built.  And every control of index.html is named in words of
// words.js, not in words written into the page by hand.
//   node scripts.mjs SITE NATIVE_GAME
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { parse, tokenizer } from 'acorn';
import { sayPage } from '../../web/words.js';

const [site, native] = process.argv.slice(2);
const oldest = 2021;
const guard = 'index.html (inline)';
const sources = Object.fromEntries(readdirSync(site).filter((name) => name.endsWith('.js'))
  .map((name) => [name, readFileSync(join(site, name), 'utf8')]));
sources[guard] = [...readFileSync(join(site, 'index.html'), 'utf8').matchAll(/<script>([^]*?)<\/script>/g)].map(([, source]) => source)
  .join(';\n');
const scripts = Object.keys(sources);
// The worker and the guard are classic scripts; the rest are modules.
const kind = (name) => (name === 'sw.js' || name === guard ? 'script' : 'module');

test('the site has its scripts', () => {
  for (const name of ['sw.js', 'page.', 'load.']) assert.ok(scripts.some((s) => s.startsWith(name)), name);
  assert.match(sources[guard], /data-state/, 'no guard in index.html');
});

for (const name of scripts) {
  const source = sources[name];
  const level = name === guard ? 5 : oldest;
  const options = { ecmaVersion: level, sourceType: kind(name), locations: true };

  test(`${name} parses as ECMAScript ${level}`, () => {
    assert.doesNotThrow(() => parse(source, options));
  });

  test(`${name}: no regular expression that the oldest browsers lack`, () => {
    const lacking = [];
    for (const token of tokenizer(source, { ...options, ecmaVersion: 'latest' })) {
      if (token.type.label !== 'regexp') continue;
      const { pattern, flags } = token.value;
      const where = `line ${token.loc.start.line}: /${pattern}/${flags}`;
      if (/\(\?<[=!]/.test(pattern)) lacking.push(`${where} (lookbehind)`);
      if (flags.includes('v')) lacking.push(`${where} (the v flag)`);
    }
    assert.deepEqual(lacking, []);
  });

  test(`${name} writes no HTML from a string`, () => {
    // Properties and methods that take HTML, and document.write.
    const writers = new Set(['innerHTML', 'outerHTML', 'insertAdjacentHTML', 'createContextualFragment', 'parseFromString',
                             'setHTMLUnsafe', 'srcdoc']);
    const found = [];
    const tokens = [...tokenizer(source, { ...options, ecmaVersion: 'latest' })];
    tokens.forEach((token, i) => {
      if (token.type.label !== 'name' || tokens[i - 1]?.type.label !== '.') return;
      const written = writers.has(token.value) ||
        (/^write(ln)?$/.test(token.value) && tokens[i - 2]?.type.label === 'name' && tokens[i - 2].value === 'document');
      if (written) found.push(`line ${token.loc.start.line}: ${token.value}`);
    });
    assert.deepEqual(found, []);
  });
}

test('the first screen in index.html is the native game\'s, up to its first read', () => {
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  const pre = html.match(/<pre id="transcript"[^>]*>\n?([^]*?)<\/pre>/)?.[1];
  assert.ok(pre, 'no transcript in index.html');
  const text = pre.replace(/<span class="turn"><\/span>/g, '')
    .replace(/&(lt|gt|amp);/g, (whole, name) => ({ lt: '<', gt: '>', amp: '&' })[name]);
  // (With no input at all the game writes its first screen, and then only
  // to standard error.)
  const want = spawnSync(native, [], { input: '' }).stdout.toString('latin1');
  assert.equal(text, want);
  assert.equal(pre.split('<span class="turn"></span>').length - 1, 1, 'the first turn is not marked');
});

// (A figure in the document is about right: within a tenth, or half a KB
// for the small ones.)
test('doc/strona.md: the weights of the game, its table and a first visit, and the digests, as built', () => {
  const doc = readFileSync(new URL('../../doc/strona.md', import.meta.url), 'utf8').replace(/\s+/g, ' ');
  const kb = (name) => statSync(join(site, name)).size / 1024;
  const named = readdirSync(site);
  const one = (pattern) => named.find((name) => pattern.test(name));
  // A first visit: every file of the site but the source maps and the game
  // unpacked (the page asks for it packed), each once.
  const firstVisit = named.filter((name) => !name.endsWith('.map') && name !== one(/^oprychy\.\w+\.wasm$/))
    .reduce((sum, name) => sum + kb(name), 0);
  const wrong = [];
  for (const [what, pattern, real] of [
    ['the packed game', /grę \(około ([\d,]+) KB\)/, kb(one(/\.wasm\.gz$/))],
    ['the table of games', /tabelę ([\d,]+) KB/, kb(one(/^analysis\./))],
    ['a first visit', /przy pierwszej wizycie pobiera około ([\d,]+) KB/, firstVisit],
    // (WebKit's worker, which does not see what the browser fetched for
    // the page: the page itself and its icon; the page hands it the rest.)
    ['again in WebKit', /samą stronę i jej ikonę \(około ([\d,]+) KB/,
      ['index.html', 'icon.svg'].reduce((sum, name) => sum + kb(name), 0)],
  ]) {
    const said = doc.match(pattern)?.[1];
    if (!said) wrong.push(`${what}: no figure (${pattern})`);
    else if (Math.abs(Number(said.replace(',', '.')) - real) > Math.max(0.5, real / 10))
      wrong.push(`${what}: said ${said} KB, built ${real.toFixed(1)} KB`);
  }
  const digests = new Set([...readFileSync(join(site, 'index.html'), 'utf8').matchAll(/integrity[":\s=]+"?(sha\d+)-/g)]
    .map(([, name]) => name.toUpperCase().replace('SHA', 'SHA-')));
  const saidDigests = new Set([...doc.matchAll(/skrót (SHA-\d+)/g)].map(([, name]) => name));
  assert.ok(digests.size > 0, 'no digest in index.html');
  if ([...saidDigests].join() !== [...digests].join())
    wrong.push(`the digests: said ${[...saidDigests].join(', ')}, built ${[...digests].join(', ')}`);
  assert.deepEqual(wrong, []);
});

test('every control of index.html is named in words of words.js', () => {
  const html = readFileSync(join(site, 'index.html'), 'utf8').replace(/<script[^]*?<\/script>|<style>[^]*?<\/style>/g, '');
  const text = (html) => html.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&').trim();
  const words = new Set(Object.values(sayPage));
  const names = [
    ...[...html.matchAll(/<(button|label)\b[^>]*>([^<]*)<\/\1>/g)].map(([, , name]) => text(name)),
    ...[...html.matchAll(/\s(?:aria-label|title|placeholder)="([^"]*)"/g)].map(([, name]) => text(name)),
  ];
  assert.ok(names.length > 10, `too few controls found: ${names.join(', ')}`);
  // (The thugs' keys show their number: the game's own word for them.)
  assert.deepEqual(names.filter((name) => !words.has(name) && !/^[1-3]$/.test(name)), []);
});
