#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window with the shipped levels.
# Extra arguments go to the game (see `hopfill --help`); without any, it starts on the first game
# scene of the list (index 2), since the logo and loading scenes do not lead on by themselves yet.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target hopfill hopfill-save
if [ $# -eq 0 ]; then
  set -- --scene-index 2
fi
exec build/release/app/hopfill/hopfill --data data "$@"
