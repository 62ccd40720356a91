// The web build in a real browser: Chromium, driven by puppeteer-core,
// opens the site folder served from 127.0.0.1 and compares what the page
// makes with what the native build makes.
//
//   node browser_check.mjs CHECK --site DIR [--invite PATH] [--agreement PATH]
//
// CHECK is one of
//   page        the page loads and draws with no console error and asks for
//               nothing outside the folder; without WebGL 2 it says so in
//               one line
//   soundtrack  ?test=wav has the SHA-256 of the native `invite --wav`
//   textures    ?test=textures gives the pixels of the native
//               `invite --export-textures`, file for file
//   frames      ?test=frames (one frame in the middle of every Scene, at
//               10 frames a second) against the native capture of the same
//               frames, by tools/frame_agreement: one line per Scene
// Exits 0 when the check passes, 1 when it fails, 2 when it cannot run.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));

// The least agreement of a web frame with the native frame, per Scene
// alike: the share of pixels within +-8 per channel and the RMS difference.
// Measured on Chromium's SwiftShader against Mesa's llvmpipe (see
// tests/web/CMakeLists.txt for the figures and the reason).
export const kMinShare = 0.985;
export const kMaxRms = 9;

function usage() {
  console.error('usage: node browser_check.mjs page|soundtrack|textures|frames --site DIR [--invite PATH] [--agreement PATH]');
  process.exit(2);
}

function parseArguments(argv) {
  const options = { check: argv[0] };
  for (let i = 1; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (i + 1 >= argv.length) usage();
    options[name] = argv[i + 1];
  }
  if (!options.check || !options.site) usage();
  return options;
}

// --- the site's server and the browser -----------------------------------

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Serves `root` on 127.0.0.1 at a port the system picks; records every
// request with its status.
export function serve(folder) {
  const root = path.resolve(folder);
  const requests = [];
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (file.endsWith('/')) file += 'index.html';
    const full = path.join(root, path.normalize(file));
    fs.readFile(full, (error, data) => {
      const status = error || !full.startsWith(root + path.sep) ? 404 : 200;
      requests.push({ url: request.url, status });
      if (status !== 200) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'content-type': kTypes[path.extname(full)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, requests, origin: `http://127.0.0.1:${server.address().port}` }));
  });
}

function findChromium() {
  if (process.env.INVITE_CHROMIUM) return process.env.INVITE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

// Headless Chromium on its software rasteriser, with sound allowed without
// a gesture and none of its own network traffic (this machine's network is
// closed). The sandbox cannot run as root; users are not root.
export async function launch(extraArgs = []) {
  const puppeteer = require(path.join(here, 'node_modules', 'puppeteer-core'));
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (or set INVITE_CHROMIUM)');
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--no-first-run',
    '--no-default-browser-check',
    ...extraArgs,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: true, args, protocolTimeout: 1800000 });
}

// Opens `address`, collecting the console's errors, the page's uncaught
// exceptions and the addresses it asks for.
export async function open(browser, address, beforeScripts = null) {
  const page = await browser.newPage();
  if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);  // runs ahead of the page's own
  const errors = [];
  const urls = [];
  page.on('request', (request) => urls.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => errors.push('page: ' + error.message));
  page.on('requestfailed', (request) => errors.push('request failed: ' + request.url()));
  await page.goto(address, { waitUntil: 'load' });
  return { page, errors, urls };
}

// What an offline mode of the page settles with.
export async function offlineResult(browser, origin, query) {
  const { page, errors } = await open(browser, `${origin}/?${query}`);
  const result = await page.evaluate(() => window.inviteOffline.result);
  await page.close();
  if (result.error) throw new Error(result.error);
  return { result, errors };
}

// --- PNG files --------------------------------------------------------------

function crc32(bytes) {
  let c = ~0;
  for (const byte of bytes) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// An RGB PNG of `rgb` (width * height * 3 bytes), rows bottom first.
export function encodePngRgbBottomUp(rgb, width, height) {
  const raw = Buffer.alloc(height * (1 + width * 3));
  for (let r = 0; r < height; ++r) {
    const from = (height - 1 - r) * width * 3;
    rgb.copy(raw, r * (1 + width * 3) + 1, from, from + width * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 1 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (what the
// show writes): { width, height, channels, pixels }.
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG file');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6))
        throw new Error('a PNG kind the show does not write');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let r = 0; r < height; ++r) {
    const filter = raw[r * (stride + 1)];
    const line = raw.subarray(r * (stride + 1) + 1, (r + 1) * (stride + 1));
    const out = pixels.subarray(r * stride, (r + 1) * stride);
    const up = r > 0 ? pixels.subarray((r - 1) * stride, r * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = (line[i] + predicted) & 255;
    }
  }
  return { width, height, channels, pixels };
}

// --- the checks ---------------------------------------------------------------

function runNative(invite, args) {
  const run = spawnSync(invite, args, { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${invite} ${args.join(' ')} failed: ${run.stderr}`);
}

// A folder for one check's files; INVITE_WEB_KEEP=1 keeps it (its name is
// printed) to look at the pictures.
function temporary() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'invite-web-'));
}

function removeTemporary(work) {
  if (process.env.INVITE_WEB_KEEP === '1') console.log(`kept ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
}

async function checkPage(browser, origin, options, requests) {
  const failures = [];
  const { page, errors, urls } = await open(browser, `${origin}/`);
  // The page's script has run main once the runtime is up.
  await page.waitForFunction(() => window.Module && window.Module.calledRun, { timeout: 60000 });
  const line = await page.$eval('#status', (element) => element.textContent);
  await page.close();
  failures.push(...errors);
  for (const url of urls) if (!url.startsWith(origin + '/') && !url.startsWith('data:')) failures.push(`asks for ${url}`);
  if (line) failures.push(`the page says "${line}"`);
  for (const request of requests)
    if (request.status !== 200) failures.push(`${request.url}: ${request.status}`);

  // Without WebGL the page says why in its one line, and loads nothing more.
  const bare = await launch(['--disable-3d-apis']);
  try {
    const { page: plain } = await open(bare, `${origin}/`);
    const said = await plain.$eval('#status', (element) => element.textContent);
    if (!/WebGL 2/.test(said)) failures.push(`without WebGL the page says "${said}"`);
  } finally {
    await bare.close();
  }
  return failures;
}

async function checkSoundtrack(browser, origin, options) {
  const work = temporary();
  try {
    runNative(options.invite, ['--wav', path.join(work, 'native.wav')]);
    const native = crypto.createHash('sha256').update(fs.readFileSync(path.join(work, 'native.wav'))).digest('hex');
    const { result, errors } = await offlineResult(browser, origin, 'test=wav');
    console.log(`soundtrack: web ${result.sha256} (${result.bytes} bytes), native ${native}`);
    const failures = [...errors];
    if (result.status !== 0) failures.push(`the page's soundtrack ended with status ${result.status}`);
    if (result.sha256 !== native) failures.push('the soundtracks differ');
    return failures;
  } finally {
    removeTemporary(work);
  }
}

async function checkTextures(browser, origin, options) {
  const work = temporary();
  try {
    runNative(options.invite, ['--export-textures', work]);
    const { result, errors } = await offlineResult(browser, origin, 'test=textures');
    const failures = [...errors];
    if (result.status !== 0) failures.push(`the page's export ended with status ${result.status}`);
    const native = fs.readdirSync(work).filter((name) => name.endsWith('.png')).sort();
    const web = Object.keys(result.files).sort();
    if (native.join() !== web.join()) failures.push(`files differ: native ${native.join(' ')}; web ${web.join(' ')}`);
    for (const name of native) {
      if (!result.files[name]) continue;
      const a = decodePng(fs.readFileSync(path.join(work, name)));
      const b = decodePng(Buffer.from(result.files[name], 'base64'));
      let differing = 0;
      if (a.width !== b.width || a.height !== b.height || a.channels !== b.channels) differing = -1;
      else for (let i = 0; i < a.pixels.length; ++i) if (a.pixels[i] !== b.pixels[i]) ++differing;
      if (differing !== 0)
        failures.push(`${name}: ${differing < 0 ? 'another size or kind' : `${differing} bytes of its pixels differ`}`);
    }
    console.log(`textures: ${web.length} files from the page, ${native.length} natively`);
    return failures;
  } finally {
    removeTemporary(work);
  }
}

async function checkFrames(browser, origin, options) {
  const work = temporary();
  try {
    const { result, errors } = await offlineResult(browser, origin, 'test=frames&fps=10');
    const failures = [...errors];
    if (result.status !== 0) failures.push(`the page's capture ended with status ${result.status}`);
    const last = Math.max(...result.frames.map((f) => f.position));
    const to = `${(last + 1) >> 8}:${(last + 1) & 255}`;
    runNative(options.invite, ['--capture', path.join(work, 'native'), '--fps', '10', '--to', to]);
    const seen = new Set();
    for (const frame of result.frames) {
      const name = path.join(work, `web_${frame.frame}.png`);
      fs.writeFileSync(name, encodePngRgbBottomUp(Buffer.from(frame.rgb, 'base64'), 640, 480));
      const reference = path.join(work, 'native', `frame_${String(frame.frame).padStart(6, '0')}.png`);
      const compared = spawnSync(options.agreement, [reference, name, String(kMinShare), String(kMaxRms)], { encoding: 'utf8' });
      const at = `${frame.position >> 8}:${frame.position & 255}`;
      const figures = compared.stdout.trim() || compared.stderr.trim();
      console.log(`Scene ${frame.scene} at ${at} (frame ${frame.frame}): ${figures}`);
      if (compared.status !== 0) failures.push(`Scene ${frame.scene} at ${at}: ${figures} (at least ${kMinShare}, at most ${kMaxRms})`);
      seen.add(frame.scene);
    }
    for (let scene = 0; scene + 1 < result.scenes.length; ++scene)
      if (!seen.has(scene)) failures.push(`Scene ${scene}: no frame from the page`);
    console.log(`frames: ${result.frames.length} in ${(result.ms / 1000).toFixed(1)} s in the page`);
    return failures;
  } finally {
    removeTemporary(work);
  }
}

const kChecks = { page: checkPage, soundtrack: checkSoundtrack, textures: checkTextures, frames: checkFrames };

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const check = kChecks[options.check];
  if (!check) usage();
  if (options.check !== 'page' && !options.invite) usage();
  if (options.check === 'frames' && !options.agreement) usage();
  const { server, requests, origin } = await serve(options.site);
  let browser = null;
  let failures;
  try {
    browser = await launch();
    failures = await check(browser, origin, options, requests);
  } catch (error) {
    console.error(`${options.check}: ${error.stack || error}`);
    process.exitCode = 2;
    return;
  } finally {
    if (browser) await browser.close();
    server.close();
  }
  for (const failure of failures) console.error(`${options.check}: ${failure}`);
  process.exitCode = failures.length ? 1 : 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
