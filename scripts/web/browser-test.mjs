// make test-web: the browser build on a phone in headless Chromium. Serves build/web on loopback,
// then: the page loads without console errors and draws the first screen (a new player's level 1
// under the consent popup); touches accept it and shoot; the bot plays level 1 to a result through
// the game's scripted touch input; a reload keeps the saved progress and shows the home screen;
// the page survives a turn to landscape; Play opens the level popup; the paw opens the animal
// picker. The game's animal downloads (its default asset address, http://127.0.0.1:8090/) are
// answered by the desktop build's bundles tree through a static server on a port of the test's
// own: the browser's requests to the asset address are sent on there unseen by the page, so they
// go through the page's real fetch and the server's real (cross-origin) answers. Screenshots go
// to docs/screenshots/web/.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, sleep, drawnStats, difference } from './cdp.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const shots = path.join(root, 'docs/screenshots/web');
const port = Number(process.env.WEB_TEST_PORT || 18095);
const base = `http://127.0.0.1:${port}/`;
// The static server names files only: the page is index.html.
const pageUrl = base + 'index.html';
const desktop = path.join(root, process.env.DESKTOP_BUILD || 'build/default');
const server = path.join(desktop, 'pellix-server');
const assetUrl = 'http://127.0.0.1:8090/';
const assetPort = Number(process.env.WEB_ASSET_PORT || 18096);
const bundles = path.join(desktop, 'bundles');

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

async function waitForServer(url) {
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(url, { method: 'HEAD' })).status < 500) return; } catch { /* not yet */ }
    await sleep(100);
  }
  throw new Error(`no server on ${url}`);
}

// The page's requests to the asset address go to the test's asset server instead.
let assetRequests = 0;
async function routeAssets(browser, page) {
  browser.on((msg) => {
    if (msg.sessionId !== page.sessionId || msg.method !== 'Fetch.requestPaused') return;
    const p = msg.params;
    assetRequests++;
    const url = `http://127.0.0.1:${assetPort}/` + p.request.url.slice(assetUrl.length);
    page.send('Fetch.continueRequest', { requestId: p.requestId, url }).catch(() => { /* page gone */ });
  });
  await page.send('Fetch.enable', { patterns: [{ urlPattern: assetUrl + '*', requestStage: 'Request' }] });
}

if (!fs.existsSync(path.join(bundles, 'pellix/android/animals/tiger')))
  throw new Error(`no animal bundles in ${bundles}: build the desktop tree's bundles target`);
const srv = spawn(server, ['--static', '--root', path.join(root, 'build/web'), '--host', '127.0.0.1', '--port', String(port)],
  { stdio: ['ignore', 'ignore', 'inherit'] });
const assets = spawn(server, ['--static', '--root', bundles, '--host', '127.0.0.1', '--port', String(assetPort)],
  { stdio: ['ignore', 'ignore', 'inherit'] });
let browser, page;
try {
  await waitForServer(pageUrl);
  await waitForServer(`http://127.0.0.1:${assetPort}/`);
  const wasm = await fetch(base + 'pellix.wasm', { method: 'HEAD' });
  check('the server gives the module as application/wasm', wasm.headers.get('content-type') === 'application/wasm',
    wasm.headers.get('content-type'));

  browser = await launch();
  page = await browser.newPage();
  await routeAssets(browser, page);

  // 1. The home screen.
  await page.goto(pageUrl);
  await page.waitFor('window.Module && Module.framesDrawn >= 90', 60000, 'the first screen');
  const home = await page.screenshot(path.join(shots, 'first-open.png'));
  const hs = drawnStats(home);
  check('the first screen is drawn', hs.colours > 40 && hs.nonBackground > 0.2,
    `${home.width}x${home.height}, ${hs.colours} colours, ${(hs.nonBackground * 100).toFixed(0)}% off the background`);
  check('the canvas fills the phone at its pixel density', home.width === 1170 && home.height === 2532,
    `${home.width}x${home.height}`);
  check('the page loads without console errors', page.errors.length === 0, page.errors.join(' | '));

  // 2. Touches: a new player starts on level 1's board under the consent popup; a touch on
  // Accept closes it, and touches on the board shoot.
  await page.tap(195, 844 * 0.622);
  await sleep(1500);
  const accepted = await page.screenshot(path.join(shots, 'consent-accepted.png'));
  check('a touch on Accept closes the consent popup', difference(home, accepted) > 0.05,
    `${(difference(home, accepted) * 100).toFixed(0)}% of the screen changed`);
  for (const [x, y] of [[120, 300], [300, 420], [80, 560], [250, 650]]) {
    await page.tap(x, y);
    await sleep(700);
  }
  const shot = await page.screenshot(path.join(shots, 'board-touched.png'));
  check('touches on the board change it', difference(accepted, shot) > 0.01,
    `${(difference(accepted, shot) * 100).toFixed(1)}% of the screen changed`);

  // 3. The bot plays level 1 through the game's touch input, to a result.
  await page.goto(pageUrl + '?autoplay');
  await page.waitFor('window.Module && Module.framesDrawn >= 60', 60000, 'the board');
  await sleep(4000);
  await page.screenshot(path.join(shots, 'board.png'));
  const result = await page.waitForConsole(/^pellix: level (won|lost)$/, 240000, 'the result of level 1');
  check('level 1 is played to a result', true, result);
  const savesAtResult = await page.eval('window.pellixSaves || 0');
  await page.waitFor(`(window.pellixSaves || 0) > ${savesAtResult}`, 10000, 'the save after the result');
  await page.screenshot(path.join(shots, 'after-level.png'));
  check('the board runs without console errors', page.errors.length === 0, page.errors.join(' | '));

  // 4. A reload keeps what was saved: the record in the page's stored folder.
  await page.goto(pageUrl + '?dump-prefs');
  const line = await page.waitForConsole(/"key":"playerdata"/, 30000, 'the saved player record');
  const record = JSON.parse(JSON.parse(line).value);
  const won = /won/.test(result);
  check('the reload keeps the saved progress', won ? record.level >= 2 : record.level >= 1,
    `level ${record.level} after level 1 was ${won ? 'won' : 'lost'}`);
  await page.goto(pageUrl);
  await page.waitFor('window.Module && Module.framesDrawn >= 90', 60000, 'the home screen after reload');
  const reloaded = await page.screenshot(path.join(shots, 'after-reload.png'));
  check('the home screen is drawn after the reload', drawnStats(reloaded).colours > 40);

  // 5. The phone turns: the page keeps the game portrait in the middle and goes on drawing.
  await page.send('Emulation.setDeviceMetricsOverride',
    { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  const before = await page.eval('Module.framesDrawn');
  await sleep(1500);
  const turned = await page.screenshot(path.join(shots, 'landscape.png'));
  const frames = (await page.eval('Module.framesDrawn')) - before;
  check('turned to landscape it goes on drawing', frames > 10 && drawnStats(turned).colours > 40,
    `${frames} frames in 1.5 s, ${turned.width}x${turned.height}`);
  await page.send('Emulation.setDeviceMetricsOverride',
    { width: 390, height: 844, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
  await sleep(1000);
  // 6. Play on the home screen opens the level's popup.
  const homeAgain = await page.screenshot();
  await page.tap(195, 844 * 0.756);
  await sleep(1500);
  const popup = await page.screenshot(path.join(shots, 'play-popup.png'));
  check('a touch on Play opens the level popup', difference(homeAgain, popup) > 0.05,
    `${(difference(homeAgain, popup) * 100).toFixed(0)}% of the screen changed`);
  check('no console errors after the reload', page.errors.length === 0, page.errors.join(' | '));

  // 7. The animal downloads went through the browser's fetch into the player's stored folder.
  const tiger = await page.eval("FS.analyzePath('/save/animals/tiger').exists ? FS.stat('/save/animals/tiger').size : 0");
  const tigerBytes = fs.statSync(path.join(bundles, 'pellix/android/animals/tiger')).size;
  check('the Tiger bundle is downloaded from the asset address', assetRequests > 0 && tiger === tigerBytes,
    `${assetRequests} requests, ${tiger} of ${tigerBytes} bytes stored`);

  // 8. The paw on the home screen's bar opens the animal picker.
  await page.goto(pageUrl);
  await page.waitFor('window.Module && Module.framesDrawn >= 90', 60000, 'the home screen');
  const homeForPicker = await page.screenshot(path.join(shots, 'home.png'));
  await page.tap(347, 786);
  await sleep(1500);
  const picker = await page.screenshot(path.join(shots, 'animals.png'));
  check('the paw opens the animal picker', difference(homeForPicker, picker) > 0.05,
    `${(difference(homeForPicker, picker) * 100).toFixed(0)}% of the screen changed`);
  check('no console errors on the animal picker', page.errors.length === 0, page.errors.join(' | '));
} catch (e) {
  check('the browser run', false, e.message);
  // What the page said last, to tell why.
  if (page) for (const c of page.console.slice(-25)) console.log(`  page ${c.type}: ${c.text}`);
  if (page) for (const e2 of page.errors) console.log(`  page error: ${e2}`);
} finally {
  if (browser) await browser.close();
  srv.kill();
  assets.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
