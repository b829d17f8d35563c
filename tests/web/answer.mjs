// The first answer from the game alone: a tap on a thug's key, made while
// the page's script is still on its way, is answered at once, byte for byte
// as the native game answers it, from index.html alone; the game, once
// here, plays on from there, and its own words win over any the page showed
// that were not its own.  The same cases in every engine, on the one
// driver.  Each case is run({ open, server }), as misbehaving.mjs's are.
//   node answer.mjs chromium|firefox|webkit SITE NATIVE_GAME [OUT_DIR]
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { spawnSync } from 'node:child_process';
import { stallMs } from '../../web/clocks.js';
import { againstNative, lines, pause, playNative, playSteps, settled, siteFiles, transcriptOf, transcriptText, waitUntil } from './harness.mjs';

// Where the page shows the lines sent at the first screen (`sends`), as
// transcriptOf takes them: a first line that is a thug's number alone is
// answered at once, as the game answers it up to its next read, and what
// follows it comes after that answer; any other waits for the game, and
// all of them stand where the first screen ends.  (`play(input)`: the
// native game on these bytes.)
export function echoesAtFirst(play, sends) {
  const first = play('').stdout;
  const line = sends.slice(0, sends.indexOf('\n') + 1);
  if (!/^[1-3]\n$/.test(line)) return [{ offset: first.length, echo: sends }];
  // (The native game on the first line alone plays on at the end of its
  // input: its answer ends with the next turn's prompt, the last line of
  // the first screen.)
  const out = play(line).stdout.toString('latin1');
  const prompt = `${first.toString('latin1').split('\n').at(-2)}\n`;
  const answerEnd = out.indexOf(prompt, first.length) + prompt.length;
  const echoes = [{ offset: first.length, echo: line }];
  if (sends.length > line.length) echoes.push({ offset: answerEnd, echo: sends.slice(line.length) });
  return echoes;
}

export function answerCases(site, native) {
  const files = siteFiles(site);
  const first = playNative(native, '').stdout;
  const types = { js: 'text/javascript; charset=utf-8', gz: 'application/gzip', wasm: 'application/wasm' };
  // What the first tap needs from the host, and what the page's script
  // does: held back, all of them, until let go; meanwhile a byte of each
  // now and then, as a slow host sends them, so that the page never takes
  // the host for stalled however slow this machine is.
  const holding = (server, root = site) => {
    const held = [];
    const names = new Set([files.page.url, files.load.url, files.packed.url, files.wasm.url]);
    let going = false;
    server.answer((name) => names.has(name.split('/').pop()), (request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).split('/').pop();
      const bytes = readFileSync(join(root, name));
      response.writeHead(200, { 'Content-Type': types[name.split('.').pop()], 'Content-Length': bytes.length,
        'Last-Modified': statSync(join(root, name)).mtime.toUTCString() });
      let sent = 0;
      const rest = () => {
        clearInterval(trickle);
        response.end(bytes.subarray(sent));
      };
      const trickle = setInterval(() => sent < bytes.length - 1 && response.write(bytes.subarray(sent, ++sent)), stallMs / 6);
      if (going) rest();
      else held.push(rest);
    });
    return () => {
      going = true;
      for (const go of held.splice(0)) go();
    };
  };
  const play = (input) => playNative(native, input);
  // What the page shows once the game has answered `line` at the first
  // screen, up to the game's next read.
  const answered = (line) => {
    const [echo, after] = echoesAtFirst(play, `${line}.\n`);
    return transcriptOf(play(line).stdout.subarray(0, after.offset), [echo], Buffer.alloc(0));
  };
  const tap = (page, digit) => page.click(`#keys [data-line="${digit}"]`);
  const state = (page) => page.evaluate(() => document.body.dataset.state);
  // The game played on from its first move, `sent`, to its end, then
  // compared with the native game's on the same bytes, the transcript too.
  // (`echoes` as transcriptOf takes them: the first where the first screen
  // ends.  Thug 1, then 2, then 3 ever after: the end comes within 14.)
  const playsOn = async (page, echoes, rest = ['1', '2', ...Array(12).fill('3')]) => {
    const { input, echoes: more } = await playSteps(page, lines(...rest));
    const sent = echoes.map(({ echo }) => echo).join('');
    assert.deepEqual((await againstNative(page, sent + input, [...echoes, ...more], native)).problems, []);
  };

  return [
    {
      name: 'a tap on each key while the game and the page\'s scripts are held back: the native game\'s answer at once; the game plays on from it',
      async run({ open, server }) {
        for (const digit of ['1', '2', '3']) {
          const letGo = holding(server);
          const page = await open(server.home);
          try {
            await tap(page, digit);
            const want = answered(`${digit}\n`);
            await waitUntil(async () => (await transcriptText(page)) === want, 10000,
              `the answer to ${digit}, before the game is here`);
            assert.equal(await state(page), 'loading', 'the game was here: the case shows nothing');
            // (A second tap waits for the game: only the first is answered so.)
            await pause('secondTap');
            await tap(page, '3');
            await pause('moment');
            assert.equal(await transcriptText(page), want, 'a second tap was answered before the game was here');
            letGo();
            await playsOn(page, echoesAtFirst(play, `${digit}\n3\n`));
          } finally {
            letGo();
            await page.close();
          }
        }
      },
    },
    {
      name: 'the line typed, "1" and Enter, answered so too; " 2" or "4", the game\'s to answer once here',
      async run({ open, server }) {
        for (const [typed, early] of [['1', true], [' 2', false], ['4', false]]) {
          const letGo = holding(server);
          const page = await open(server.home);
          try {
            await page.click('#line');
            await page.type(typed);
            await page.press('Enter');
            const want = early ? answered(`${typed}\n`) : first.toString('latin1');
            await waitUntil(async () => (await transcriptText(page)) === want, 10000, `the transcript after "${typed}"`);
            await pause('moment');
            assert.equal(await transcriptText(page), want, `what the page showed of "${typed}" before the game was here`);
            letGo();
            await settled(page);
            await playsOn(page, echoesAtFirst(play, `${typed}\n`));
          } finally {
            letGo();
            await page.close();
          }
        }
      },
    },
    {
      name: 'a tap answered before the game, which then cannot be had: the answer goes, the move is said not played',
      async run({ open, server }) {
        const game = new Set([files.packed.url, files.wasm.url]);
        const letGo = holding(server);
        const held = server.fault;
        server.answer((name) => game.has(name) || held.test(name),
          (request, response, count) => (game.has(request.url.split('/').pop()) ? response.writeHead(404).end() : held.reply(request, response, count)));
        const page = await open(server.home);
        try {
          await tap(page, '1');
          await waitUntil(async () => (await transcriptText(page)) === answered('1\n'), 10000, 'the answer to 1, before the game');
          letGo();
          await settled(page, ['failed']);
          assert.equal(await transcriptText(page), `${first.toString('latin1')}1\n`);
          assert.match(await page.evaluate(() => document.getElementById('status').textContent), /nie został zagrany/);
        } finally {
          letGo();
          await page.close();
        }
      },
    },
    {
      name: 'an answer in the page that is not the game\'s: shown, then the game\'s own words in its place',
      async run({ open, server }) {
        const spoilt = spoiltSite(site);
        server.sites['spoilt/'] = spoilt.root;
        const letGo = holding(server, spoilt.root);
        const page = await open(`${server.home}spoilt/`);
        try {
          await tap(page, '1');
          await waitUntil(async () => (await transcriptText(page)).includes('Twoje HP97'), 10000, 'the spoilt answer shown');
          letGo();
          await settled(page);
          assert.equal(await transcriptText(page), answered('1\n'));
          await playsOn(page, echoesAtFirst(play, '1\n'));
        } finally {
          letGo();
          await page.close();
          delete server.sites['spoilt/'];
          spoilt.remove();
        }
      },
    },
  ];
}

// The site made again as the build makes it, but with an answer to 1 that
// the game never gives (96 hit points left said as 97).
function spoiltSite(site) {
  const build = mkdtempSync(join(tmpdir(), 'oprychy-site-'));
  cpSync(join(site, '..', 'stage'), join(build, 'stage'), { recursive: true });
  const answers = join(build, 'stage', 'answers.json');
  const text = readFileSync(answers, 'utf8');
  assert.ok(text.includes('Twoje HP96'), 'the answer to 1 is not as the case knows it');
  writeFileSync(answers, text.replace('Twoje HP96', 'Twoje HP97'));
  const stamp = fileURLToPath(new URL('../../web/stamp.mjs', import.meta.url));
  const made = spawnSync(process.execPath, [stamp, join(build, 'stage'), join(build, 'site')], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  return { root: join(build, 'site'), remove: () => rmSync(build, { recursive: true, force: true }) };
}

// Run on its own, in the engine named first (driver.mjs): every case, in
// each page of its own, opened once its document has come (a page whose
// scripts its host holds never loads whole).
//   node answer.mjs chromium|firefox|webkit SITE NATIVE_GAME
if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { afterEach, describe } = await import('node:test');
  const { engine, inEngines, native, open, session, site } = await import('./driver.mjs');
  describe(`the first answer from the game alone, in ${engine}`, () => {
    afterEach(() => session.server.answer(null));
    for (const { name, run } of answerCases(site, native))
      inEngines({}, name, () => run({ open: (url) => open(url, { loaded: false }), server: session.server }));
  });
}
