// The page around the game: the WebGL 2 check, the loading bar, the IndexedDB-backed folder for
// saves and settings, and the hooks the game calls (flush, exit). Everything the engine needs
// from the browser is set up here before its main() runs.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('bar-fill');
  const text = document.getElementById('loading-text');
  const message = document.getElementById('message');
  const persistent = '/persistent';

  function fail(what) {
    loading.hidden = true;
    message.textContent = what;
    message.hidden = false;
    window.hopfillError = what;
  }

  // The game draws with WebGL 2 (OpenGL ES 3.0); without it nothing could be shown.
  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('This browser cannot show the game: it needs WebGL 2, which is turned off or missing ' +
         'here. Try an up-to-date Chrome, Firefox or Safari, with hardware acceleration on.');
    return;
  }

  const pixelRequests = [];
  let flushing = false;
  let again = false;
  const Module = {
    canvas: canvas,
    arguments: [],
    // Saves and settings live in memory and are copied to IndexedDB after every write; one copy
    // at a time, and a write during a copy is copied again afterwards.
    hopfillFlush: function () {
      if (flushing) { again = true; return; }
      flushing = true;
      Module.hopfillFlushCount = (Module.hopfillFlushCount || 0) + 1;
      Module.FS.syncfs(false, function (err) {
        flushing = false;
        if (err) console.error('hopfill: saving to the browser failed', err);
        if (again) { again = false; Module.hopfillFlush(); }
      });
    },
    hopfillFlushPending: function () { return flushing || again; },
    hopfillExited: function (code) { Module.hopfillExitCode = code; },
    preRun: [function () {
      const FS = Module.FS;
      FS.mkdir(persistent);
      FS.mount(FS.filesystems.IDBFS, {}, persistent);
      Module.addRunDependency('hopfill-persistent');
      FS.syncfs(true, function (err) {
        if (err) console.error('hopfill: the stored saves could not be read', err);
        // A test may set up files and arguments before the game starts.
        if (window.hopfillBeforeStart) window.hopfillBeforeStart(Module);
        Module.removeRunDependency('hopfill-persistent');
      });
    }],
    // Emscripten reports the data download as "Downloading data... (done/total)".
    setStatus: function (status) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status);
      if (m) {
        const share = Number(m[1]) / Math.max(1, Number(m[2]));
        fill.style.width = (100 * share).toFixed(1) + '%';
        text.textContent = 'Loading… ' + Math.round(100 * share) + '%';
      } else if (status) {
        text.textContent = status;
      }
    },
    // Reads drawn pixels (device pixels, from the top left) right after the frame that drew
    // them, while the canvas still holds it: the tests check the colours the player sees.
    hopfillReadPixels: function (points) {
      return new Promise(function (resolve) { pixelRequests.push({ points: points, resolve: resolve }); });
    },
    postMainLoop: function () {
      if (pixelRequests.length) {
        const gl = canvas.getContext('webgl2');
        const px = new Uint8Array(4);
        for (const r of pixelRequests.splice(0)) {
          r.resolve(r.points.map(function (p) {
            gl.readPixels(p[0], canvas.height - 1 - p[1], 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
            return [px[0], px[1], px[2]];
          }));
        }
      }
      if (Module.hopfillFirstFrameMs === undefined) {
        Module.hopfillFirstFrameMs = performance.now();
        loading.hidden = true;
        canvas.focus();
      }
      Module.hopfillFrames = (Module.hopfillFrames || 0) + 1;
      // bench/web asks for every frame's end time.
      if (window.hopfillFrameStamps) window.hopfillFrameStamps.push(performance.now());
    },
    printErr: function (line) { console.error(line); },
    onAbort: function (what) { fail('The game stopped: ' + what); },
  };
  window.Module = Module;

  // Game time stands while nobody can play: the page hidden (another tab, the phone locked) or
  // the rotate note over the game (the same condition as page.css shows it under). Each is a
  // hold of its own in the game, apart from its pre-game hold and the social SDK's pause.
  const sideways = window.matchMedia('(orientation: landscape) and (max-height: 500px)');
  function holdGameTime() {
    if (!Module.calledRun || !Module._hopfill_hold_game_time) return;
    Module._hopfill_hold_game_time(0, document.hidden ? 1 : 0);
    Module._hopfill_hold_game_time(1, sideways.matches ? 1 : 0);
  }
  Module.postRun = [holdGameTime];
  document.addEventListener('visibilitychange', holdGameTime);
  sideways.addEventListener('change', holdGameTime);

  window.addEventListener('webglcontextlost', function (e) { e.preventDefault(); }, true);
  const script = document.createElement('script');
  script.src = 'hopfill.js';
  script.onerror = function () { fail('The game could not be downloaded.'); };
  document.body.appendChild(script);
})();
