// The page around the game in a headless Chromium: the picture's size in windows from a phone's
// to a 4K screen; what the page says for each load failure (each file blocked in turn, a
// truncated and a damaged file, the page opened as a file, no WebAssembly, storage refused); a
// pad button passing the cover; the table exported and imported; installing, and playing
// offline after one visit; a new build taking over.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as lib from './lib.mjs';

let failed = false;
function check(name, fn) {
  return Promise.resolve().then(fn).then(
    () => console.log(`ok   ${name}`),
    e => {
      failed = true;
      console.log(`FAIL ${name}\n     ${String(e.message).split('\n').join('\n     ')}`);
    });
}

const list = JSON.parse(fs.readFileSync(path.join(lib.site, 'files.json'), 'utf8'));
const server = await lib.serve(lib.site);
const { browser, close } = await lib.launch();
const status = page => page.evaluate(() => ({
  status: document.getElementById('status').textContent,
  fix: document.getElementById('fix').textContent,
  notes: document.getElementById('notes').innerText,
}));
// A page of its own (no storage, no service worker shared with the others).
// Its requests go to the network, not to a service worker, so that they can be stopped.
async function fresh(viewport = { width: 1280, height: 800 }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.setBypassServiceWorker(true);
  return { page, context };
}
const ready = page => page.waitForFunction(
  () => /^(Click or press|Tap)/.test(document.getElementById('status').textContent),
  { timeout: 60000 });

try {
  await check("the server sends the site's own files only, with their types, compressed",
              async () => {
    const get = (name, encoding = 'br, gzip') =>
      fetch(server.url + name, { headers: { 'Accept-Encoding': encoding } });
    for (const name of ['cmake/', 'cmake/CMakeCache.txt', '../CMakeLists.txt', '%2e%2e/x.js',
                        '.hidden.js', 'site/index.html', 'nothing.js']) {
      assert.equal((await get(name)).status, 404, name);
    }
    const wasm = await get('vortane.wasm?v=1');
    assert.deepEqual([wasm.status, wasm.headers.get('content-type'),
                      wasm.headers.get('content-encoding'), wasm.headers.get('cache-control')],
                     [200, 'application/wasm', 'br', 'public, max-age=31536000, immutable']);
    const page = await get('index.html', 'gzip');
    assert.deepEqual([page.headers.get('content-type'), page.headers.get('content-encoding'),
                      page.headers.get('cache-control')],
                     ['text/html; charset=utf-8', 'gzip', 'no-cache']);
    const again = await fetch(server.url + 'index.html',
                              { headers: { 'If-None-Match': page.headers.get('etag') } });
    assert.equal(again.status, 304);
    // No path of the machine that built it in any file served.
    const local = [lib.repo, lib.hostBuild, path.dirname(lib.site),
                   path.join(os.homedir(), '.cache')];
    const found = [];
    for (const f of fs.readdirSync(lib.site, { recursive: true })) {
      const file = path.join(lib.site, f);
      if (!fs.statSync(file).isFile() || /\.(br|gz)$/.test(f)) continue;
      const text = fs.readFileSync(file, 'latin1');
      for (const p of local) if (text.includes(p)) found.push(`${f}: ${p}`);
    }
    assert.deepEqual(found, []);
  });

  await check('the picture: whole scales from 2x, else as large as fits at 4:3; never cropped',
              async () => {
    const { page, context } = await fresh();
    await page.goto(`${server.url}index.html?touch=0`);
    // Window (CSS pixels, device pixel ratio) -> the picture's CSS size.
    const cases = [
      [360, 640, 1, 360, 270], [640, 360, 1, 480, 360], [800, 600, 1, 800, 600],
      [1024, 768, 1, 1024, 768], [1280, 720, 1, 960, 720], [1366, 657, 1, 876, 657],
      [1920, 940, 1, 1252, 939], [1280, 960, 1, 1280, 960], [1400, 1000, 1, 1280, 960],
      [1920, 1080, 1, 1280, 960], [2560, 1440, 1, 1920, 1440], [3840, 2160, 1, 2560, 1920],
      [1366, 657, 2, 640, 480], [1280, 800, 1.25, 1024, 768],
    ];
    const wrong = [];
    for (const [w, h, ratio, pw, ph] of cases) {
      await page.setViewport({ width: w, height: h, deviceScaleFactor: ratio });
      const r = await page.evaluate(() => {
        window.dispatchEvent(new Event('resize'));
        return document.getElementById('canvas').getBoundingClientRect().toJSON();
      });
      const inside = r.left >= 0 && r.top >= 0 && r.right <= w + 0.01 && r.bottom <= h + 0.01;
      if (!inside || Math.abs(r.width - pw) > 0.5 || Math.abs(r.height - ph) > 0.5) {
        wrong.push(`${w}x${h}@${ratio}: ${r.width}x${r.height} at ${r.left},${r.top}, want ` +
                   `${pw}x${ph} inside`);
      }
    }
    assert.deepEqual(wrong, []);
    await context.close();
  });

  await check('each file blocked in turn: the page says which and what to do', async () => {
    const wrong = [];
    for (const file of [{ name: 'files.json' }, ...list.files]) {
      const { page, context } = await fresh();
      await page.setRequestInterception(true);
      page.on('request', r => {
        if (new URL(r.url()).pathname === `/${file.name}`) r.abort('connectionrefused');
        else r.continue();
      });
      await page.goto(`${server.url}index.html`);
      // Without its music the game still plays, and the page says so.
      const want = file.music ? /^No music: .*could not be fetched/ : /could not be fetched/;
      try {
        await page.waitForFunction(music => {
          const text = music ? document.getElementById('music').textContent
                             : document.getElementById('status').textContent;
          return /could not be fetched/.test(text);
        }, { timeout: 20000 }, Boolean(file.music));
        const s = await status(page);
        const said = file.music ? s.notes : `${s.status} ${s.fix}`;
        if (!want.test(said) || !said.includes(file.name) || (!file.music && !s.fix)) {
          wrong.push(`${file.name}: ${said}`);
        }
        if (file.music) await ready(page);
      } catch (e) {
        wrong.push(`${file.name}: ${JSON.stringify(await status(page))} (${e.message})`);
      }
      await context.close();
    }
    assert.deepEqual(wrong, []);
  });

  await check('music that cannot be fetched: the game plays on without it, as without the file',
              async () => {
    const { page, context } = await fresh();
    const boxes = [];
    page.on('dialog', async d => {
      boxes.push(d.message());
      await d.dismiss();
    });
    await page.setRequestInterception(true);
    page.on('request', r => {
      if (new URL(r.url()).pathname === '/data/data1.ruk') r.abort('connectionrefused');
      else r.continue();
    });
    await page.goto(`${server.url}index.html`);
    await ready(page);
    await page.waitForFunction(() => /No music/.test(document.getElementById('music')
      .textContent), { timeout: 20000 });
    // Into a game: its level start looks for the first track.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Module._vortane_frames() > 20, { timeout: 20000 });
    // Held over a few frames, as a player's press is.
    await page.keyboard.down('Enter');
    await page.waitForFunction(f => Module._vortane_frames() > f + 3, { timeout: 5000 },
                               await page.evaluate(() => Module._vortane_frames()));
    await page.keyboard.up('Enter');
    await page.waitForFunction(() => Module._vortane_game_mode() === 1, { timeout: 20000 });
    const at = await page.evaluate(() => Module._vortane_frames());
    await page.waitForFunction(f => Module._vortane_frames() > f + 60, { timeout: 20000 }, at);
    assert.deepEqual(boxes, []);
    await context.close();
  });

  await check('a truncated file, a damaged one, file://, no WebAssembly: each said', async () => {
    const data = list.files.find(f => f.name === 'data/data7.ruk');
    const bytes = fs.readFileSync(path.join(lib.site, data.name));
    const damaged = Buffer.from(bytes);
    damaged[damaged.length >> 1] ^= 0xff;
    const cases = [
      ['truncated', bytes.subarray(0, bytes.length >> 1), /data7.ruk arrived incomplete/],
      ['damaged', damaged, /data7.ruk arrived damaged/],
    ];
    for (const [what, body, want] of cases) {
      const { page, context } = await fresh();
      await page.setRequestInterception(true);
      page.on('request', r => {
        if (new URL(r.url()).pathname === `/${data.name}`) {
          r.respond({ status: 200, contentType: 'application/octet-stream', body });
        } else {
          r.continue();
        }
      });
      await page.goto(`${server.url}index.html`);
      await page.waitForFunction(() => document.getElementById('cover').classList
        .contains('failed'), { timeout: 20000 });
      const s = await status(page);
      assert.match(s.status, want, what);
      assert.match(s.fix, /Reload the page/, what);
      await context.close();
    }
    {
      const { page, context } = await fresh();
      await page.goto(`file://${path.join(lib.site, 'index.html')}`);
      await page.waitForFunction(() => document.getElementById('cover').classList
        .contains('failed'));
      const s = await status(page);
      assert.match(s.status, /opened as a file/);
      assert.match(s.fix, /make serve-web/);
      await context.close();
    }
    {
      const { page, context } = await fresh();
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await page.goto(`${server.url}index.html`);
      await page.waitForFunction(() => document.getElementById('cover').classList
        .contains('failed'));
      assert.match((await status(page)).status, /does not run WebAssembly/);
      await context.close();
    }
  });

  await check('storage refused: said on the page, and the table lasts the visit', async () => {
    const { page, context } = await fresh();
    await page.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = function () {
        const r = {};
        setTimeout(() => {
          Object.defineProperty(r, 'error', { value: new DOMException('refused', 'SecurityError') });
          r.onerror && r.onerror();
        });
        return r;
      };
    });
    await page.goto(`${server.url}index.html`);
    await ready(page);
    assert.match((await status(page)).notes, /refuses the page its storage/);
    // The game's save goes to the page's memory and is read back.
    const table = await page.evaluate(async () => {
      const files = vortane.scores.files;
      await files.lock('high.scr');
      await files.unlock('high.scr', new Uint8Array(380).fill(7));
      return Array.from(await files.read('high.scr'));
    });
    assert.deepEqual(table, new Array(380).fill(7));
    await context.close();
  });

  await check('a stored table that cannot be read is never written over', async () => {
    const { page, context } = await fresh();
    await page.evaluateOnNewDocument(() => {
      IDBObjectStore.prototype.get = function () {
        throw new DOMException('broken', 'UnknownError');
      };
    });
    await page.goto(`${server.url}index.html`);
    await ready(page);
    const r = await page.evaluate(async () => {
      const files = vortane.scores.files;
      const read = await files.lock('high.scr').then(() => 'read', e => `failed: ${e.message}`);
      return { read, notes: document.getElementById('notes').innerText };
    });
    assert.match(r.read, /^failed/);
    assert.match(r.notes, /could not be read .* kept as it was/);
    await context.close();
  });

  await check('any pad button passes the cover; the cover shows the pad mapping', async () => {
    const { page, context } = await fresh();
    await page.evaluateOnNewDocument(() => {
      window.padButton = false;
      navigator.getGamepads = () => [{ id: 'pad', index: 0, connected: true, mapping: 'standard',
                                       timestamp: performance.now(), axes: [0, 0, 0, 0],
                                       buttons: Array.from({ length: 17 }, (_, i) => ({
                                         pressed: window.padButton && i === 9, value: 0 })) }];
    });
    await page.goto(`${server.url}index.html`);
    await ready(page);
    const text = await page.evaluate(() => document.body.innerText);
    assert.match(text, /fly\s+Arrow keys\s+d-pad, left stick/);
    assert.match(text, /fire\s+Space\s+A/);
    assert.match(text, /turn\s+Shift\s+X/);
    await page.evaluate(() => { window.padButton = true; });
    await page.waitForFunction(() => Module._vortane_frames && Module._vortane_frames() > 5,
                               { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.getElementById('cover').className), 'gone');
    await context.close();
  });

  await check('the table exported is the stored one; an imported one adds its entries',
              async () => {
    const { page, context } = await fresh();
    // What the export button hands the browser to save.
    await page.evaluateOnNewDocument(() => {
      HTMLAnchorElement.prototype.click = function () {
        window.exported = { name: this.download, url: this.href };
      };
    });
    await page.goto(`${server.url}index.html`);
    await ready(page);
    // A table as the game writes it: score, level, name.
    const table = (...entries) => {
      const b = Buffer.alloc(380);
      entries.forEach(([score, level, name], i) => {
        b.writeInt32LE(score, 38 * i);
        b.writeInt32LE(level, 38 * i + 4);
        b.write(name, 38 * i + 8, 'latin1');
      });
      return b;
    };
    const stored = table([9000, 3, 'Stored'], [5000, 2, 'Second']);
    await page.evaluate(async bytes => {
      await vortane.scores.files.lock('high.scr');
      await vortane.scores.files.unlock('high.scr', new Uint8Array(bytes));
    }, Array.from(stored));
    await page.click('#export');
    await page.waitForFunction(() => window.exported, { timeout: 5000 });
    const exported = await page.evaluate(async () => ({
      name: exported.name,
      bytes: Array.from(new Uint8Array(await (await fetch(exported.url)).arrayBuffer())) }));
    assert.equal(exported.name, 'high.scr');
    assert.deepEqual(Buffer.from(exported.bytes), stored);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortane-scores-'));
    try {
      const imported = path.join(dir, 'import.scr');
      fs.writeFileSync(imported, table([7000, 2, 'Imported'], [5000, 2, 'Second']));
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import')]);
      await chooser.accept([imported]);
      await page.waitForFunction(() => /its entries are in the table/.test(
        document.getElementById('hint').textContent), { timeout: 10000 });
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    const now = Buffer.from(await page.evaluate(async () =>
      Array.from(await vortane.scores.read('high.scr'))));
    const names = [0, 1, 2, 3].map(i => now.toString('latin1', 38 * i + 8, 38 * i + 38)
      .replace(/\0.*$/, ''));
    assert.deepEqual(names, ['Stored', 'Imported', 'Second', '']);
    await context.close();
  });

  await check('installable; after one visit it plays offline; a new build takes over',
              async () => {
    // A copy of the site, so that a new build can be served in its place.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortane-site-'));
    fs.cpSync(lib.site, dir, { recursive: true });
    const copy = await lib.serve(dir);
    try {
      // Not a private window: such a page cannot be installed.
      const page = await browser.defaultBrowserContext().newPage();
      const problems = [];
      page.on('pageerror', e => problems.push(e.message));
      await page.goto(`${copy.url}index.html`);
      await ready(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller && vortaneLoad.musicDone,
                                 { timeout: 60000 });
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const icon = await page.evaluate(async () => (await fetch('favicon.ico')).status);
      assert.equal(icon, 200);
      await page.setOfflineMode(true);
      await page.reload();
      await ready(page);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => Module._vortane_frames() > 10, { timeout: 20000 });
      await page.setOfflineMode(false);
      // A new build: its list and its worker change.
      const build = 'f'.repeat(16);
      for (const f of ['sw.js', 'files.json']) {
        const p = path.join(dir, f);
        fs.writeFileSync(p, fs.readFileSync(p, 'utf8').replaceAll(list.build, build));
        for (const c of ['.br', '.gz']) fs.rmSync(p + c, { force: true });
      }
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
      await page.waitForFunction(b => caches.keys().then(k => k.includes(`vortane-page-${b}`)),
                                 { timeout: 20000, polling: 200 }, build);
      await page.waitForFunction(old => caches.keys().then(k => !k.includes(`vortane-page-${old}`)),
                                 { timeout: 20000, polling: 200 }, list.build);
      assert.match((await status(page)).notes, /new version of the game is ready/);
      assert.deepEqual(problems, []);
      await page.close();
    } finally {
      copy.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
} finally {
  await close();
  server.close();
}

if (failed) {
  console.log('page tests failed');
  process.exit(1);
}
