#!/usr/bin/env bash
# Measures the web build against the native one, in one run, and prints the ratios:
#   - the frame time of the largest shipped level (most tiles) in headless Chromium (ANGLE on
#     Mesa's llvmpipe) against the native window on llvmpipe, same frames and step (goal <= 1.3x);
#   - in headless Chromium drawing with ANGLE on SwiftShader, the frame time of that level on
#     a 390 x 844 phone at device pixel ratio 3 against pixel ratio 1 (goal <= 1.3x), with the
#     frames paced by the browser as a phone's are (unpaced ones there end before their drawing),
#     with the board's canvas (it follows the frame budget) and the interface's (every pixel);
#   - what a phone downloads (wasm, js, data and the page, as scripts/serve_web.py sends them:
#     their gzip copies; goal <= 3 MB);
#   - the time from page load to the first drawn frame.
# The first two run unpaced (no vsync), so a frame's time is the work it takes.
set -euo pipefail
cd "$(dirname "$0")/../.."
warmup=${WARMUP:-60}
frames=${FRAMES:-600}
native=build/release/app/hopfill/hopfill
scripts/build-web.sh >/dev/null
[ -x "$native" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target hopfill >/dev/null; }
[ -d tests/web/node_modules/puppeteer-core ] ||
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
tmp=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The largest level: the game scene whose board has the most tiles.
best= best_tiles=-1
for scene in data/scenes/game*.json; do
  rel=${scene#data/}
  "$native" --headless --data data --save-dir "$tmp/s" --config-dir "$tmp/c" --scene "$rel" \
    --frames 1 --dump "$tmp/d.json" 2>/dev/null
  tiles=$(grep -o '"TileObjects/[0-9]* [0-9]*/Floor"' "$tmp/d.json" | wc -l)
  if [ "$tiles" -gt "$best_tiles" ]; then best=$rel best_tiles=$tiles; fi
done
echo "largest level: $best ($best_tiles tiles), $frames frames after $warmup of warm-up"

# Native: the same frames in a window (offscreen without a display), unpaced; the warm-up run's
# time is taken off so start-up does not count.
native_run() {
  local start end
  start=$(date +%s.%N)
  SDL_VIDEO_X11_VSYNC=0 vblank_mode=0 "$native" --data data --save-dir "$tmp/s" --config-dir "$tmp/c" \
    --scene "$best" --dt 0.0166666 --frames "$1" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
short=$(native_run "$warmup")
long=$(native_run $((warmup + frames)))
native_ms=$(echo "($long - $short) * 1000 / $frames" | bc -l)

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 scripts/serve_web.py --quiet --bind 127.0.0.1 --port "$port" --directory build/web/web-out >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$port/" >/dev/null && break; sleep 0.1; done
web=$(node bench/web/measure.mjs "http://127.0.0.1:$port/index.html" "$best" "$warmup" "$frames")
web_ms=$(echo "$web" | sed -E 's/.*"frameMs":([0-9.eE+-]+).*/\1/')
first_ms=$(echo "$web" | sed -E 's/.*"firstFrameMs":([0-9.eE+-]+).*/\1/')
echo "web: $web"
ratios=$(PACED=1 node bench/web/measure.mjs "http://127.0.0.1:$port/index.html" "$best" "$warmup" "$frames" swiftshader 390x844 1 3)
echo "web on SwiftShader: $ratios"
ms_at() { echo "$ratios" | grep "\"ratio\":$1," | sed -E 's/.*"frameMs":([0-9.eE+-]+).*/\1/'; }
ratio1_ms=$(ms_at 1)
ratio3_ms=$(ms_at 3)
ratio3_canvas=$(echo "$ratios" | grep '"ratio":3,' | sed -E 's/.*"canvas":\[([0-9]+),([0-9]+)\].*/\1 x \2/')
ratio3_ui=$(echo "$ratios" | grep '"ratio":3,' | sed -E 's/.*"ui":\[([0-9]+),([0-9]+)\].*/\1 x \2/; t; s/.*/none/')

bytes=0
for f in build/web/web-out/*; do
  case "$f" in *.gz) continue ;; esac
  if [ -f "$f.gz" ]; then
    bytes=$((bytes + $(stat -c %s "$f.gz")))
  else
    bytes=$((bytes + $(stat -c %s "$f")))
  fi
done

printf 'frame time: web %.2f ms, native %.2f ms, ratio %.2fx (goal <= 1.3x)\n' \
  "$web_ms" "$native_ms" "$(echo "$web_ms / $native_ms" | bc -l)"
printf 'frame time on SwiftShader: pixel ratio 3 %.2f ms (board canvas %s, interface canvas %s at the end), pixel ratio 1 %.2f ms, ratio %.2fx (goal <= 1.3x)\n' \
  "$ratio3_ms" "$ratio3_canvas" "$ratio3_ui" "$ratio1_ms" "$(echo "$ratio3_ms / $ratio1_ms" | bc -l)"
printf 'download (gzipped): %.2f MB (goal <= 3 MB), ratio to the goal %.2f\n' \
  "$(echo "$bytes / 1000000" | bc -l)" "$(echo "$bytes / 3000000" | bc -l)"
printf 'page load to first drawn frame: %.0f ms\n' "$first_ms"
