#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window with the shipped levels.
# Extra arguments go to the game (see `hopfill --help`); without any, it starts at the logo (scene
# index 0), which leads through the loading scene to the stored level.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target hopfill hopfill-save
exec build/release/app/hopfill/hopfill --data data "$@"
