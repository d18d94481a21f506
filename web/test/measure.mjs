// Figures of the web build in headless Chromium, printed: the size of its files (as served and
// compressed), how long the page takes to load and the game to show its menu, what a frame costs
// the page's thread over 20 s of play (Performance API), and the processor share of the
// browser's page (renderer) process meanwhile.
//   node web/test/measure.mjs [seconds]
import fs from 'node:fs';
import path from 'node:path';
import * as lib from './lib.mjs';

const seconds = Number(process.argv[2] || 20);
const pause = ms => new Promise(r => setTimeout(r, ms));

console.log('files (bytes: as they are / gzip / brotli, as the site holds them)');
const listed = JSON.parse(fs.readFileSync(path.join(lib.site, 'files.json'), 'utf8')).files;
for (const f of ['index.html', ...listed.map(l => l.name)]) {
  const size = suffix => {
    try {
      return fs.statSync(path.join(lib.site, f + suffix)).size;
    } catch {
      return '-';
    }
  };
  console.log(`  ${f.padEnd(16)} ${String(size('')).padStart(9)} ${String(size('.gz'))
    .padStart(9)} ${String(size('.br')).padStart(9)}`);
}

// The processor time of a process and its threads, in clock ticks.
function cpuTicks(pid) {
  const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = f.slice(f.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);  // utime, stime
}
function processes(type) {
  const found = [];
  for (const p of fs.readdirSync('/proc').filter(d => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
      if (cmd.includes('vortane-chromium-') && cmd.includes(`--type=${type}`)) found.push(p);
    } catch {}
  }
  return found;
}

const server = await lib.serve(lib.site);
const { browser, close } = await lib.launch();
try {
  const { page, problems } = await lib.openPage(browser, { width: 1400, height: 1000 });
  // Time spent running the program: its loop runs in timer callbacks (each wait hands the
  // thread back), the mixer in the audio callback.
  await page.evaluateOnNewDocument(() => {
    window.loopMs = 0;
    window.wakeUps = 0;
    window.audioMs = 0;
    window.frameSlices = [];  // per frame: the loop's time between one frame's end and the next
    let sinceFrame = 0;
    let lastFrames = 0;
    const setTimeout0 = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) => setTimeout0(() => {
      const t = performance.now();
      try {
        fn(...rest);
      } finally {
        const d = performance.now() - t;
        window.loopMs += d;
        window.wakeUps += 1;
        sinceFrame += d;
        const frames = window.Module && Module._vortane_frames ? Module._vortane_frames() : 0;
        if (frames !== lastFrames) {
          if (window.measuring) window.frameSlices.push(sinceFrame);
          sinceFrame = 0;
          lastFrames = frames;
        }
      }
    }, ms);
    const d = Object.getOwnPropertyDescriptor(AudioScriptProcessorPrototype(), 'onaudioprocess');
    Object.defineProperty(AudioScriptProcessorPrototype(), 'onaudioprocess', {
      get() { return d.get.call(this); },
      set(fn) {
        d.set.call(this, e => {
          const t = performance.now();
          try {
            fn(e);
          } finally {
            window.audioMs += performance.now() - t;
          }
        });
      },
    });
    function AudioScriptProcessorPrototype() { return ScriptProcessorNode.prototype; }
  });

  const t0 = Date.now();
  await lib.load(page, `${server.url}index.html`);
  const ready = Date.now() - t0;
  const nav = await page.evaluate(() => {
    const n = performance.getEntriesByType('navigation')[0];
    const r = name => performance.getEntriesByType('resource')
      .find(e => new URL(e.name).pathname.endsWith(`/${name}`));
    return { wasm: r('vortane.wasm').responseEnd, data: r('data4.ruk').responseEnd,
             dom: n.domContentLoadedEventEnd };
  });
  const s0 = Date.now();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module._vortane_frames() >= 1, { polling: 'raf' });
  const menu = Date.now() - s0;
  console.log(`load: page ready to start ${ready} ms after the request (page ${nav.dom.toFixed(0)}` +
              ` ms, wasm fetched ${nav.wasm.toFixed(0)} ms, data ${nav.data.toFixed(0)} ms);` +
              ` menu ${menu} ms after the key press`);

  // Into play, fire held, flying about.
  await page.keyboard.down('Enter');
  await pause(100);
  await page.keyboard.up('Enter');
  await pause(3000);
  await page.keyboard.down('Space');
  const renderers = processes('renderer');
  const gpus = processes('gpu-process');
  const before = { r: renderers.map(cpuTicks), g: gpus.map(cpuTicks), t: Date.now() };
  const start = await page.evaluate(() => {
    window.measuring = true;
    return { loop: window.loopMs, audio: window.audioMs, frames: Module._vortane_frames(),
             wakeUps: window.wakeUps, t: performance.now() };
  });
  const moves = ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft'];
  for (let i = 0; i * 2 < seconds; ++i) {
    const k = moves[i % moves.length];
    await page.keyboard.down(k);
    await pause(1000);
    await page.keyboard.up(k);
    await pause(1000);
  }
  const end = await page.evaluate(() => {
    window.measuring = false;
    return { loop: window.loopMs, audio: window.audioMs, frames: Module._vortane_frames(),
             wakeUps: window.wakeUps, t: performance.now(), slices: window.frameSlices };
  });
  const after = { r: renderers.map(cpuTicks), g: gpus.map(cpuTicks), t: Date.now() };
  const hz = 100;  // USER_HZ on Linux
  const share = (a, b) => (100 * (b - a) / hz / ((after.t - before.t) / 1000)).toFixed(1);
  const shares = (a, b) => a.map((x, i) => share(x, b[i])).sort((x, y) => y - x);
  const wall = end.t - start.t;
  const frames = end.frames - start.frames;
  const slices = end.slices.slice(1).sort((a, b) => a - b);
  const pick = q => slices[Math.min(slices.length - 1, Math.floor(q * slices.length))];
  console.log(`play: ${frames} frames in ${(wall / 1000).toFixed(1)} s (${(frames * 1000 / wall)
    .toFixed(1)} a second)`);
  console.log(`frame cost on the page's thread: game loop ${((end.loop - start.loop) / frames)
    .toFixed(2)} ms a frame (median ${pick(0.5).toFixed(2)}, 95th percentile ${pick(0.95)
    .toFixed(2)}, most ${slices[slices.length - 1].toFixed(2)}), mixer ${((end.audio -
    start.audio) / frames).toFixed(2)} ms a frame; ${((end.wakeUps - start.wakeUps) / frames)
    .toFixed(1)} wake-ups a frame; busy ${(100 * (end.loop - start.loop +
    end.audio - start.audio) / wall).toFixed(1)} % of the time`);
  console.log(`processor, % of one core: renderer processes ${shares(before.r, after.r)
    .join(', ')} (the page's is the busiest), GPU process ${shares(before.g, after.g).join(', ')}`);
  if (problems.length) console.log(`problems: ${problems.join('; ')}`);
} finally {
  await close();
  server.close();
}
