// Writes the changelog from CHANGELOG.md in the form a package or a software
// centre reads it.  Each "## VERSION - YYYY-MM-DD" section is a release; each
// paragraph or "- " item of it is one change.
//   node changelog.mjs FORMAT CHANGELOG.md OUT [PACKAGE "Name <mail>"]
// FORMAT:
//   debian     the changelog of a native Debian package, a "  * " line a change;
//   rpm        the %changelog of an RPM, release 1 of each version, a "- " line a change;
// (The software centre's <releases> are CMake's own: releases.cmake.)
import { readFileSync, writeFileSync } from 'node:fs';

const [format, input, output, pack = 'oprychy', maintainer = ''] = process.argv.slice(2);
if (!['debian', 'rpm'].includes(format) || !output) {
  console.error('usage: node changelog.mjs debian|rpm CHANGELOG.md OUT [PACKAGE MAINTAINER]');
  process.exit(2);
}

// The releases, each with its changes: { kind: 'p' | 'li', text }.
function releases(markdown) {
  const found = [];
  let change = null;
  for (const line of markdown.split('\n')) {
    const head = /^## ([0-9]\S*) - (\d{4})-(\d\d)-(\d\d)/.exec(line);
    if (head) {
      const [, version, y, m, d] = head;
      found.push({ version, date: new Date(Date.UTC(+y, m - 1, +d, 12)), changes: [] });
      change = null;
    } else if (found.length === 0) {
      // Before the first version: the title and the note on the order.
    } else if (line.startsWith('- ')) {
      change = { kind: 'li', text: line.slice(2).trim() };
      found.at(-1).changes.push(change);
    } else if (line.trim() === '') {
      change = null;
    } else if (change) {
      change.text += ` ${line.trim()}`;
    } else {
      change = { kind: 'p', text: line.trim() };
      found.at(-1).changes.push(change);
    }
  }
  return found;
}

// Words filled into lines of at most 79 characters, the first after BULLET.
function filled(text, bullet, indent) {
  const lines = [];
  let line = bullet;
  for (const word of text.split(/ +/)) {
    if ([...`${line} ${word}`].length > 79 && line !== bullet && line !== indent) {
      lines.push(line);
      line = indent;
    }
    line += ` ${word}`;
  }
  return [...lines, line].join('\n') + '\n';
}

// A date as RFC 2822 and RPM write it, in English whatever the locale.
function parts(date) {
  const get = (option) => new Intl.DateTimeFormat('en-GB', { timeZone: 'UTC', ...option }).format(date);
  return { weekday: get({ weekday: 'short' }), month: get({ month: 'short' }), day: date.getUTCDate(),
    year: date.getUTCFullYear() };
}

const writers = {
  debian: (all) => all.map(({ version, date, changes }) => {
    const { weekday, month, day, year } = parts(date);
    return `${pack} (${version}) unstable; urgency=medium\n\n` +
      changes.map(({ text }) => filled(text, '  *', '   ')).join('') +
      `\n -- ${maintainer}  ${weekday}, ${day} ${month} ${year} 12:00:00 +0000\n`;
  }).join('\n'),
  rpm: (all) => all.map(({ version, date, changes }) => {
    const { weekday, month, day, year } = parts(date);
    return `* ${weekday} ${month} ${String(day).padStart(2, '0')} ${year} ${maintainer} - ${version}-1\n` +
      changes.map(({ text }) => filled(text, '-', ' ')).join('');
  }).join('\n'),
};

writeFileSync(output, writers[format](releases(readFileSync(input, 'utf8'))));
