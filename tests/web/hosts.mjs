// Hosts that misbehave as real ones do: a slow link, a host gone silent, a
// deploy caught half-way with immutable caching, a packed game sent as an
// encoding (the cases: misbehaving.mjs), in every engine.
//   node hosts.mjs chromium|firefox|webkit SITE NATIVE_GAME
import { afterEach, describe } from 'node:test';
import { engine, inEngines, native, open, session, site } from './driver.mjs';
import { hostCases } from './misbehaving.mjs';

// (Each page of its own; in Chromium opened once its document has come, not
// once it has all loaded, as a page held by its host never is.)
describe(`a host that misbehaves, in ${engine}`, () => {
  afterEach(() => session.server.answer(null));
  for (const { name, run } of hostCases(site, native))
    inEngines({}, name, () => run({ open: (url) => open(url, { loaded: false }), server: session.server }));
});
