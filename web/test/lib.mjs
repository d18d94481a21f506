// What the browser tests and the measurements share: the page served on 127.0.0.1, the system's
// Chromium in headless mode, the game held at given frames, and the replay tool's run of the
// same input for reference pictures.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const site = process.env.VORTANE_SITE || path.join(repo, 'build-web', 'site');
export const hostBuild = process.env.VORTANE_HOST_BUILD || path.join(repo, 'build');
export const replayTool =
  process.env.VORTANE_REPLAY || path.join(hostBuild, 'tools/replay/vortane-replay');

export function findChromium() {
  if (process.env.VORTANE_CHROMIUM) return process.env.VORTANE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (process.env.PATH || '').split(':')) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {}
    }
  }
  return null;
}

// The project's server on a free port, as `make serve-web` serves the page (plain: Python's
// http.server, as a bare folder on any server would be).
export async function serve(dir, { plain = false } = {}) {
  const args = plain ? ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0']
                     : [path.join(repo, 'scripts', 'web-serve'), '--quiet', '--port', '0', dir];
  const server = spawn('python3', args, { cwd: dir, stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', d => {
      text += d;
      const m = /port (\d+)|:(\d+)\//.exec(text);
      if (m) resolve(Number(m[1] || m[2]));
    });
    server.on('exit', code => reject(new Error(`http.server ended with ${code}`)));
  });
  return { url: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}

export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (or VORTANE_CHROMIUM)');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vortane-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--disable-background-timer-throttling',
                '--disable-renderer-backgrounding'];
  // Chromium's sandbox refuses to start as root, and only then.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, userDataDir: profile, args,
                                           headless: false, defaultViewport: null });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page whose errors and message boxes fail the test that reads `problems`.
// VORTANE_CPU_THROTTLE=N runs the page's processor N times slower (Chromium's own throttling),
// to try the page as a loaded machine would run it.
export async function openPage(browser, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const throttle = Number(process.env.VORTANE_CPU_THROTTLE || 1);
  if (throttle > 1) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  }
  const problems = [];
  page.on('pageerror', e => problems.push(`page error: ${e.message}`));
  page.on('dialog', async d => {
    problems.push(`message box: ${d.message()}`);
    await d.dismiss();
  });
  page.on('console', m => {
    if (m.type() === 'error') {
      problems.push(`console: ${m.text()}`);
    }
  });
  return { page, problems };
}

// Headless Chromium shows one page at a time, and the game stands still while its page is hidden
// or unfocused: a page that must not see itself put behind another keeps saying it is shown and
// focused, until the function returned brings it to the front again.
export async function keepShown(page) {
  await page.evaluate(() => {
    for (const [name, value] of [['hidden', false], ['visibilityState', 'visible']]) {
      Object.defineProperty(document, name, { value, configurable: true });
    }
    window.keepShown = e => e.stopImmediatePropagation();
    for (const type of ['visibilitychange', 'blur', 'focus']) {
      window.addEventListener(type, window.keepShown, true);
    }
  });
  return async () => {
    await page.bringToFront();
    await page.evaluate(() => {
      for (const type of ['visibilitychange', 'blur', 'focus']) {
        window.removeEventListener(type, window.keepShown, true);
      }
      delete document.hidden;
      delete document.visibilityState;
    });
  };
}

// Loads the page and waits until it asks for the key press that starts the game.
export async function load(page, url) {
  await page.goto(url);
  await page.waitForFunction(
    () => /^(Click or press|Tap)/.test(document.getElementById('status').textContent),
    { timeout: 60000 });
}

// Keys as the script names them and as the browser does.
const browserKeys = {
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Shift: 'Shift',
  Space: 'Space', Return: 'Enter', Back: 'Backspace', Escape: 'Escape', Alt: 'Alt',
};
export function browserKey(name) {
  return browserKeys[name] || (/^F\d+$/.test(name) ? name : name.length === 1 ? name : null);
}

// The play as steps by frame: after frame `frame` has run, `down`/`up` a key, `type` one
// character (down, character, up), `erase` one (Backspace down, its character, up), press
// Alt+Enter (`altEnter`: the game sees only the Alt), take a `shot` of the canvas, or do what
// the game does not see (`page`: a function of the page). Input sent after frame N reaches the game before frame N + 1, as
// the replay tool's "frame N+1" lines do.
export function replayScript(steps) {
  const lines = [];
  for (const s of steps) {
    const at = `frame ${s.frame + 1}`;
    if (s.shot) lines.push(`frame ${s.frame} shot ${s.shot}.png`);
    if (s.down) {
      lines.push(`${at} down ${s.down}`);
      // A key that types gives its character too, as the browser's key press does.
      if (['Space', 'Return', 'Back'].includes(s.down)) lines.push(`${at} char ${s.down}`);
    }
    if (s.up) lines.push(`${at} up ${s.up}`);
    if (s.type) lines.push(`${at} down ${s.type}`, `${at} char ${s.type}`, `${at} up ${s.type}`);
    if (s.erase) lines.push(`${at} down Back`, `${at} char Back`, `${at} up Back`);
    if (s.altEnter) lines.push(`${at} down Alt`, `${at} up Alt`);
  }
  return lines.join('\n') + '\n';
}

// Runs the replay tool in dir (data files linked in, high.scr written there).
export function runReplay(dir, script, ticks, extra = []) {
  const data = path.join(dir, 'data');
  fs.mkdirSync(data, { recursive: true });
  for (const f of fs.readdirSync(path.join(hostBuild, 'game'))) {
    const target = path.join(data, f);
    if (/^data\d+\.ruk$/.test(f) && !fs.existsSync(target)) {
      fs.symlinkSync(path.join(hostBuild, 'game', f), target);
    }
  }
  fs.writeFileSync(path.join(dir, 'run.replay'), script);
  const r = spawnSync(replayTool, ['--data', 'data', '--script', 'run.replay', '--ticks',
                                   String(ticks), ...extra], { cwd: dir, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`vortane-replay failed (${r.status}): ${r.stderr}`);
}

// The keyboard's way of sending the steps' keys.
export function keyboard(page) {
  return {
    start: () => page.keyboard.press('Enter'),
    down: key => page.keyboard.down(browserKey(key)),
    up: key => page.keyboard.up(browserKey(key)),
    type: async ch => {
      await page.keyboard.down(ch);
      await page.keyboard.up(ch);
    },
    erase: () => page.keyboard.press('Backspace'),
  };
}

// The touch controls' way, one finger for each button held and one on the pad, which aims at
// the arrows held; a name goes in through the phone's keyboard (text without key presses, as a
// phone's keyboard gives it).
export function touch(page) {
  const fingers = new Map();
  const arrows = { Up: [0, -1], Down: [0, 1], Left: [-1, 0], Right: [1, 0] };
  const buttons = { Space: '#fire', Shift: '#turn', Return: '#ok', Escape: '#esc', F1: '#f1',
                    F2: '#f2', F3: '#f3' };
  const heldArrows = new Set();
  let padFinger = null;
  const box = selector => page.$eval(selector, el => {
    const r = el.getBoundingClientRect();
    return [r.x + r.width / 2, r.y + r.height / 2, r.width / 2];
  });
  async function aim() {
    if (heldArrows.size === 0) {
      if (padFinger) await padFinger.end();
      padFinger = null;
      return;
    }
    const [x, y, r] = await box('#pad');
    let dx = 0, dy = 0;
    for (const a of heldArrows) {
      dx += arrows[a][0];
      dy += arrows[a][1];
    }
    const at = [x + dx * r * 0.7, y + dy * r * 0.7];
    if (padFinger) {
      await padFinger.move(...at);
    } else {
      padFinger = await page.touchscreen.touchStart(...at);
    }
  }
  async function phoneKeyboard() {
    if (await page.evaluate(() => document.activeElement.id !== 'typing')) {
      const [x, y] = await box('#keyboard');
      await (await page.touchscreen.touchStart(x, y)).end();
    }
  }
  return {
    start: async () => (await page.touchscreen.touchStart(20, 20)).end(),
    down: async key => {
      if (arrows[key]) {
        heldArrows.add(key);
        return aim();
      }
      const [x, y] = await box(buttons[key]);
      fingers.set(key, await page.touchscreen.touchStart(x, y));
    },
    up: async key => {
      if (arrows[key]) {
        heldArrows.delete(key);
        return aim();
      }
      await fingers.get(key).end();
      fingers.delete(key);
    },
    type: async ch => {
      await phoneKeyboard();
      await page.keyboard.sendCharacter(ch);
    },
    erase: async () => {
      await phoneKeyboard();
      await page.evaluate(() => document.execCommand('delete'));
    },
  };
}

// Starts the game (unless `start` is false: a part that follows another, the game held at its
// first frame) and runs it through the steps, holding it after each step's frame, and at the end
// at holdAfter (-1: runs on). `input` sends the keys (keyboard(page) unless given).
export async function play(page, steps, onShot, { input = keyboard(page), start = true,
                                                  holdAfter = -1 } = {}) {
  const frames = [...new Set(steps.map(s => s.frame))].sort((a, b) => a - b);
  if (start) {
    await page.evaluate(f => Module._vortane_hold_at(f), frames[0]);
    await input.start();
  }
  for (const frame of frames) {
    await page.waitForFunction(() => Module._vortane_held() === 1, { timeout: 120000,
                                                                      polling: 5 });
    const held = await page.evaluate(() => Module._vortane_frames());
    if (held !== frame) throw new Error(`held after frame ${held}, not ${frame}`);
    for (const s of steps.filter(x => x.frame === frame)) {
      if (s.shot) await onShot(s.shot, await canvasPixels(page));
      if (s.page) await s.page(page);
      if (s.down) await input.down(s.down);
      if (s.up) await input.up(s.up);
      if (s.type) await input.type(s.type);
      if (s.erase) await input.erase();
      if (s.altEnter) {
        await page.keyboard.down('Alt');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Alt');
      }
    }
    const next = frames.find(f => f > frame) ?? holdAfter;
    await page.evaluate(f => {
      Module._vortane_hold_at(f);
      Module._vortane_release();
    }, next);
  }
}

// The canvas as RGBA bytes, 640 x 480.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(s);
  });
  return Buffer.from(data, 'base64');
}

export function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

export function writePng(file, rgba, width, height) {
  const png = new PNG({ width, height });
  rgba.copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// Pixels whose colour differs (alpha aside).
export function differingPixels(a, b) {
  if (a.length !== b.length) return Math.max(a.length, b.length) / 4;
  let n = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  }
  return n;
}
