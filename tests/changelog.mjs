// The packages' changelogs of a small CHANGELOG.md, in each form, against
// the files beside it written out by hand: lines filled to 79 characters
// (letters, not bytes), the days of the week of a leap day and a New Year's
// Day.  (The software centre's form is releases.cmake's: the test
// changelog.appstream.)
//   node changelog.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, test } from 'node:test';

const here = fileURLToPath(new URL('.', import.meta.url));
const script = join(here, '..', 'cmake', 'changelog.mjs');
const fixture = join(here, 'changelog');
const out = mkdtempSync(join(tmpdir(), 'oprychy-changelog-'));
after(() => rmSync(out, { recursive: true }));

for (const format of ['debian', 'rpm']) {
  test(`the ${format} changelog`, () => {
    const file = join(out, format);
    execFileSync('node', [script, format, join(fixture, 'CHANGELOG.md'), file, 'oprychy', 'Ktoś <ktos@example.org>']);
    assert.equal(readFileSync(file, 'utf8'), readFileSync(join(fixture, format), 'utf8'));
  });
}

test('no such format', () => {
  assert.throws(() => execFileSync('node', [script, 'html', join(fixture, 'CHANGELOG.md'), join(out, 'html')],
    { stdio: 'pipe' }), (error) => error.status === 2);
});
