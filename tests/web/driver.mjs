// Plays the web build (build/web/web-out) in Debian's headless Chromium through real touch and key
// events, one table of cases, and prints "N passed, N failed" (exit status 1 on any failure).
// The page server and the browser are child processes started here and stopped by their ids.
//   node tests/web/driver.mjs [--native build/release/app/hopfill/hopfill]
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const out = path.join(root, 'build/web/web-out');
const nativeIndex = process.argv.indexOf('--native');
const native = nativeIndex > 0 ? process.argv[nativeIndex + 1]
  : path.join(root, 'build/release/app/hopfill/hopfill');
// The phone the page is shown on: portrait, touch, twice the pixels of its points.
const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
    s.on('error', reject);
  });
}

async function waitFor(what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const dump = (page) => page.evaluate(() =>
  JSON.parse(Module.UTF8ToString(Module.ccall('hopfill_state_dump', 'number', [], []))));
const object = (d, p) => d.objects.find((o) => o.path === p);
const component = (d, p, type) => object(d, p)?.components.find((c) => c.type === type)?.fields;
const playerCell = (d) => {
  const f = component(d, 'Player', 'PlayerController');
  return f && [f.xPosition, f.yPosition];
};
// Where a button's centre lies on the page (CSS pixels), from its RectTransform and its canvas's
// scaling, for a button whose parents all fill the screen (checked).
function buttonCentre(d, buttonPath) {
  const canvas = component(d, 'GameCanvas', 'Canvas');
  const w = phone.width * phone.deviceScaleFactor, h = phone.height * phone.deviceScaleFactor;
  const [rw, rh] = canvas.referenceResolution;
  if (canvas.screenMatchMode !== 'Expand') throw new Error('the canvas does not expand');
  const scale = Math.min(w / rw, h / rh);
  const parts = buttonPath.split('/');
  for (let i = 2; i < parts.length; ++i) {
    const r = component(d, parts.slice(0, i).join('/'), 'RectTransform');
    const fills = String(r.anchorMin) === '0,0' && String(r.anchorMax) === '1,1' &&
      String(r.sizeDelta) === '0,0' && String(r.anchoredPosition) === '0,0';
    if (!fills) throw new Error(`${parts.slice(0, i).join('/')} does not fill the screen`);
  }
  const r = component(d, buttonPath, 'RectTransform');
  if (String(r.anchorMin) !== String(r.anchorMax)) throw new Error('the button stretches');
  const size = r.sizeDelta.map((v) => v * scale);
  const anchor = [r.anchorMin[0] * w + r.anchoredPosition[0] * scale,
    r.anchorMin[1] * h + r.anchoredPosition[1] * scale];
  const centre = [anchor[0] + (0.5 - r.pivot[0]) * size[0], anchor[1] + (0.5 - r.pivot[1]) * size[1]];
  // Canvas y runs up from the bottom; the page's runs down from the top.
  return [centre[0] / phone.deviceScaleFactor, (h - centre[1]) / phone.deviceScaleFactor];
}
const preGame = 'GameCanvas/InGameCanvas/Restricted/PreGame';

// A fresh tab on the page; `before` runs in the page before the game starts (files, arguments).
async function open(browser, url, before) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (before) await page.evaluateOnNewDocument(before.fn, before.arg);
  await page.goto(url);
  await waitFor('the first drawn frame', () => page.evaluate(
    () => window.hopfillError || (window.Module && Module.hopfillFirstFrameMs !== undefined)), 60);
  const error = await page.evaluate(() => window.hopfillError);
  if (error) throw new Error(`the page says: ${error}`);
  page.errors = errors;
  return page;
}

async function inLevel(page) {
  return waitFor('the first level', async () => (await dump(page)).scene.name === 'Level01', 30);
}

// A finger on the screen, in CSS pixels, through the DevTools protocol as a phone sends it.
async function touch(page, points) {
  const cdp = await page.createCDPSession();
  const [first, ...rest] = points;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
  for (const p of rest) {
    await new Promise((r) => setTimeout(r, 20));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
  }
  await new Promise((r) => setTimeout(r, 20));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
const tap = (page) => touch(page, [{ x: phone.width / 2, y: phone.height * 0.6 }]);

// Touch events as given, [type, touchPoints, ms to wait before it]; a wait of 0 sends the event
// right after the one before, so both reach the page within one of its frames. A gesture keeps one
// DevTools session: the browser ties a touch sequence to it. `between` runs after the step at
// `between.after` (0 the first), in the middle of the gesture.
async function touchSteps(page, steps, between) {
  const cdp = await page.createCDPSession();
  try {
    for (const [i, [type, touchPoints, wait]] of steps.entries()) {
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
      await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
      if (between && between.after === i) await between.run();
    }
  } finally {
    await cdp.detach();
  }
}
// Touch and mouse events made in the page and sent to the game's canvas in one task, so all of
// them reach the game within one of its frames (the browser's own input may be spread over
// frames): [type, points] for touches ({ id, x, y } in CSS pixels: the fingers that changed),
// [type, { x, y }] for the mouse. The fingers still down are kept in the page between calls.
async function inOneFrame(page, events) {
  await page.evaluate((list) => {
    const canvas = Module.canvas;
    const r = canvas.getBoundingClientRect();
    const at = (p) => ({ clientX: r.left + p.x, clientY: r.top + p.y, pageX: r.left + p.x,
      pageY: r.top + p.y, screenX: r.left + p.x, screenY: r.top + p.y });
    const down = window.hopfillTestFingers ??= new Map();
    for (const [type, what] of list) {
      if (type.startsWith('mouse')) {
        canvas.dispatchEvent(new MouseEvent(type, { ...at(what), button: 0,
          buttons: type === 'mouseup' ? 0 : 1, bubbles: true, cancelable: true, view: window }));
        continue;
      }
      const changed = what.map((p) => new Touch({ identifier: p.id, target: canvas, ...at(p) }));
      for (const t of changed) {
        if (type === 'touchend') down.delete(t.identifier); else down.set(t.identifier, t);
      }
      const held = [...down.values()];
      canvas.dispatchEvent(new TouchEvent(type, { touches: held, targetTouches: held,
        changedTouches: changed, bubbles: true, cancelable: true }));
    }
  }, events);
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const direction = async (page) => component(await dump(page), 'Player', 'PlayerController').direction;

// The joystick demo scene, its pad the lower half of the screen; positions in device pixels from
// the bottom left, as the game has them.
async function openJoystick(browser, url) {
  const page = await open(browser, url, {
    fn: () => { window.hopfillBeforeStart = (M) => { M.arguments.push('--scene', 'demos/joystick.json'); }; },
  });
  await waitFor('the joystick scene', async () => (await dump(page)).scene.name === 'Joystick', 30);
  return page;
}
const joystick = async (page) => component(await dump(page), 'Canvas/Joystick', 'JoystickMovement');
const devicePoint = ([x, y]) => [x * phone.deviceScaleFactor, (phone.height - y) * phone.deviceScaleFactor];
function near(what, got, want, tolerance) {
  if (got.some((v, i) => Math.abs(v - want[i]) > tolerance)) throw new Error(`${what} is ${got}, not ${want}`);
}

async function started(page) {
  await inLevel(page);
  await tap(page);
  await waitFor('the start', async () => object(await dump(page), preGame)?.active === false, 10);
}

async function slidesWith(page, act) {
  await started(page);
  await waitFor('the ball at rest', async () =>
    !component(await dump(page), 'Player', 'PlayerController').isMoving, 10);
  const before = playerCell(await dump(page));
  await act(page);
  await waitFor(`the ball to leave ${before}`, async () =>
    String(playerCell(await dump(page))) !== String(before), 10);
}

// The same input script, played by the native headless game and by the page.
const script = {
  version: 1, screen: [720, 1280], end_frame: 240,
  frames: [
    { frame: 90, touches: [{ id: 0, phase: 'began', position: [360, 700] }] },
    { frame: 91, touches: [{ id: 0, phase: 'ended', position: [360, 700] }] },
    { frame: 150, keys_down: ['a'] }, { frame: 151, keys_up: ['a'] },
    { frame: 200, keys_down: ['w'] }, { frame: 201, keys_up: ['w'] },
  ],
};
const scriptArgs = ['--dt', '0.0166666', '--seed', '7'];

function nativeDump(tmp) {
  const file = path.join(tmp, 'run.json');
  writeFileSync(file, JSON.stringify(script));
  const dumpFile = path.join(tmp, 'native.json');
  execFileSync(native, ['--headless', '--data', path.join(root, 'data'), '--save-dir',
    path.join(tmp, 'save'), '--config-dir', path.join(tmp, 'config'), '--input', file,
    '--dump', dumpFile, ...scriptArgs], { stdio: ['ignore', 'ignore', 'inherit'] });
  return JSON.parse(readFileSync(dumpFile, 'utf8'));
}

const cases = [
  ['the logo leads to the first level', async ({ browser, url }) => {
    const page = await open(browser, url);
    const first = await dump(page);
    if (first.scene.name !== 'Logo') throw new Error(`starts in ${first.scene.name}, not the logo`);
    await inLevel(page);
  }],
  ['a tap presses start, and the phone is told to swipe', async ({ browser, url }) => {
    const page = await open(browser, url);
    await inLevel(page);
    const hint = component(await dump(page), `${preGame}/PreGameTutorial`, 'Text').text;
    // The first level names its goal after the gesture ("Swipe to the purple diamond").
    if (!/^Swipe to /.test(hint)) throw new Error(`the pre-game hint says "${hint}"`);
    await started(page);
  }],
  ['a key slides the ball', async ({ browser, url }) => {
    const page = await open(browser, url);
    await slidesWith(page, (p) => p.keyboard.press('KeyD'));
  }],
  ['a swipe slides the ball', async ({ browser, url }) => {
    const page = await open(browser, url);
    const y = phone.height * 0.55;
    await slidesWith(page, (p) => touch(p, [{ x: phone.width * 0.3, y }, { x: phone.width * 0.45, y },
      { x: phone.width * 0.6, y }]));
  }],
  ['a flick within one frame slides the ball', async ({ browser, url }) => {
    const page = await open(browser, url);
    const y = phone.height * 0.55, x = phone.width * 0.4;
    await slidesWith(page, (p) => inOneFrame(p, [['touchstart', [{ id: 1, x, y }]],
      ['touchmove', [{ id: 1, x: x + 40, y }]], ['touchmove', [{ id: 1, x: x + 80, y }]],
      ['touchend', [{ id: 1, x: x + 80, y }]]]));
  }],
  ['a second swipe that lands as the first lifts slides the ball', async ({ browser, url }) => {
    const page = await open(browser, url);
    const y = phone.height * 0.55, x = phone.width * 0.5;
    await started(page);
    await waitFor('the ball at rest', async () =>
      !component(await dump(page), 'Player', 'PlayerController').isMoving, 10);
    for (const dx of [-60, -30, 0]) {
      await inOneFrame(page, [[dx === -60 ? 'touchstart' : 'touchmove', [{ id: 1, x: x + dx, y }]]]);
      await pause(30);
    }
    await waitFor('the first swipe', async () => (await direction(page)) === 'right', 10);
    await inOneFrame(page, [['touchend', [{ id: 1, x, y }]], ['touchstart', [{ id: 2, x, y }]]]);
    for (const dy of [30, 60]) {
      await pause(30);
      await inOneFrame(page, [['touchmove', [{ id: 2, x, y: y - dy }]]]);
    }
    await inOneFrame(page, [['touchend', [{ id: 2, x, y: y - 60 }]]]);
    await waitFor('the ball sent up by the second swipe', async () => (await direction(page)) === 'up', 10);
  }],
  ['a second finger neither re-centres nor steers the joystick', async ({ browser, url }) => {
    const page = await openJoystick(browser, url);
    const a = [100, 500], b = [250, 560];
    await touchSteps(page, [
      ['touchStart', [{ x: a[0], y: a[1], id: 1 }], 0],
      ['touchMove', [{ x: a[0] + 40, y: a[1], id: 1 }], 30],
      ['touchStart', [{ x: a[0] + 40, y: a[1], id: 1 }, { x: b[0], y: b[1], id: 2 }], 30],
      ['touchMove', [{ x: a[0] + 40, y: a[1], id: 1 }, { x: b[0], y: b[1] - 80, id: 2 }], 30],
      ['touchEnd', [], 100]], {
      after: 3,
      run: async () => {
        await new Promise((r) => setTimeout(r, 100));
        const j = await joystick(page);
        near('the press point', j.joystickTouchPos, devicePoint(a), 2);
        near('the direction', j.joystickVector, [1, 0], 1e-3);
      },
    });
  }],
  ['a release and a press in one frame re-centre the joystick', async ({ browser, url }) => {
    const page = await openJoystick(browser, url);
    const a = { x: 100, y: 500 }, b = { x: 260, y: 500 };
    await inOneFrame(page, [['mousemove', a], ['mousedown', a]]);
    await pause(30);
    await inOneFrame(page, [['mousemove', { x: a.x + 40, y: a.y }]]);
    await pause(30);
    // Up, over to b, down and on: the press is seen at b, the drag in the next frame.
    await inOneFrame(page, [['mouseup', { x: a.x + 40, y: a.y }], ['mousemove', b], ['mousedown', b],
      ['mousemove', { x: b.x - 40, y: b.y }]]);
    await pause(100);
    const j = await joystick(page);
    near('the press point', j.joystickTouchPos, devicePoint([b.x, b.y]), 2);
    near('the direction', j.joystickVector, [-1, 0], 1e-3);
    await inOneFrame(page, [['mouseup', { x: b.x - 40, y: b.y }]]);
  }],
  ['the first touch starts the sound, a stop vibrates, and the sound switch stops both', async ({ browser, url }) => {
    const page = await open(browser, url);
    await inLevel(page);
    const audioState = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
    if ((await audioState()) === 'none') throw new Error('the game opened no audio device');
    await started(page);
    await waitFor('the audio to run', async () => (await audioState()) === 'running', 10);
    const vibrations = () => page.evaluate(() => Module.hopfillVibrations || 0);
    // A slide ends against a wall or the edge; pressed again, the ball only bumps into it.
    await slidesWith(page, (p) => p.keyboard.press('KeyD'));
    await waitFor('a vibration at the stop', async () => (await vibrations()) > 0, 10);
    const sound = 'GameCanvas/InGameCanvas/SoundSwitches/SoundSwitch';
    const spot = buttonCentre(await dump(page), sound);
    await touch(page, [{ x: spot[0], y: spot[1] }]);
    await waitFor('the sound switched off', async () =>
      (await dump(page)).settings.Sound === '0', 10);
    const before = await vibrations();
    await page.keyboard.press('KeyD');
    await new Promise((r) => setTimeout(r, 300));
    if ((await vibrations()) !== before) throw new Error('a stop vibrated with the sound off');
  }],
  ['game time stands until the first press, behind the rotate note and while the page is hidden', async ({ browser, url }) => {
    const page = await open(browser, url);
    await inLevel(page);
    const time = async () => (await dump(page)).time;
    const still = async (what) => {
      const t = await time();
      await new Promise((r) => setTimeout(r, 600));
      if ((await time()) !== t) throw new Error(`game time ran ${what}`);
    };
    await still('before the first press');
    await started(page);
    await waitFor('game time to run', async () => (await time()) > 0, 10);
    // Turned on its side, the phone shows the rotate note over the game: time stands again.
    await page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: true });
    await waitFor('the rotate note', () => page.evaluate(
      () => getComputedStyle(document.getElementById('portrait')).display !== 'none'), 10);
    await new Promise((r) => setTimeout(r, 200));
    await still('behind the rotate note');
    await page.setViewport(phone);
    const t = await time();
    await waitFor('game time to run again upright', async () => (await time()) > t, 10);
    // Hidden (another tab, the phone locked): headless Chromium never hides a page itself, so the
    // page is told it is hidden as a browser tells it.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await pause(100);
    await still('while the page is hidden');
    await setHidden(false);
    const shown = await time();
    await waitFor('game time to run again once shown', async () => (await time()) > shown, 10);
  }],
  ['level 1 won by its slides shows its won panel, whose next button loads level 2, and the save survives a reload', async ({ browser, url }) => {
    const page = await open(browser, url);
    await started(page);
    const atRest = async () => !component(await dump(page), 'Player', 'PlayerController').isMoving;
    await waitFor('the ball at rest', atRest, 10);
    await page.keyboard.press('KeyD');
    await waitFor('the first slide', async () => playerCell(await dump(page))[0] === 5, 10);
    await waitFor('the ball at rest', atRest, 10);
    await page.keyboard.press('KeyW');
    // The won panel shows; Next is offered only once it has been up for 1.5 s.
    const panel = () => dump(page).then((d) => component(d,
      'GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel', 'LevelResultPanel'));
    await waitFor('the won panel', async () => (await panel()).shown === 'won', 10);
    await waitFor('Next offered', async () => (await panel()).waitingForTap, 10);
    const next = 'GameCanvas/InGameCanvas/NonRestricted/LevelEndPanel/NextButton';
    const spot = buttonCentre(await dump(page), next);
    await touch(page, [{ x: spot[0], y: spot[1] }]);
    await waitFor('level 2', async () => (await dump(page)).scene.name === 'Level02', 20);
    await waitFor('the flush', () => page.evaluate(() => !Module.hopfillFlushPending()), 10);
    await page.reload();
    await waitFor('the reloaded page', () => page.evaluate(
      () => window.Module && Module.hopfillFirstFrameMs !== undefined), 60);
    try {
      await waitFor('level 2 after the reload', async () =>
        (await dump(page)).scene.name === 'Level02', 30);
    } catch (e) {
      const stored = await page.evaluate(() => {
        const list = (dir) => Module.FS.readdir(dir).filter((n) => n[0] !== '.').map((n) => `${dir}/${n}`);
        try { return list('/persistent').flatMap((d) => [d, ...list(d)]).join(' '); } catch (x) { return String(x); }
      });
      throw new Error(`${e.message}; stored: ${stored}; settings ${JSON.stringify((await dump(page)).settings)}`);
    }
  }],
  ['the page dumps the state the native headless game dumps', async ({ browser, url, tmp }) => {
    const expected = nativeDump(tmp);
    const page = await open(browser, url, {
      fn: (arg) => {
        window.hopfillBeforeStart = (M) => {
          M.FS.writeFile('/tmp/run.json', arg.script);
          M.arguments.push('--input', '/tmp/run.json', ...arg.args);
        };
      },
      arg: { script: JSON.stringify(script), args: scriptArgs },
    });
    await waitFor('the end of the script', () => page.evaluate(
      () => Module.hopfillExitCode !== undefined), 60);
    const code = await page.evaluate(() => Module.hopfillExitCode);
    if (code !== 0) throw new Error(`the run ended with status ${code}`);
    const got = await dump(page);
    const a = JSON.stringify(expected), b = JSON.stringify(got);
    if (a !== b) {
      let i = 0;
      while (a[i] === b[i]) ++i;
      throw new Error(`the dumps differ from character ${i}: native ...${a.slice(i - 80, i + 80)}` +
        ` web ...${b.slice(i - 80, i + 80)}`);
    }
  }],
  ['a browser without WebGL 2 gets a message, not a blank page', async ({ browser, url }) => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
      };
    });
    await page.goto(url);
    const shown = await waitFor('the message', () => page.evaluate(() => {
      const m = document.getElementById('message');
      return !m.hidden && getComputedStyle(m).display !== 'none' && m.textContent;
    }), 10);
    if (!/WebGL 2/.test(shown)) throw new Error(`the message says: ${shown}`);
    if (await page.evaluate(() => typeof Module !== 'undefined')) {
      throw new Error('the game was started anyway');
    }
  }],
  ['tiles are drawn in their colours at their projected centres', async ({ browser, url }) => {
    const page = await open(browser, url);
    await started(page);
    await tilesInTheirColours(page);
  }],
  // A phone's browser takes a background page's GPU contexts away and may give them back empty.
  ['the board and the interface are drawn again once the browser gives back their lost contexts', async ({ browser, url }) => {
    const page = await open(browser, url);
    await started(page);
    await tilesInTheirColours(page);
    const frames = () => page.evaluate(() => Module.hopfillFrames);
    await page.evaluate(() => {
      window.losses = ['canvas', 'ui'].map((id) =>
        document.getElementById(id).getContext('webgl2').getExtension('WEBGL_lose_context'));
      losses.forEach((l) => l.loseContext());
    });
    await pause(300);
    await page.evaluate(() => losses.forEach((l) => l.restoreContext()));
    const after = await frames();
    await waitFor('frames in the contexts given back', async () => (await frames()) > after + 10, 10);
    await tilesInTheirColours(page);
    const spot = buttonCentre(await dump(page), 'GameCanvas/InGameCanvas/SoundSwitches/SoundSwitch');
    const [onUi] = await page.evaluate((p) => Module.hopfillReadPixels(p, 'ui'),
      [spot.map((v) => Math.round(v * phone.deviceScaleFactor))]);
    if (onUi[3] !== 255) throw new Error(`the sound switch is ${onUi} on the interface's canvas given back`);
  }],
  // A slow GPU, made by a page that holds every animation frame for 40 ms.
  ['while frames run long the canvas has fewer pixels, one per layout pixel at least, drawn and pressed right', async ({ browser, url }) => {
    const page = await open(browser, url);
    await inLevel(page);
    // The top-left pixel of every frame, read as the frame is drawn: a canvas resized after its
    // frame was drawn would show (and read) an empty one.
    await page.evaluate(() => {
      window.corners = [];
      const read = () => Module.hopfillReadPixels([[1, 1]]).then((p) => { corners.push(p[0]); read(); });
      read();
      const hold = () => { const end = performance.now() + 40; while (performance.now() < end); requestAnimationFrame(hold); };
      requestAnimationFrame(hold);
    });
    const floor = [phone.width, phone.height];
    const size = () => page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    await waitFor('the canvas at one pixel per layout pixel', async () => String(await size()) === String(floor), 20);
    await new Promise((r) => setTimeout(r, 500));
    if (String(await size()) !== String(floor)) throw new Error(`the canvas went below the layout: ${await size()}`);
    const corners = await page.evaluate(() => corners);
    const empty = corners.filter((c) => c.every((v) => v === 0)).length;
    if (empty > 0) throw new Error(`${empty} of ${corners.length} frames were shown empty`);
    await started(page);
    await tilesInTheirColours(page);
  }],
  ['while frames run long the interface keeps every device pixel on its own canvas over the board, and a button tap lands', async ({ browser, url }) => {
    const page = await open(browser, url);
    await started(page);
    await page.evaluate(() => {
      const hold = () => { const end = performance.now() + 40; while (performance.now() < end); requestAnimationFrame(hold); };
      requestAnimationFrame(hold);
    });
    const sizes = () => page.evaluate(() => ({ board: [Module.canvas.width, Module.canvas.height],
      ui: [document.getElementById('ui').width, document.getElementById('ui').height] }));
    await waitFor('the board\'s canvas at one pixel per layout pixel', async () =>
      String((await sizes()).board) === String([phone.width, phone.height]), 20);
    const full = [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor];
    if (String((await sizes()).ui) !== String(full)) {
      throw new Error(`the interface's canvas is ${(await sizes()).ui}, not ${full}`);
    }
    // The sound switch is on the interface's canvas, opaque, and not on the board's; the middle
    // of the screen is the board's, the interface there clear.
    const sound = 'GameCanvas/InGameCanvas/SoundSwitches/SoundSwitch';
    const spot = buttonCentre(await dump(page), sound);
    const middle = [phone.width / 2, phone.height / 2];
    const onUi = await page.evaluate((p) => Module.hopfillReadPixels(p, 'ui'),
      [spot, middle].map((p) => p.map((v) => Math.round(v * phone.deviceScaleFactor))));
    const [onBoard] = await page.evaluate((p) => Module.hopfillReadPixels(p), [spot.map(Math.round)]);
    if (onUi[0][3] !== 255) throw new Error(`the sound switch is ${onUi[0]} on the interface's canvas`);
    if (onUi[1][3] !== 0) throw new Error(`the interface covers the board's middle with ${onUi[1]}`);
    if (Math.max(...onUi[0].slice(0, 3).map((v, i) => Math.abs(v - onBoard[i]))) < 8) {
      throw new Error(`the board's canvas shows the sound switch too (${onBoard})`);
    }
    await touch(page, [{ x: spot[0], y: spot[1] }]);
    await waitFor('the sound switched off', async () => (await dump(page)).settings.Sound === '0', 10);
    // The switch's new label was drawn over the kept canvas, in the box it changed: the canvas
    // reads the same as the interface drawn whole, as a page resized to and fro draws it.
    await pause(500);
    const whole = () => page.evaluate(() => {
      const u = document.getElementById('ui');
      const gl = u.getContext('webgl2');
      const px = new Uint8Array(u.width * u.height * 4);
      gl.readPixels(0, 0, u.width, u.height, gl.RGBA, gl.UNSIGNED_BYTE, px);
      let hash = 0;
      for (let i = 0; i < px.length; ++i) hash = (hash * 31 + px[i]) | 0;
      return [u.width, u.height, hash];
    });
    const kept = await whole();
    await page.setViewport({ ...phone, width: phone.width + 1 });
    await waitFor('the wider interface', async () => (await sizes()).ui[0] === full[0] + 2, 10);
    await page.setViewport(phone);
    await waitFor('the interface back', async () => (await sizes()).ui[0] === full[0], 10);
    await pause(300);
    const drawn = await whole();
    if (String(kept) !== String(drawn)) throw new Error(`the kept interface reads ${kept}, drawn whole ${drawn}`);
  }],
];

// Tiles spread over the board are drawn in their palette's colours at their centres projected
// through the scene's camera, on the canvas at its present size.
async function tilesInTheirColours(page) {
  const d = await dump(page);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  const floors = d.objects.filter((o) => o.active && /^TileObjects\/\d+ \d+\/Floor$/.test(o.path));
  const palette = component(d, 'Board', 'MapGeneration').colors;
  // A few tiles spread over the board, away from the ball, and with no raised wall on the two
  // cells in front of them (nearer the camera), which would hide their centre.
  const ball = object(d, 'Player').position;
  const kinds = component(d, 'Board', 'MapGeneration').tiles;  // one array per column
  const wall = (x, y) => y >= 0 && kinds[x] !== undefined && kinds[x][y] === 1;
  const inView = (o) => {
    const [x, y] = o.path.match(/(\d+) (\d+)/).slice(1).map(Number);
    return !wall(x, y - 1) && !wall(x, y - 2);
  };
  const picked = floors.filter(inView)
    .filter((o) => Math.hypot(o.position[0] - ball[0], o.position[2] - ball[2]) > 1.5)
    .filter((_, i, all) => i % Math.max(1, Math.floor(all.length / 6)) === 0).slice(0, 6);
  if (picked.length < 3) throw new Error(`only ${picked.length} tiles to look at`);
  const spots = picked.map((o) => project(d, o.position, size));
  const pixels = await page.evaluate((p) => Module.hopfillReadPixels(p), spots);
  picked.forEach((o, i) => {
    const want = nearest(palette, component(d, o.path, 'Renderer').color);
    const got = nearest(palette, pixels[i].map((v) => v / 255));
    if (want !== got) {
      throw new Error(`${o.path} at ${spots[i]} is ${pixels[i]} (palette ${got}), not palette ${want}`);
    }
  });
}

// The palette colour a colour is a shade of: lighting only scales a colour, so both are compared
// at full brightness.
function nearest(palette, colour) {
  const norm = (c) => { const m = Math.max(c[0], c[1], c[2], 1e-6); return c.slice(0, 3).map((v) => v / m); };
  const c = norm(colour);
  let best = -1, bestD = Infinity;
  palette.forEach((p, i) => {
    if (Math.max(p[0], p[1], p[2]) < 0.05) return;  // black has no hue to compare
    const q = norm(p);
    const dist = Math.hypot(c[0] - q[0], c[1] - q[1], c[2] - q[2]);
    if (dist < bestD) { bestD = dist; best = i; }
  });
  return best;
}

// A world point on the drawn frame (device pixels from the top left), through the scene's camera:
// its position, its pitch (rotation about x, looking down +z) and vertical field of view.
function project(d, p, [w, h]) {
  const cam = d.objects.find((o) => o.components.some((c) => c.type === 'Camera'));
  const fov = component(d, cam.path, 'Camera').fieldOfView * Math.PI / 180;
  const a = cam.rotation[0] * Math.PI / 180;
  const v = [p[0] - cam.position[0], p[1] - cam.position[1], p[2] - cam.position[2]];
  const x = v[0], y = v[1] * Math.cos(a) + v[2] * Math.sin(a), z = -v[1] * Math.sin(a) + v[2] * Math.cos(a);
  const f = (h / 2) / Math.tan(fov / 2);
  return [Math.round(w / 2 + (x / z) * f), Math.round(h / 2 - (y / z) * f)];
}

async function main() {
  const tmp = mkdtempSync(path.join(os.tmpdir(), 'hopfill-web-'));
  const port = await freePort();
  const server = spawn('/usr/bin/python3', ['-m', 'http.server', '--bind', '127.0.0.1',
    '--directory', out, String(port)], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/index.html`;
  let browser;
  let passed = 0, failed = 0;
  try {
    await waitFor('the page server', () => fetch(url).then((r) => r.ok, () => false), 10);
    const args = ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist',
      `--user-data-dir=${path.join(tmp, 'profile')}`];
    // Chromium's sandbox cannot start as root; the project's users are not root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
    for (const [name, run] of cases) {
      // Each case gets a browser context of its own: its own IndexedDB, so saves start empty.
      const context = await browser.createBrowserContext();
      try {
        await run({ browser: context, url, tmp });
        console.log(`ok   ${name}`);
        ++passed;
      } catch (e) {
        console.log(`FAIL ${name}: ${e.message}`);
        ++failed;
      } finally {
        await context.close();
      }
    }
  } finally {
    const pid = browser?.process()?.pid;
    if (browser) await browser.close().catch(() => {});
    if (pid) { try { process.kill(pid); } catch { /* already gone */ } }
    server.kill();
    rmSync(tmp, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
