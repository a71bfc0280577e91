#!/usr/bin/env bash
# Installs the Debian 12 packages hopfill needs to build, run and test. Safe to run again: it only
# installs what is missing, and says what that is.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang-14 libclang-rt-14-dev
  libssl-dev openssl
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libglm-dev
  libpng-dev
  nlohmann-json3-dev libcli11-dev libspdlog-dev libfmt-dev
  libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0
  time
  desktop-file-utils appstream
)
# scripts/make_sounds.py encodes the synthesised sounds with oggenc.
packages+=(vorbis-tools)
# The web build: Debian's emscripten and the browser its test drives, plus the packaging tools
# that fetch and unpack the Debian sources of the libraries it compiles for wasm.
packages+=(emscripten chromium dpkg-dev bc curl)
# A machine may carry a node of its own with its npm; Debian's npm would conflict with that one.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi

# scripts/build-web.sh compiles zlib, libpng, libcrypto, freetype, SDL2, SDL2_ttf and SDL2_mixer
# from Debian's sources for bookworm itself, so apt needs a source entry for it (the binary entries
# alone offer no sources).
src_list=/etc/apt/sources.list.d/hopfill-bookworm-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src .* bookworm ' /etc/apt/sources.list; then
  echo "install-deps: adding a deb-src entry for bookworm"
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  need_update=1
fi

if [ ${#missing[@]} -eq 0 ]; then
  if [ "$need_update" -eq 1 ]; then
    "${sudo_cmd[@]}" apt-get update -qq
  fi
  echo "install-deps: every package is already installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
