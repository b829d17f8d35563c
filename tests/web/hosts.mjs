// Hosts that misbehave as real ones do, in headless Chromium: a slow link,
// a host gone silent, a deploy caught half-way with immutable caching, a
// packed game sent as an encoding (the cases: misbehaving.mjs, which
// engines.mjs runs in Firefox and WebKit too).
//   node hosts.mjs SITE NATIVE_GAME OUT_DIR
import { afterEach, describe, test } from 'node:test';
import { driven } from './harness.mjs';
import { hostCases } from './misbehaving.mjs';
import { native, open as openPage, server, site } from './chromium.mjs';

// A page of its own (a fresh context), as the cases drive one; it is
// opened once the document has come, not once it has all loaded.
async function open(url) {
  const { page, context } = await openPage(null);
  await page.goto(url, { waitUntil: 'commit' });
  return { ...driven(page), close: () => context.close() };
}

describe('a host that misbehaves', () => {
  afterEach(() => server.answer(null));
  for (const { name, run } of hostCases(site, native)) test(name, () => run({ open, server }));
});
