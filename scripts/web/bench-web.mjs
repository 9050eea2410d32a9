// make bench-web: the browser build's numbers beside the desktop build's, as ratio lines.
//   download      pellix.wasm + pellix.data (+ pellix.js), gzip-compressed, in MiB
//   first frame   page navigation -> first drawn frame of the home screen in headless Chromium,
//                 vs the desktop game's start -> first drawn scene (its --gallery --frames 1 run)
//   board step    the bot's headless play of levels 1-40 (board step + bot, no drawing), wall time
//                 in the browser vs the desktop binary
// Goals: first frame under 3 s; board step within 2x native.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { launch, sleep } from './cdp.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const web = path.join(root, 'build/web');
const desktopDir = fs.existsSync(path.join(root, 'build/release/pellix')) ? 'build/release' : (process.env.DESKTOP_BUILD || 'build/default');
const desktop = path.join(root, desktopDir, 'pellix');
const port = Number(process.env.WEB_TEST_PORT || 18096);
const base = `http://127.0.0.1:${port}/`;
// The static server names files only: the page is index.html.
const pageUrl = base + 'index.html';
const runs = Number(process.env.WEB_BENCH_RUNS || 5);
const LEVELS = '1-40';

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(web, f)), { level: 9 }).length;

const sizes = Object.fromEntries(['pellix.wasm', 'pellix.data', 'pellix.js'].map((f) => [f, gz(f)]));
const mib = (n) => (n / 1048576).toFixed(2);
const total = sizes['pellix.wasm'] + sizes['pellix.data'] + sizes['pellix.js'];
console.log(`download (gzip): wasm ${mib(sizes['pellix.wasm'])} MiB + data ${mib(sizes['pellix.data'])} MiB + js ${mib(sizes['pellix.js'])} MiB = ${mib(total)} MiB`);

function nativeSeconds(args) {
  const t = process.hrtime.bigint();
  execFileSync(desktop, args, { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' } });
  return Number(process.hrtime.bigint() - t) / 1e9;
}

const server = spawn(path.join(root, process.env.DESKTOP_BUILD || 'build/default', 'pellix-server'),
  ['--static', '--root', web, '--host', '127.0.0.1', '--port', String(port)], { stdio: 'ignore' });
let browser;
try {
  for (let i = 0; i < 50; i++) { try { await fetch(pageUrl); break; } catch { await sleep(100); } }
  browser = await launch();
  const page = await browser.newPage();

  // First drawn frame, fresh page each time (the browser's cache warm after the first load, as
  // for a returning player; the first, cold load is reported too).
  const firsts = [];
  for (let i = 0; i < runs; i++) {
    await page.goto(pageUrl);
    firsts.push(await page.waitFor('window.pellixFirstFrameMs', 60000, 'the first frame'));
  }
  const nativeFirst = [];
  for (let i = 0; i < runs; i++) nativeFirst.push(nativeSeconds(['--gallery', '--frames', '1']) * 1000);
  const wf = median(firsts.slice(1)), nf = median(nativeFirst);
  console.log(`first frame: browser ${wf.toFixed(0)} ms (cold ${firsts[0].toFixed(0)} ms) / desktop ${nf.toFixed(0)} ms = ${(wf / nf).toFixed(2)}  goal: browser under 3000 ms: ${wf < 3000 ? 'met' : 'NOT met'}`);

  // Board step: the same bot run in both.
  const webSteps = [];
  for (let i = 0; i < runs; i++) {
    await page.goto(`${pageUrl}?headless&autoplay&json&levels=${LEVELS}`);
    await page.waitFor('window.pellixMainStartMs', 60000, 'the program start');
    await page.waitForConsole(/"level":40,/, 240000, 'the bot run');
    const start = await page.eval('window.pellixMainStartMs');
    const end = await page.eval('window.pellixLastPrintMs');
    webSteps.push(end - start);
  }
  const nativeSteps = [];
  for (let i = 0; i < runs; i++) nativeSteps.push(nativeSeconds(['--headless', '--autoplay', '--json', '--levels', LEVELS]) * 1000);
  const ws = median(webSteps), ns = median(nativeSteps);
  console.log(`board step (bot, levels ${LEVELS}): browser ${ws.toFixed(0)} ms / desktop ${ns.toFixed(0)} ms = ${(ws / ns).toFixed(2)}  goal: within 2x: ${ws / ns <= 2 ? 'met' : 'NOT met'}`);
  console.log(`(desktop binary: ${desktopDir}; ${runs} runs each, medians)`);
} finally {
  if (browser) await browser.close();
  server.kill();
}
