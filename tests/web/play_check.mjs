// The live show's page in a real browser: the start question's Yes and No,
// an address that answers it, ?nosound, a hidden tab, Escape and playing
// again.
//
//   node play_check.mjs --site DIR --invite PATH
//
// Each case opens the page, answers as a visitor would and waits for the
// show's first frames; Escape must end the show with the end's prompt, and
// a key there must bring the start back. What the page hands its sound
// output is the native `invite --wav`, byte for byte, as far as it went.
// No console error anywhere.
// Exits 0 when every case passes, 1 when one fails, 2 when it cannot run.
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { decodePng, launch, open, serve } from './browser_check.mjs';

const kQuestion = 'Do you want a fullscreen headache?';
const kPrompt = 'Press any key to exit...';
const kWait = { timeout: 30000, polling: 50 };

function overlayText(page) {
  return page.evaluate(() => {
    const overlay = document.getElementById('overlay');
    return overlay && !overlay.hidden ? overlay.textContent : '';
  });
}

// Frames drawn at song positions that move on; with sound, the worklet's
// played frames are what moves them.
async function expectFrames(page, sound, failures, what) {
  // Not before the module is ready (an address that answers the question
  // starts without a click).
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._invite_last_position() >= 0, kWait);
  const first = await page.evaluate(() => Module._invite_last_position());
  await page.waitForFunction((at) => Module._invite_last_position() > at, kWait, first);
  const played = await page.evaluate(() => (Module.inviteAudio ? Module.inviteAudio.played : -1));
  if (sound && !(played > 0)) failures.push(`${what}: the show plays but the sound output played ${played} frames`);
  if (!sound && played !== -1) failures.push(`${what}: a sound output was made`);
}

// The page shows the show's pictures, not only a black canvas: within the
// first seconds the show has drawn something lit.
async function expectPicture(page, failures, what) {
  const until = Date.now() + 20000;
  while (Date.now() < until) {
    const { pixels, channels } = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
    for (let i = 0; i < pixels.length; i += channels) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 96) return;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  failures.push(`${what}: the page stayed black`);
}

// A hidden tab plays nothing, and the show's clock, the frames played,
// stands still with it; back in view, both go on.
async function hiddenStandsStill(page, failures, what) {
  const hide = (hidden) =>
    page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  const now = () => page.evaluate(() => [Module._invite_last_position(), Module.inviteAudio.played]);
  await hide(true);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const hidden = await now();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const later = await now();
  if (later[0] !== hidden[0] || later[1] !== hidden[1])
    failures.push(`${what}: hidden, the show went on from ${hidden.join(' frames ')} to ${later.join(' frames ')}`);
  await hide(false);
  await page.waitForFunction((at) => Module._invite_last_position() > at, kWait, later[0]);
}

// Escape goes down; the key comes up only once the end's prompt shows, as
// when a visitor holds it: its release must not end the next show.
async function escapeEnds(page, failures, what) {
  await page.keyboard.down('Escape');
  await page.waitForFunction((prompt) => {
    const overlay = document.getElementById('overlay');
    return !overlay.hidden && overlay.textContent.startsWith(prompt);
  }, kWait, kPrompt);
  await page.keyboard.up('Escape');
  const at = await page.evaluate(() => Module._invite_last_position());
  await new Promise((resolve) => setTimeout(resolve, 300));
  if ((await page.evaluate(() => Module._invite_last_position())) !== at) failures.push(`${what}: frames after Escape`);
}

// Before the page's scripts run: every block posted to the sound output is
// kept, so that the stream can be held to the native soundtrack.
function keepPostedSound() {
  window.postedSound = [];
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (message, transfer) {
    if (message && message.type === 'pcm') window.postedSound.push(new Uint8Array(message.samples.buffer.slice(0)));
    return post.call(this, message, transfer);
  };
}

async function expectNativeSound(page, native, failures, what) {
  const posted = await page.evaluate(async () => {
    const blocks = window.postedSound;
    const bytes = new Uint8Array(blocks.reduce((sum, block) => sum + block.length, 0));
    let at = 0;
    for (const block of blocks) bytes.set(block, (at += block.length) - block.length);
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return { length: bytes.length, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('') };
  });
  const expected = crypto.createHash('sha256').update(native.subarray(0, posted.length)).digest('hex');
  // The ring is posted whole at the start (two seconds): more than that has
  // come through the blocks rewritten one by one.
  if (posted.length <= 2 * 176400 || posted.length > native.length || posted.sha256 !== expected)
    failures.push(`${what}: ${posted.length} bytes of sound posted, not the native soundtrack's first bytes`);
}

// query: the page's address; steps: what the visitor does, in order.
const kCases = [
  { query: '', answer: '#no', sound: true, again: '#yes', picture: true },
  { query: '?nosound', answer: '#yes', sound: false },
  { query: '?windowed', answer: null, sound: true, hide: true, native: true },
];

async function runCase(browser, origin, test, native) {
  const what = test.query || 'the plain address';
  const failures = [];
  const { page, errors } = await open(browser, `${origin}/${test.query}`, test.native ? keepPostedSound : null);
  try {
    for (const answer of [test.answer, test.again]) {
      if (answer === undefined) break;
      if (answer) {
        await page.waitForSelector(answer, { visible: true, timeout: kWait.timeout });
        const asked = await overlayText(page);
        if (!asked.startsWith(kQuestion)) failures.push(`${what}: the start overlay says "${asked}"`);
        await page.click(answer);
      }
      await expectFrames(page, test.sound, failures, `${what}, ${answer || 'no click'}`);
      if (test.picture) await expectPicture(page, failures, `${what}, ${answer}`);
      if (test.hide) await hiddenStandsStill(page, failures, what);
      if (test.native) await expectNativeSound(page, native, failures, what);
      await escapeEnds(page, failures, `${what}, ${answer || 'no click'}`);
      if (test.again) await page.keyboard.press('Space');  // starts over from the question
    }
  } catch (error) {
    failures.push(`${what}: ${error.message}; the overlay says "${await overlayText(page).catch(() => '?')}"`);
  }
  await page.close();
  return [...failures, ...errors.map((error) => `${what}: ${error}`)];
}

// The native soundtrack's samples (the WAV file's data).
function nativeSound(invite) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'invite-play-'));
  try {
    const wav = path.join(work, 'native.wav');
    const run = spawnSync(invite, ['--wav', wav], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`${invite} --wav failed: ${run.stderr}`);
    const bytes = fs.readFileSync(wav);
    if (bytes.toString('latin1', 36, 40) !== 'data') throw new Error('the native WAV file has another layout');
    return bytes.subarray(44);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

function argument(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    console.error('usage: node play_check.mjs --site DIR --invite PATH');
    process.exit(2);
  }
  return process.argv[at + 1];
}

async function main() {
  const site = argument('--site');
  const invite = argument('--invite');
  const { server, origin } = await serve(site);
  let browser = null;
  const failures = [];
  try {
    const native = nativeSound(invite);
    browser = await launch();
    for (const test of kCases) failures.push(...(await runCase(browser, origin, test, native)));
  } catch (error) {
    console.error(`play: ${error.stack || error}`);
    process.exitCode = 2;
    return;
  } finally {
    if (browser) await browser.close();
    server.close();
  }
  for (const failure of failures) console.error(`play: ${failure}`);
  if (!failures.length) console.log(`play: ${kCases.length} addresses, each to its show's frames and back`);
  process.exitCode = failures.length ? 1 : 0;
}

await main();
