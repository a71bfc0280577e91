#!/usr/bin/env bash
# Builds the web game (its wasm libraries come from the cache after the first run) and plays it in
# headless Chromium through tests/web/driver.mjs. Needs the release build's hopfill, whose headless
# dump the page's is compared with.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
if [ ! -x build/release/app/hopfill/hopfill ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target hopfill
fi
# The driver's one npm package, at the version its lock file names; it downloads no browser.
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
node tests/web/driver.mjs --native build/release/app/hopfill/hopfill
