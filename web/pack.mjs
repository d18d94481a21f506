// Puts the site together: the page's own files and nothing else (no build folder, no local
// paths), each compressed with brotli and gzip beside it, and files.json, which lists every file
// the page fetches with its size and digest, so that the page can show its progress, tell a
// truncated or damaged file, and fetch each under a name that changes with its contents.
//   node web/pack.mjs PROGRAM_DIR DATA_DIR SITE_DIR
// PROGRAM_DIR holds vortane.js and vortane.wasm, DATA_DIR the data files and icons/.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

const [programDir, dataDir, siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node web/pack.mjs PROGRAM_DIR DATA_DIR SITE_DIR');
  process.exit(2);
}
const webDir = path.dirname(fileURLToPath(import.meta.url));
// The three music tracks come after everything else: the game needs them only once a game
// starts, and then only as fast as they play.
const musicFiles = ['data1.ruk', 'data2.ruk', 'data3.ruk'];
const pageFiles = ['index.html', 'page.js', 'load.js', 'scores.js', 'touch.js', 'sw.js',
                   'manifest.webmanifest'];

const digest = bytes => crypto.createHash('sha256').update(bytes).digest('hex');
const brotli = promisify(zlib.brotliCompress);
const gzip = promisify(zlib.gzip);

// Brotli's best takes seconds a megabyte: the music (megabytes, and not what the first visit
// waits for) gets a quicker level, and every result is kept by contents for the next build.
const cacheDir = path.join(path.dirname(path.resolve(siteDir)), 'compressed');
fs.mkdirSync(cacheDir, { recursive: true });
async function compressed(bytes, sum, kind) {
  const kept = path.join(cacheDir, `${sum}.${kind}`);
  if (fs.existsSync(kept)) return fs.readFileSync(kept);
  const out = kind === 'br'
    ? await brotli(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]:
                                        bytes.length > (1 << 20) ? 9 : 11,
                                      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
                                      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })
    : await gzip(bytes, { level: 9 });
  fs.writeFileSync(`${kept}.tmp`, out);
  fs.renameSync(`${kept}.tmp`, kept);
  return out;
}

fs.rmSync(siteDir, { recursive: true, force: true });
fs.mkdirSync(path.join(siteDir, 'data'), { recursive: true });
fs.mkdirSync(path.join(siteDir, 'icons'), { recursive: true });

const sources = [];  // [site name, bytes]
for (const f of ['vortane.js', 'vortane.wasm']) {
  sources.push([f, fs.readFileSync(path.join(programDir, f))]);
}
const dataNames = fs.readdirSync(dataDir).filter(f => /^data\d+\.ruk$/.test(f))
  .sort((a, b) => Number(a.match(/\d+/)[0]) - Number(b.match(/\d+/)[0]));
for (const m of musicFiles) {
  if (!dataNames.includes(m)) throw new Error(`no ${m} in ${dataDir}`);
}
for (const f of dataNames) sources.push([`data/${f}`, fs.readFileSync(path.join(dataDir, f))]);

const files = [];
for (const [name, bytes] of sources) {
  const base = path.basename(name);
  files.push({ name, size: bytes.length, sha256: digest(bytes),
               music: musicFiles.includes(base) ? musicFiles.indexOf(base) + 1 : 0 });
}
// One name for the whole build: the service worker keeps its files under it.
const build = digest(files.map(f => `${f.name} ${f.sha256}`).join('\n')).slice(0, 16);

// The game's own icons; the favicon holds the 32-pixel one as it is (an icon file may carry a
// PNG).
const icons = fs.readdirSync(path.join(dataDir, 'icons')).filter(f => /^vortane-\d+\.png$/.test(f));
for (const f of icons) {
  sources.push([`icons/${f}`, fs.readFileSync(path.join(dataDir, 'icons', f))]);
}
const png32 = fs.readFileSync(path.join(dataDir, 'icons', 'vortane-32.png'));
const ico = Buffer.alloc(22);
ico.writeUInt16LE(1, 2);  // an icon file
ico.writeUInt16LE(1, 4);  // with one image
ico.writeUInt8(32, 6);
ico.writeUInt8(32, 7);
ico.writeUInt16LE(1, 10);  // colour planes
ico.writeUInt16LE(32, 12);  // bits per pixel
ico.writeUInt32LE(png32.length, 14);
ico.writeUInt32LE(22, 18);  // where the image starts
sources.push(['favicon.ico', Buffer.concat([ico, png32])]);

for (const f of pageFiles) {
  let text = fs.readFileSync(path.join(webDir, f), 'utf8');
  text = text.replaceAll('@BUILD@', build);
  sources.push([f, Buffer.from(text)]);
}
const list = { build, files };
sources.push(['files.json', Buffer.from(JSON.stringify(list, null, 1) + '\n')]);

// Every file as it is, and compressed beside it where that saves anything.
await Promise.all(sources.map(async ([name, bytes]) => {
  const target = path.join(siteDir, name);
  fs.writeFileSync(target, bytes);
  if (/\.(png|ico)$/.test(name)) return;
  const sum = digest(bytes);
  for (const kind of ['br', 'gz']) {
    const packed = await compressed(bytes, sum, kind);
    if (packed.length < bytes.length) fs.writeFileSync(`${target}.${kind}`, packed);
  }
}));
