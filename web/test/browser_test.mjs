// The web build in a real headless Chromium: the page, the start-up to the menu, two whole games
// at once in two tabs (start, flight and fire, the in-game menu in full screen, the game over
// with a name typed and the table), one by keys and one by touch alone on a phone turned from
// portrait to landscape in play, both entries kept; a reload that shows them. Pictures of the
// canvas after given frames must equal, pixel for pixel, the replay tool's pictures of the same
// frames of the same input; the sound must run and be heard. (page_test.mjs: the rest of the
// page.)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as lib from './lib.mjs';

const ticks = 42;
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'vortane-browser-'));
let failed = false;

function check(name, fn) {
  return Promise.resolve().then(fn).then(
    () => console.log(`ok   ${name}`),
    e => {
      failed = true;
      console.log(`FAIL ${name}\n     ${String(e.message).split('\n').join('\n     ')}`);
    });
}

// The canvas picture of a step against the replay tool's picture of the same frame.
function compareShot(nativeDir, name, rgba) {
  const want = lib.readPng(path.join(nativeDir, `${name}.png`));
  const n = lib.differingPixels(rgba, want.data);
  if (n !== 0) {
    lib.writePng(path.join(out, `${name}-browser.png`), rgba, 640, 480);
    throw new Error(`${name}: ${n} pixels differ from the native picture (both in ${out})`);
  }
}

// Where the ship meets the first wave: start, fire held from then on, down and right, the in-game
// menu opened and closed again with Escape.
const opening = [
  { frame: 10, shot: 'menu' },
  { frame: 20, down: 'Return' },
  { frame: 23, up: 'Return' },
  { frame: 90, shot: 'play' },
  { frame: 130, down: 'Space' },
  { frame: 130, down: 'Down' },
  { frame: 150, up: 'Down' },
  { frame: 150, down: 'Right' },
  { frame: 175, up: 'Right' },
  { frame: 176, shot: 'flying' },
  { frame: 200, down: 'Escape' },
  { frame: 202, up: 'Escape' },
  { frame: 210, shot: 'ingame-menu' },
  { frame: 215, down: 'Escape' },
  { frame: 217, up: 'Escape' },
  { frame: 225, shot: 'resumed' },
];

// The native run of the opening alone, to the name entry: its frame places the typing.
const probeDir = path.join(out, 'probe');
lib.runReplay(probeDir, lib.replayScript(opening), ticks,
              ['--trace', 'trace.jsonl', '--until', '200000']);
const entryFrame = fs.readFileSync(path.join(probeDir, 'trace.jsonl'), 'utf8').split('\n')
  .filter(Boolean).map(l => JSON.parse(l)).find(t => t.GameMode === 3)?.Frame;
assert.ok(entryFrame, 'the native game never reaches the name entry');

const e = entryFrame;
const fullscreenButton = p => p.click('#fullscreen');
// By keys; the in-game menu opened in full screen (the page's button), where Escape is the
// game's.
const game = [
  ...opening,
  { frame: 195, page: fullscreenButton },
  { frame: 222, page: fullscreenButton },
  { frame: e + 5, shot: 'name-entry' },
  ...['A', 'c', 'E', 'x'].map((c, i) => ({ frame: e + 6 + 2 * i, type: c })),
  { frame: e + 20, down: 'Back' },
  { frame: e + 22, up: 'Back' },
  { frame: e + 25, shot: 'name' },
  { frame: e + 30, down: 'Return' },
  { frame: e + 32, up: 'Return' },
  { frame: e + 60, shot: 'table' },
];
// By touch on a phone, in portrait, turned to landscape in flight; the name on the phone's
// keyboard.
const portrait = { width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true,
                   hasTouch: true };
const landscape = { ...portrait, width: 851, height: 393 };
const touchGame = [
  ...opening,
  { frame: 140, page: p => p.setViewport(landscape) },
  { frame: e + 5, shot: 'name-entry' },
  ...['T', 'i', 'm', 'x'].map((c, i) => ({ frame: e + 6 + 2 * i, type: c })),
  { frame: e + 20, erase: true },
  { frame: e + 25, shot: 'name' },
  { frame: e + 30, down: 'Return' },
  { frame: e + 32, up: 'Return' },
  { frame: e + 60, shot: 'table' },
];
const beforeEntry = steps => steps.filter(s => s.frame <= e + 5);
const entry = steps => steps.filter(s => s.frame > e + 5);
// After the reload: full screen and back with Alt+Enter, then "Highscores" from the main menu.
const revisit = [
  { frame: 5, altEnter: true },
  { frame: 8, shot: 'fullscreen' },
  { frame: 9, altEnter: true },
  { frame: 10, down: 'Down' },
  { frame: 12, up: 'Down' },
  { frame: 15, down: 'Return' },
  { frame: 17, up: 'Return' },
  { frame: 60, shot: 'saved-table' },
];
// After another reload: "Exit Game", and "I'm outta here!", whose Return ends the game in
// the frame it reaches.
const leave = [
  { frame: 10, down: 'Up' },
  { frame: 12, up: 'Up' },
  { frame: 15, down: 'Return' },
  { frame: 17, up: 'Return' },
  { frame: 20, shot: 'exit-menu' },
  { frame: 25, down: 'Return' },
];
// The keys' game alone; the touch game alone; the touch game after the keys' game has saved
// its entry, which the tab by touch must end with, though it found no entry at its game over.
const nativeDir = path.join(out, 'native');
lib.runReplay(nativeDir, lib.replayScript(game), ticks, ['--until', String(200000)]);
const touchDir = path.join(out, 'native-touch');
lib.runReplay(touchDir, lib.replayScript(touchGame), ticks, ['--until', String(200000)]);
const bothDir = path.join(out, 'native-both');
fs.mkdirSync(path.join(bothDir, 'data'), { recursive: true });
fs.copyFileSync(path.join(nativeDir, 'data', 'high.scr'), path.join(bothDir, 'data', 'high.scr'));
lib.runReplay(bothDir, lib.replayScript(touchGame), ticks, ['--until', String(200000)]);
const bothScores = fs.readFileSync(path.join(bothDir, 'data', 'high.scr'));
lib.runReplay(bothDir, lib.replayScript(revisit), ticks, ['--until', '10000']);
lib.runReplay(bothDir, lib.replayScript(leave), ticks, ['--until', '10000']);

const server = await lib.serve(lib.site);
const { browser, close } = await lib.launch();
const url = `${server.url}index.html?tick=${ticks}`;
try {
  const { page, problems } = await lib.openPage(browser, { width: 1400, height: 1000 });
  // The keys the keyboard lock was asked for.
  await page.evaluateOnNewDocument(() => {
    if (!navigator.keyboard) return;
    const lock = navigator.keyboard.lock.bind(navigator.keyboard);
    navigator.keyboard.lock = keys => {
      window.lockedKeys = keys;
      return lock(keys);
    };
  });
  // A tap on what the game's audio plays into.
  await page.evaluateOnNewDocument(() => {
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode && !window.audioTap) {
        window.audioTap = this.context.createAnalyser();
        window.audioTap.fftSize = 2048;
        connect.call(this, window.audioTap);
      }
      return connect.call(this, target, ...rest);
    };
  });

  await check('the page loads and shows how to start, the controls, the canvas at 2x', async () => {
    await lib.load(page, url);
    const p = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { text: document.body.innerText, w: r.width, h: r.height, x: r.x, y: r.y,
               rendering: getComputedStyle(c).imageRendering, cw: c.width, ch: c.height };
    });
    assert.match(p.text, /Click or press a key to start/);
    assert.match(p.text, /Arrow keys[\s\S]*Space[\s\S]*Escape/);
    assert.deepEqual([p.cw, p.ch, p.w, p.h, p.x, p.y], [640, 480, 1280, 960, 60, 20]);
    assert.equal(p.rendering, 'pixelated');
  });

  await check('two tabs play a whole game each, by keys and by touch on a phone turned in ' +
              'play, frame for frame as the native runs; both entries are kept', async () => {
    const levels = [];
    let sampling = null;
    const onKeysShot = async (name, rgba) => {
      compareShot(nativeDir, name, rgba);
      if (name === 'play') {
        // Sound through the next stretch of play, until the in-game menu.
        sampling = setInterval(async () => {
          levels.push(await page.evaluate(() => {
            const a = new Float32Array(window.audioTap.fftSize);
            window.audioTap.getFloatTimeDomainData(a);
            return [window.Module.SDL2.audioContext.state,
                    a.reduce((m, v) => Math.max(m, Math.abs(v)), 0)];
          }).catch(() => ['gone', 0]));
        }, 100);
      }
      if (name === 'ingame-menu') {
        clearInterval(sampling);
        // Escape reached the game in full screen, and full screen stayed.
        const p = await page.evaluate(() => ({
          full: Boolean(document.fullscreenElement), locked: window.lockedKeys,
          hint: document.getElementById('hint').textContent }));
        assert.deepEqual([p.full, p.locked], [true, ['Escape']], JSON.stringify(p));
        assert.match(p.hint, /hold Escape to leave full screen/);
      }
    };
    const layouts = [];
    const onTouchShot = async (name, rgba) => {
      compareShot(name === 'table' ? bothDir : touchDir, name, rgba);
      layouts.push(await phone.evaluate(() => {
        const box = id => document.getElementById(id).getBoundingClientRect().toJSON();
        return { tall: document.body.classList.contains('tall'), canvas: box('canvas'),
                 pad: box('pad'), fire: box('fire') };
      }));
    };
    const { page: phone, problems: phoneProblems } = await lib.openPage(browser, portrait);
    const phoneInput = lib.touch(phone);
    await lib.load(phone, url);
    assert.equal(await phone.evaluate(() => document.body.classList.contains('touch')), true,
                 'no touch controls on a touch screen');
    assert.match(await phone.evaluate(() => document.body.innerText), /Tap to start/);
    // The phone's game to its name entry, then held there: it has read the table. The other
    // tab then plays its whole game and saves its entry; the phone's save must find it.
    await lib.play(phone, beforeEntry(touchGame), onTouchShot, { input: phoneInput,
                                                                  holdAfter: e + 6 });
    const phoneBack = await lib.keepShown(phone);
    await page.bringToFront();
    await lib.play(page, game, onKeysShot);
    await phoneBack();
    await lib.play(phone, entry(touchGame), onTouchShot, { input: phoneInput, start: false });
    await phone.close();
    await page.bringToFront();
    assert.deepEqual(problems, []);
    assert.deepEqual(phoneProblems, []);
    assert.ok(levels.length > 0 && levels.every(([state]) => state === 'running'),
              `the audio is not running: ${JSON.stringify(levels.slice(0, 5))}`);
    const loudest = Math.max(...levels.map(([, level]) => level));
    assert.ok(loudest > 0.01, `the game plays silence (loudest sample ${loudest})`);
    // In portrait the picture across the top and the controls below it; in landscape the
    // picture in the middle (at 2x: 1280 x 960 of the phone's pixels) and the controls beside.
    const [upright, turned] = [layouts[0], layouts[layouts.length - 1]];
    assert.ok(upright.tall && upright.canvas.x < 1 && upright.canvas.width > portrait.width - 1 &&
              upright.pad.top >= upright.canvas.bottom &&
              upright.fire.top >= upright.canvas.bottom, JSON.stringify(upright));
    assert.ok(!turned.tall && Math.abs(turned.canvas.height - 960 / 2.75) < 0.5 &&
              turned.pad.right <= turned.canvas.left && turned.fire.left >= turned.canvas.right,
              JSON.stringify(turned));
    const stored = await page.evaluate(async () =>
      Array.from(await vortane.scores.read('high.scr')));
    assert.deepEqual(Buffer.from(stored), bothScores);
  });

  await check('after a reload the table shows the saved entry; Alt+Enter goes full screen and back',
              async () => {
    await lib.load(page, url);
    const canvasBox = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return [c.width, c.height, r.width, r.height];
    });
    const windowed = await canvasBox();
    await lib.play(page, revisit, async (name, rgba) => {
      // The game never saw the Return: the menu stands as the native run's, which had none.
      compareShot(bothDir, name, rgba);
      if (name === 'fullscreen') {
        await page.waitForFunction(() => document.fullscreenElement === document.documentElement,
                                   { timeout: 5000 });
        const [w, h, cssW, cssH] = await canvasBox();
        assert.deepEqual([w, h], [640, 480]);
        assert.ok(cssW % 640 === 0 && cssW / 640 === cssH / 480, `scaled to ${cssW} x ${cssH}`);
      }
    });
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    assert.deepEqual(await canvasBox(), windowed);
    assert.deepEqual(problems, []);
  });

  await check('the game stands still while the page is unfocused or hidden', async () => {
    const frames = () => page.evaluate(() => Module._vortane_frames());
    const pause = ms => new Promise(r => setTimeout(r, ms));
    const away = {
      blur: () => window.dispatchEvent(new Event('blur')),
      hidden: () => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: 'hidden',
                                                             configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      },
    };
    const back = {
      blur: () => window.dispatchEvent(new Event('focus')),
      hidden: () => {
        delete document.hidden;
        delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
      },
    };
    for (const how of ['blur', 'hidden']) {
      await page.evaluate(away[how]);
      await pause(300);
      const stopped = await frames();
      await pause(600);
      assert.equal(await frames(), stopped, `frames ran while ${how}`);
      await page.evaluate(back[how]);
      await page.waitForFunction(f => Module._vortane_frames() > f + 5, { timeout: 5000 },
                                 stopped);
    }
  });

  await check("the game's keys do not scroll or move the page", async () => {
    await page.evaluate(() => {
      window.keyLog = [];
      for (const type of ['keydown', 'keypress']) {
        window.addEventListener(type, e => window.keyLog.push(`${type} ${e.code} ${
                                          e.defaultPrevented}`));
      }
    });
    const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Tab', 'Backspace', 'Enter',
                  'Escape', 'F1', 'F11', 'Space'];
    for (const k of keys) await page.keyboard.press(k);
    const log = await page.evaluate(() => window.keyLog);
    const allowed = log.filter(l => l.endsWith('false'));
    // Space alone keeps its key down (its key press types the blank), and that is prevented.
    assert.deepEqual(allowed, ['keydown Space false'], log.join('\n'));
    assert.ok(log.includes('keypress Space true'), log.join('\n'));
    assert.equal(await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop),
                 0);
  });

  await check('"Exit Game" ends the game and the page says so', async () => {
    await lib.load(page, url);
    await lib.play(page, leave, async (name, rgba) => compareShot(bothDir, name, rgba));
    await page.waitForFunction(
      () => !document.getElementById('cover').classList.contains('gone'), { timeout: 10000 });
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    assert.equal(text, 'Game closed. Reload the page to play again.');
    assert.deepEqual(problems, []);
  });
} finally {
  await close();
  server.close();
}

if (failed) {
  console.log(`browser tests failed; pictures and runs in ${out}`);
  process.exit(1);
}
fs.rmSync(out, { recursive: true, force: true });
