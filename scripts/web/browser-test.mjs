// make test-web: the browser build on a phone in headless Chromium. Serves build/web on loopback,
// then: the page loads without console errors and draws the first screen (a new player's level 1
// under the consent popup); touches accept it and shoot (the game's own shot counter moves); level
// 1 is played to a result by touches the test sends as a finger where the bot, only advising
// (?bot-hints), says it would touch; a reload keeps the saved progress and shows the home screen;
// the page survives a turn to landscape; Play opens the level popup; the Tiger bundle comes from
// the page's own origin; the paw opens the animal picker; the privacy links of the consent popup
// and of the settings open a new tab with no way back to the game (its network answered here,
// never the internet) while the game goes on. Screenshots go to docs/screenshots/web/.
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
const bundles = path.join(desktop, 'bundles');
// The settings' outside links, set for the test in the player's folder (services.json), on a
// reserved name that resolves nowhere; the new tab's requests are answered by the test anyway.
const privacyUrl = 'https://pellix.example/privacy';
const termsUrl = 'https://pellix.example/terms';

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

// The page's requests for animal bundles, as the browser made them.
const bundleRequests = [];
async function watchBundles(browser, page) {
  browser.on((msg) => {
    if (msg.sessionId !== page.sessionId || msg.method !== 'Network.requestWillBeSent') return;
    const url = msg.params.request.url;
    if (url.includes('/pellix/android/animals/')) bundleRequests.push(url);
  });
  await page.send('Network.enable');
}

// The next tab the game opens (with the browser attaching to new tabs, holding them before they
// load anything): its requests are answered here with a small page, never the network; it is
// looked at and closed. Resolves with what was seen.
function catchNewTab(browser, ms) {
  return new Promise((resolve, reject) => {
    const seen = { target: null, requested: [], opener: undefined, referrer: undefined };
    let session = null, done = false;
    const finish = (fn, v) => { if (!done) { done = true; clearTimeout(timer); fn(v); } };
    const timer = setTimeout(() => finish(reject, new Error(`no new tab within ${ms} ms`)), ms);
    browser.on(async (msg) => {
      if (done) return;
      const p = msg.params;
      try {
        if (msg.method === 'Target.attachedToTarget' && p.targetInfo.type === 'page' &&
            p.waitingForDebugger && !session) {
          session = p.sessionId;
          seen.target = p.targetInfo;
          // Sent together: a tab held for the debugger answers some of them only once it runs.
          await Promise.all([
            browser.send('Fetch.enable', { patterns: [{ urlPattern: '*' }] }, session),
            browser.send('Page.enable', {}, session),
            browser.send('Runtime.runIfWaitingForDebugger', {}, session)]);
        } else if (msg.method === 'Fetch.requestPaused' && msg.sessionId === session) {
          seen.requested.push(p.request.url);
          const body = Buffer.from('<!doctype html><title>outside page</title>').toString('base64');
          await browser.send('Fetch.fulfillRequest', { requestId: p.requestId, responseCode: 200,
            responseHeaders: [{ name: 'Content-Type', value: 'text/html' }], body }, session);
        } else if (msg.method === 'Page.loadEventFired' && msg.sessionId === session) {
          const r = await browser.send('Runtime.evaluate', { returnByValue: true,
            expression: '[window.opener === null, document.referrer, location.href]' }, session);
          [seen.opener, seen.referrer, seen.href] = r.result.value;
          await browser.send('Target.closeTarget', { targetId: seen.target.targetId }).catch(() => {});
          finish(resolve, seen);
        }
      } catch (e) { finish(reject, e); }
    });
  });
}

// A touch on an outside link at (x, y): a new tab opens at `url`, cannot reach the game's page,
// gets no referrer, and the game goes on drawing.
async function touchLink(browser, page, what, x, y, url) {
  await browser.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  const tab = catchNewTab(browser, 10000);
  await page.tap(x, y);
  const seen = await tab.catch((e) => ({ error: e.message }));
  await browser.send('Target.setAutoAttach', { autoAttach: false, waitForDebuggerOnStart: false, flatten: true });
  check(`${what} opens a new tab at its address, answered without the network`,
    // Every request of the tab is answered here; besides the page the browser may ask the same
    // site for its icon.
    !seen.error && seen.target.type === 'page' && seen.requested[0] === url &&
    seen.requested.every((u) => new URL(u).origin === new URL(url).origin) && seen.href === url,
    seen.error || `${seen.target.type}: ${seen.requested.join(' ')}`);
  // The browser's own view (canAccessOpener) and the tab's (window.opener) must both say so.
  check(`the tab of ${what} has no way back to the game and no referrer`,
    seen.target?.canAccessOpener === false && seen.opener === true && seen.referrer === '',
    `canAccessOpener ${seen.target?.canAccessOpener}, opener null: ${seen.opener}, referrer "${seen.referrer}"`);
  const framesThen = await page.eval('Module.framesDrawn');
  await sleep(1000);
  const framesOn = (await page.eval('Module.framesDrawn')) - framesThen;
  check(`the game goes on after the tab of ${what} opens`, framesOn > 10 && page.errors.length === 0,
    `${framesOn} frames in 1 s ${page.errors.join(' | ')}`);
}

if (!fs.existsSync(path.join(root, 'build/web/pellix/android/animals/tiger')))
  throw new Error('no animal bundles beside the page in build/web: run make web');
const srv = spawn(server, ['--static', '--root', path.join(root, 'build/web'), '--host', '127.0.0.1', '--port', String(port)],
  { stdio: ['ignore', 'ignore', 'inherit'] });
let browser, page;
try {
  await waitForServer(pageUrl);
  const wasm = await fetch(base + 'pellix.wasm', { method: 'HEAD' });
  check('the server gives the module as application/wasm', wasm.headers.get('content-type') === 'application/wasm',
    wasm.headers.get('content-type'));

  browser = await launch();
  page = await browser.newPage();
  await watchBundles(browser, page);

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

  // 2. Outside links: the terms and privacy addresses are the operator's settings (services.json
  // in the player's folder, read at start). The consent popup's privacy link opens a new tab.
  const stored = await page.send('Runtime.evaluate', { awaitPromise: true, returnByValue: true, expression:
    `FS.writeFile('/save/services.json', ${JSON.stringify(JSON.stringify({ privacyUrl, termsUrl }))});
     new Promise((r) => FS.syncfs(false, (err) => r(err ? String(err) : 'stored')))` });
  if (stored.result.value !== 'stored') throw new Error(`services.json not stored: ${JSON.stringify(stored)}`);
  await page.goto(pageUrl);
  await page.waitFor('window.Module && Module.framesDrawn >= 90', 60000, 'the consent popup again');
  await touchLink(browser, page, 'the consent popup\'s privacy link', 211, 439, privacyUrl);

  // Then touches: a new player starts on level 1's board under the consent popup; a touch on
  // Accept closes it, and touches on the board shoot.
  await page.tap(195, 844 * 0.622);
  await sleep(1500);
  const accepted = await page.screenshot(path.join(shots, 'consent-accepted.png'));
  check('a touch on Accept closes the consent popup', difference(home, accepted) > 0.05,
    `${(difference(home, accepted) * 100).toFixed(0)}% of the screen changed`);
  const shotsBefore = await page.eval('Module._pellix_board_shots()');
  for (const [x, y] of [[120, 300], [300, 420], [80, 560], [250, 650]]) {
    await page.tap(x, y);
    await sleep(700);
  }
  const shot = await page.screenshot(path.join(shots, 'board-touched.png'));
  const shotsAfter = await page.eval('Module._pellix_board_shots()');
  check('touches on the board fire the shooter', shotsBefore === 0 && shotsAfter > 0,
    `shots ${shotsBefore} -> ${shotsAfter}, score ${await page.eval('Module._pellix_board_score()')}, ` +
    `${(difference(accepted, shot) * 100).toFixed(1)}% of the screen changed`);

  // 3. Level 1 played by the page's touches: the bot only says where it would touch
  // (Module.touchHint, in the page's CSS pixels), and the test touches there as a finger.
  await page.goto(pageUrl + '?bot-hints');
  await page.waitFor('window.Module && Module.framesDrawn >= 60', 60000, 'the board');
  let lastHint = 0, touches = 0, firedMost = 0, result = null;
  for (const end = Date.now() + 240000; !result;) {
    if (Date.now() > end) throw new Error('timed out after 240000 ms waiting for the result of level 1');
    const [hint, fired] = await page.eval('[Module.touchHint || null, Module._pellix_board_shots()]');
    firedMost = Math.max(firedMost, fired);
    if (hint && hint.seq !== lastHint) {
      lastHint = hint.seq;
      await page.tap(hint.x, hint.y);
      touches++;
      if (touches === 12) await page.screenshot(path.join(shots, 'board.png'));
    } else {
      await sleep(20);
    }
    result = (page.console.find((c) => /^pellix: level (won|lost)$/.test(c.text)) || {}).text;
  }
  // Every shot needs a touch: nothing but the page's touches fires on this board.
  check(`level 1 is played to a result by the page's touches (${/won/.test(result) ? 'won' : 'lost'})`,
    firedMost > 0 && firedMost <= touches, `${result}: ${touches} touches sent, ${firedMost} shots fired`);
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

  // 7. The animal downloads went through the browser's fetch, to the page's own origin, into
  // the player's stored folder.
  const tiger = await page.eval("FS.analyzePath('/save/animals/tiger').exists ? FS.stat('/save/animals/tiger').size : 0");
  const tigerFile = path.join(bundles, 'pellix/android/animals/tiger');
  const tigerBytes = fs.statSync(tigerFile).size;
  const tigerSame = tiger === tigerBytes && Buffer.from(await page.eval(
    "Array.from(FS.readFile('/save/animals/tiger'))")).equals(fs.readFileSync(tigerFile));
  const fromPage = bundleRequests.filter((u) => u.startsWith(base + 'pellix/android/animals/'));
  check('the Tiger bundle is downloaded byte for byte from the page\'s own origin',
    tigerSame && fromPage.some((u) => u.endsWith('/tiger')) && fromPage.length === bundleRequests.length,
    `${fromPage.length} of ${bundleRequests.length} bundle requests to ${base}, ${tiger} of ${tigerBytes} bytes stored`);

  // 7b. The headless player in the page gives level 1 the very line the desktop recorded.
  await page.goto(pageUrl + '?headless&autoplay&json&levels=1-1');
  const line1 = await page.waitForConsole(/^\{"level":1,/, 60000, 'the headless line of level 1');
  const golden1 = fs.readFileSync(path.join(root, 'tests/golden/headless_seed_1.jsonl'), 'utf8').split('\n')[0];
  check('the headless player in the page plays level 1 as the desktop does', line1 === golden1, line1);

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

  // 9. The settings' privacy page opens in a new tab the same way.
  await page.goto(pageUrl);
  await page.waitFor('window.Module && Module.framesDrawn >= 90', 60000, 'the home screen');
  await page.tap(343, 40);
  await sleep(1500);
  await page.screenshot(path.join(shots, 'settings.png'));
  await touchLink(browser, page, 'the settings\' privacy button', 276, 580, privacyUrl);
} catch (e) {
  check('the browser run', false, e.message);
  // What the page said last, to tell why.
  if (page) for (const c of page.console.slice(-25)) console.log(`  page ${c.type}: ${c.text}`);
  if (page) for (const e2 of page.errors) console.log(`  page error: ${e2}`);
} finally {
  if (browser) await browser.close();
  srv.kill();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
