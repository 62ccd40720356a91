// Figures of the web build next to the native build's, measured in one run
// (a benchmark: it prints, it checks nothing):
//   - per Scene, the median and 95th percentile frame time of the whole show
//     drawn as the capture draws it at 10 frames a second: in headless
//     Chromium on SwiftShader (?test=frames&times) and natively on the
//     machine's OpenGL (tools/scene_frame_times), with their ratio;
//   - the start-up to the first frame of the show (--timings), and on the
//     page the time until its module is ready;
//   - the served files' sizes, raw and gzip-compressed.
//
//   node web_figures.mjs --site DIR --invite PATH --frame-times PATH
//
// Run it under a display for the native side (xvfb-run -a, for Mesa's
// llvmpipe as the tests use it).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, open, serve } from './browser_check.mjs';

const kFps = 10;

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i + 1 < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!options.site || !options.invite || !options['frame-times']) {
    console.error('usage: node web_figures.mjs --site DIR --invite PATH --frame-times PATH');
    process.exit(2);
  }
  return options;
}

// As tools/scene_frame_times takes it: the value at the rounded rank.
function quantile(values, q) {
  if (!values.length) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.round(q * (sorted.length - 1)))];
}

function fileSizes(site) {
  const rows = [];
  for (const name of fs.readdirSync(site).sort()) {
    const bytes = fs.readFileSync(path.join(site, name));
    rows.push({ name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length });
  }
  return rows;
}

// "| Scene | start | frames | median ms | p95 ms | max ms |" rows.
function nativeFrameTimes(tool) {
  const run = spawnSync(tool, [String(kFps)], { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${tool} failed: ${run.stderr}`);
  const scenes = [];
  for (const line of run.stdout.split('\n')) {
    const cells = line.split('|').map((c) => c.trim());
    if (cells.length >= 7 && /^\d+$/.test(cells[1]))
      scenes[Number(cells[1])] = { start: cells[2], frames: Number(cells[3]), median: Number(cells[4]), p95: Number(cells[5]) };
  }
  return scenes;
}

function nativeStartup(invite) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'invite-figures-'));
  try {
    const run = spawnSync(invite, ['--capture', work, '--fps', String(kFps), '--to', '0:1', '--timings'], {
      env: { ...process.env, SDL_AUDIODRIVER: 'dummy' },
      encoding: 'utf8',
    });
    const match = /to the first frame ([\d.]+) ms/.exec(run.stderr);
    return match ? Number(match[1]) : NaN;
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

async function webFrameTimes(origin) {
  const browser = await launch();
  try {
    const { page } = await open(browser, 'about:blank');
    let startup = NaN;
    page.on('console', (message) => {
      const match = /to the first frame ([\d.]+) ms/.exec(message.text());
      if (match) startup = Number(match[1]);
    });
    await page.goto(`${origin}/?test=frames&times&fps=${kFps}`, { waitUntil: 'load' });
    const result = await page.evaluate(() => window.inviteOffline.result);
    if (result.error) throw new Error(result.error);
    return { result, startup };
  } finally {
    await browser.close();
  }
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const sizes = fileSizes(options.site);
  const { server, origin } = await serve(options.site);
  let web;
  try {
    web = await webFrameTimes(origin);
  } finally {
    server.close();
  }
  const native = nativeFrameTimes(options['frame-times']);
  const nativeFirst = nativeStartup(options.invite);

  const perScene = [];
  for (const t of web.result.times) (perScene[t.scene] ||= []).push(t.ms);
  console.log(`Frame times at ${kFps} frames a second, the whole show as the capture draws it (ms)\n`);
  console.log('| Scene | start | frames | web median | web p95 | native median | native p95 | ratio of medians |');
  console.log('|---|---|---|---|---|---|---|---|');
  for (let scene = 0; scene < native.length; ++scene) {
    const n = native[scene];
    const w = perScene[scene] || [];
    const median = quantile(w, 0.5), p95 = quantile(w, 0.95);
    const ratio = n && n.median > 0 ? (median / n.median).toFixed(1) : '-';
    console.log(
      `| ${scene} | ${n ? n.start : ''} | ${w.length} | ${median.toFixed(1)} | ${p95.toFixed(1)} | ` +
        `${n ? n.median.toFixed(1) : '-'} | ${n ? n.p95.toFixed(1) : '-'} | ${ratio} |`,
    );
  }
  const all = web.result.times.map((t) => t.ms);
  console.log(`\nweb: ${all.length} frames in ${(web.result.ms / 1000).toFixed(1)} s, median ${quantile(all, 0.5).toFixed(1)} ms, ` +
    `p95 ${quantile(all, 0.95).toFixed(1)} ms`);
  console.log(`\nStart-up to the first frame: web ${web.startup.toFixed(0)} ms after its module was ready ` +
    `(${web.result.ready.toFixed(0)} ms after the page's navigation began; first frame at ` +
    `${web.result.first.toFixed(0)} ms), native ${nativeFirst.toFixed(0)} ms`);
  console.log('\n| served file | bytes | gzip -9 |\n|---|---|---|');
  let raw = 0, gzip = 0;
  for (const row of sizes) {
    console.log(`| ${row.name} | ${row.raw} | ${row.gzip} |`);
    raw += row.raw;
    gzip += row.gzip;
  }
  console.log(`| all | ${raw} | ${gzip} |`);
}

await main();
