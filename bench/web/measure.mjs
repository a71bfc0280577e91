// The browser half of bench/web/frame-ratio.sh: in headless Chromium (frame rate unthrottled, a
// fresh browser each time), loads the page once for each device pixel ratio asked for, on a
// phone's viewport,
// plays a scene for a number of frames with a fixed step, and prints one JSON line per ratio: the
// first drawn frame's time after navigation and the mean frame time over the frames after the
// warm-up.
//   node measure.mjs URL SCENE WARMUP FRAMES [ANGLE [WIDTHxHEIGHT [RATIO...]]]
// ANGLE is the backend ANGLE draws with: gl-egl (the system's GL, llvmpipe here; the default) or
// swiftshader; the viewport defaults to 360x640 in CSS pixels, the ratios to 2. With PACED=1 in
// the environment the browser paces the frames to the display, as a phone's are: unpaced frames
// on SwiftShader end before their drawing does (game12 read 2.1 ms a frame at pixel ratio 3, 42
// paced), so only paced frames show what the pixels cost. Each line also gives the canvas's own
// size at the end, which follows the frame budget, and the interface canvas's, which does not.
import path from 'node:path';
import os from 'node:os';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const [url, scene, warmup, frames, angle = 'gl-egl', viewport = '360x640', ...ratioArgs] =
  process.argv.slice(2);
const [width, height] = viewport.split('x').map(Number);
const ratios = ratioArgs.length ? ratioArgs.map(Number) : [2];
// A browser of its own for each ratio: a second page of one browser gets its frames without
// their drawing, and would time nothing.
for (const ratio of ratios) {
const profile = mkdtempSync(path.join(os.tmpdir(), 'hopfill-bench-'));
const args = ['--use-gl=angle', `--use-angle=${angle}`, '--ignore-gpu-blocklist',
  ...(process.env.PACED === '1' ? [] : ['--disable-gpu-vsync', '--disable-frame-rate-limit']),
  `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
const pid = browser.process()?.pid;
try {
  {
    const page = await browser.newPage();
    await page.emulate({ viewport: { width, height, deviceScaleFactor: ratio,
      isMobile: true, hasTouch: true }, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
    await page.evaluateOnNewDocument((a) => {
      window.hopfillFrameStamps = [];
      window.hopfillBeforeStart = (M) => M.arguments.push(...a);
    }, ['--scene', scene, '--dt', '0.0166666', '--frames', String(Number(warmup) + Number(frames))]);
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.hopfillExitCode !== undefined,
      { timeout: 300000, polling: 200 });
    const r = await page.evaluate((w) => {
      const s = window.hopfillFrameStamps;
      const c = document.getElementById('canvas');
      return { firstFrameMs: Module.hopfillFirstFrameMs, exit: Module.hopfillExitCode,
        frames: s.length - 1 - w, frameMs: (s[s.length - 1] - s[w]) / (s.length - 1 - w),
        canvas: [c.width, c.height],
        ui: (() => { const u = document.getElementById('ui'); return u ? [u.width, u.height] : null; })(),
        renderer: (() => { const gl = document.createElement('canvas').getContext('webgl2');
          const e = gl.getExtension('WEBGL_debug_renderer_info');
          return e ? gl.getParameter(e.UNMASKED_RENDERER_WEBGL) : 'unknown'; })() };
    }, Number(warmup));
    console.log(JSON.stringify({ ratio, ...r }));
    await page.close();
  }
} finally {
  await browser.close().catch(() => {});
  if (pid) { try { process.kill(pid); } catch { /* already gone */ } }
  rmSync(profile, { recursive: true, force: true });
}
}
