import { chromium } from 'playwright-core';
import { chromiumArgs, chromiumPath, serve } from '../tests/web/harness.mjs';
const server = await serve(process.argv[2], { validators: false });
const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
for (let round = 0; round < 2; round++) {
const context = await browser.newContext({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
const page = await context.newPage();
const cdp = await context.newCDPSession(page);
await cdp.send('Network.enable');
await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink.user_timing', transferMode: 'ReturnAsStream' });
await page.goto(server.home, { waitUntil: 'commit' });
await page.waitForFunction(() => document.body.dataset.state === 'waiting', null, { timeout: 60000, polling: 10 });
const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r)); await cdp.send('Tracing.end'); const { stream } = await done;
let data = ''; for (;;) { const c = await cdp.send('IO.read', { handle: stream }); data += c.data; if (c.eof) break; }
const ev = JSON.parse(data).traceEvents ?? JSON.parse(data);
const main = ev.filter((e) => e.name === 'RunTask' && e.dur > 3000);
const t0 = Math.min(...ev.filter((e) => e.ts > 0).map((e) => e.ts));
for (const t of main) {
  const inner = ev.filter((e) => e.tid === t.tid && e.ts >= t.ts && e.ts <= t.ts + t.dur && e.dur > 2000 && e.name !== 'RunTask');
  console.log('TASK at', ((t.ts - t0) / 1000).toFixed(0), 'dur', (t.dur / 1000).toFixed(1), inner.map((e) => `${e.name}${e.args?.data?.url ? '(' + e.args.data.url.split('/').pop() + ')' : ''}:${(e.dur / 1000).toFixed(1)}`).slice(0, 8).join(' '));
}
console.log('----');
await context.close();
}
await browser.close(); await server.close();
