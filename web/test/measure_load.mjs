// A first visit on a throttled network, printed: how long until the page offers to start, until
// the menu is on the canvas after the start, and until all the music is in; and what each file
// weighed on the wire (compressed or not, as the server sent it). A fresh browser profile, so
// nothing is cached.
//   node web/test/measure_load.mjs [network] [--python]
// network: one of puppeteer's presets ("Fast 3G", the default; "Slow 3G", "Fast 4G"); --python
// serves the site with Python's plain http.server instead of the project's server.
import { PredefinedNetworkConditions } from 'puppeteer-core';
import * as lib from './lib.mjs';

const args = process.argv.slice(2);
const plain = args.includes('--python');
const network = args.find(a => !a.startsWith('--')) || 'Fast 3G';
const conditions = PredefinedNetworkConditions[network];
if (!conditions) throw new Error(`no network preset "${network}"`);

const server = await lib.serve(lib.site, { plain });
const { browser, close } = await lib.launch();
try {
  const { page, problems } = await lib.openPage(browser, { width: 1280, height: 800 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  // The service worker's own fetches would not be throttled: every request goes to the network.
  await cdp.send('Network.setBypassServiceWorker', { bypass: true });
  const wire = new Map();
  cdp.on('Network.responseReceived', e => {
    wire.set(e.requestId, { url: e.response.url, encoding: e.response.headers['content-encoding']
      || e.response.headers['Content-Encoding'] || '-', bytes: 0 });
  });
  cdp.on('Network.loadingFinished', e => {
    const r = wire.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  await page.emulateNetworkConditions(conditions);
  const t0 = Date.now();
  await page.goto(`${server.url}index.html`);
  await page.waitForFunction(
    () => /^(Click|Tap)/.test(document.getElementById('status')?.textContent || ''),
    { timeout: 600000, polling: 100 });
  const ready = Date.now() - t0;
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._vortane_frames && Module._vortane_frames() >= 10,
                             { timeout: 600000, polling: 50 });
  const menu = Date.now() - t0;
  // All files in: the old page preloads everything, the new one says when the music is in.
  const musicDone = await page.waitForFunction(
    () => window.vortaneLoad ? window.vortaneLoad.musicDone && 'new' : 'old',
    { timeout: 900000, polling: 200 });
  console.log(`music: ${await musicDone.jsonValue()} page`);
  const all = Date.now() - t0;
  console.log(`network: ${network} (${(conditions.download / 1000).toFixed(0)} kB/s down, ` +
              `${conditions.latency} ms latency); server: ${plain ? 'python http.server' :
              'scripts/web-serve'}`);
  console.log(`page offers to start after ${(ready / 1000).toFixed(1)} s; menu on the canvas ` +
              `${(menu / 1000).toFixed(1)} s after the request; every file in after ` +
              `${(all / 1000).toFixed(1)} s`);
  let total = 0;
  console.log('on the wire (bytes, encoding):');
  for (const r of [...wire.values()].sort((a, b) => b.bytes - a.bytes)) {
    total += r.bytes;
    console.log(`  ${String(r.bytes).padStart(9)}  ${r.encoding.padEnd(4)} ${
      new URL(r.url).pathname}`);
  }
  console.log(`  ${String(total).padStart(9)}  total`);
  if (problems.length) console.log(`problems: ${problems.join('; ')}`);
} finally {
  await close();
  server.close();
}
