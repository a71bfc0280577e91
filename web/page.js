// The page around the game: the WebGL 2 check, the downloads and their loading bar, the
// IndexedDB-backed folder for saves and settings, the audio's start on the first touch, and the
// hooks the game calls (flush, exit, vibrate). Everything the engine needs from the browser is
// set up here before its main() runs.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const ui = document.getElementById('ui');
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
    // A short vibration where the device and the browser allow one (the game asks only while the
    // sound switch is on). Module.hopfillVibrations counts the requests, for the tests.
    hopfillVibrate: function (ms) {
      Module.hopfillVibrations = (Module.hopfillVibrations || 0) + 1;
      if (navigator.vibrate) navigator.vibrate(ms);
    },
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
    setStatus: function (status) {
      if (status) text.textContent = status;
    },
    // The downloads below hand over what they fetched: the game's code and its data folder.
    getPreloadedPackage: function (name) {
      const bytes = downloaded['hopfill.data'];
      delete downloaded['hopfill.data'];
      return bytes;
    },
    // Reads drawn pixels (the canvas's own pixels, from the top left) right after the frame that
    // drew them, while the canvas still holds it: the tests check the colours the player sees.
    // The board's canvas gives [r, g, b]; the interface's ('ui'), drawn over it, [r, g, b, a].
    hopfillReadPixels: function (points, which) {
      return new Promise(function (resolve) {
        pixelRequests.push({ points: points, ui: which === 'ui', resolve: resolve });
      });
    },
    postMainLoop: function () {
      if (pixelRequests.length) {
        const px = new Uint8Array(4);
        for (const r of pixelRequests.splice(0)) {
          const from = r.ui ? ui : canvas;
          const gl = from.getContext('webgl2');
          r.resolve(r.points.map(function (p) {
            gl.readPixels(p[0], from.height - 1 - p[1], 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
            return r.ui ? [px[0], px[1], px[2], px[3]] : [px[0], px[1], px[2]];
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
  // Browsers keep a page's audio suspended until the player touches it: the first touch, click
  // or key resumes the game's audio context (SDL2's, made when the game opens its device).
  function startAudio() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (context.state !== 'running') context.resume();
    for (const type of ['pointerdown', 'touchend', 'keydown']) {
      window.removeEventListener(type, startAudio, true);
    }
  }
  for (const type of ['pointerdown', 'touchend', 'keydown']) {
    window.addEventListener(type, startAudio, true);
  }

  // The three downloads at once, the bar following the bytes of all of them. Their sizes are
  // written in at build time (cmake/WebCompress.cmake): a server that compresses them sends no
  // length the bar could use.
  const sizes = /*@DOWNLOAD_SIZES@*/{};
  const names = ['hopfill.wasm', 'hopfill.data', 'hopfill.js'];
  const received = {};
  const expected = {};
  const downloaded = {};
  function showProgress() {
    let got = 0, total = 0;
    for (const name of names) {
      got += received[name] || 0;
      total += Math.max(expected[name] || 0, received[name] || 0);
    }
    const share = total > 0 ? got / total : 0;
    fill.style.width = (100 * share).toFixed(1) + '%';
    text.textContent = 'Loading… ' + Math.round(100 * share) + '%';
    window.hopfillLoadShare = share;
  }
  function download(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      const length = response.headers.get('Content-Encoding') ? 0 :
        Number(response.headers.get('Content-Length')) || 0;
      expected[name] = sizes[name] || length;
      received[name] = 0;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) {
          received[name] = b.byteLength; showProgress(); return new Uint8Array(b);
        });
      }
      const reader = response.body.getReader();
      const chunks = [];
      function next() {
        return reader.read().then(function (part) {
          if (part.done) return;
          chunks.push(part.value);
          received[name] += part.value.length;
          showProgress();
          return next();
        });
      }
      return next().then(function () {
        const bytes = new Uint8Array(received[name]);
        let at = 0;
        for (const c of chunks) { bytes.set(c, at); at += c.length; }
        return bytes;
      });
    });
  }
  showProgress();
  Promise.all(names.map(download)).then(function (files) {
    Module.wasmBinary = files[0].buffer;
    downloaded['hopfill.data'] = files[1].buffer;
    text.textContent = 'Starting…';
    const script = document.createElement('script');
    script.text = new TextDecoder().decode(files[2]);
    document.body.appendChild(script);
  }).catch(function (e) {
    console.error('hopfill: a download failed', e);
    fail('The game could not be downloaded.');
  });
})();
