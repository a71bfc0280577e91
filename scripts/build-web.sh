#!/usr/bin/env bash
# Builds the game for phone browsers (WebAssembly + WebGL 2) into build/web/web-out/.
#
# The C libraries the game links (zlib, libpng, OpenSSL's libcrypto, freetype, SDL2, SDL2_ttf,
# SDL2_mixer) are
# compiled for wasm from Debian's own sources, pinned below, once: they go to a cache folder outside
# the checkout whose name carries every version, so a second build, or another checkout, skips them.
#   --deps-only           stop after the libraries
#   --record-sdl-checks   configure SDL2 in full once and keep its check results in cmake/web/
# Environment: HOPFILL_WEB_CACHE overrides the cache root; JOBS the parallel jobs (default nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

deps_only=0
record_sdl_checks=0
for arg in "$@"; do
  case "$arg" in
    --deps-only) deps_only=1 ;;
    --record-sdl-checks) record_sdl_checks=1 ;;
    *) echo "build-web: unknown argument $arg" >&2; exit 2 ;;
  esac
done

# Debian's emcc finds its acorn only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-$(nproc)}

# Pinned to bookworm's versions: the cache key is made of exactly these.
declare -A versions=(
  [zlib]=1:1.2.13.dfsg-1
  [libpng1.6]=1.6.39-2+deb12u5
  [openssl]=3.0.20-1~deb12u2
  [freetype]=2.12.1+dfsg-5+deb12u4
  [libsdl2]=2.26.5+dfsg-1
  [libsdl2-ttf]=2.20.1+dfsg-2
  [libsdl2-mixer]=2.6.2+dfsg-2
)
emcc_version=$(emcc -dumpversion)
key="emcc-${emcc_version}"
for name in zlib libpng1.6 openssl freetype libsdl2 libsdl2-ttf libsdl2-mixer; do
  key+="_${name}-${versions[$name]}"
done
# The recipe's own revision: raised whenever the libraries are configured differently.
key+="_recipe-3"
key=$(printf '%s' "$key" | tr ':~+' '.._')
cache_root=${HOPFILL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/hopfill-web}
prefix="$cache_root/$key"

# SDL2's emscripten video driver (a WebGL 2 context, fingers, keys and the pointer) and its audio
# driver (Web Audio, for SDL2_mixer). Joysticks and threads the game does not use.
sdl_options=(-DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=ON)
# SDL2's configure asks emcc about some 160 headers, functions and flags, each a compile and a
# link costing about a second of CPU. The answers depend only on emcc, SDL2's version and the
# options above, so they are recorded once (--record-sdl-checks) in a file named after the first
# two whose first line holds the third, and given to CMake as its initial cache.
sdl_version=$(printf '%s' "${versions[libsdl2]}" | tr ':~+' '.._')
sdl_checks="$root/cmake/web/sdl2-checks_emcc-${emcc_version}_libsdl2-${sdl_version}.cmake"
sdl_checks_header="# options: ${sdl_options[*]}"

# SDL2's check results from a configured build folder, as an initial cache: every result the
# CMake check modules cached (their docstrings say what was checked).
write_sdl_checks() {
  local cache=$1 out=$2
  {
    echo "$sdl_checks_header"
    echo "# What SDL2's configure found under emcc (scripts/build-web.sh --record-sdl-checks)."
    awk '
      /^[A-Za-z0-9_]+:INTERNAL=/ && prev ~ /^\/\/(Have (symbol|include|library|function) |Test )/ {
        name = $0; sub(/:INTERNAL=.*/, "", name)
        value = $0; sub(/^[^=]*=/, "", value); gsub(/"/, "\\\"", value)
        doc = substr(prev, 3); gsub(/"/, "\\\"", doc)
        printf "set(%s \"%s\" CACHE INTERNAL \"%s\")\n", name, value, doc
      }
      { prev = $0 }' "$cache"
  } >"$out"
}

build_deps() {
  local work
  work=$(mktemp -d "$cache_root/.work.XXXXXX")
  # A failed or interrupted build leaves no half-filled prefix behind.
  trap 'rm -rf "$work"' RETURN
  local stage="$work/prefix"
  mkdir -p "$stage/include" "$stage/lib" "$work/src" "$work/logs"

  echo "build-web: fetching Debian sources into $work/src"
  (cd "$work/src" && for name in "${!versions[@]}"; do
     apt-get source -qq "$name=${versions[$name]}" >"$work/logs/source-$name.log" 2>&1 ||
       { cat "$work/logs/source-$name.log" >&2; exit 1; }
   done)
  src() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

  local flags="-O2"
  # libpng's, libcrypto's, freetype's and SDL2's C files compile with the clang and flags emcc
  # itself would use (emcc -v names the first, emcc --cflags gives the second): the same objects,
  # without starting emcc's Python for each of over 800 files, which costs more CPU than compiling
  # most of them. Configure checks, links and archives still go through emcc and its tools.
  local wasm_cc=emcc wasm_cflags="" clang
  echo 'int probe;' >"$work/probe.c"
  clang=$(emcc -v -c "$work/probe.c" -o "$work/probe.o" 2>&1 |
    sed -n 's/^ *"\([^"]*clang[^"]*\)" .*/\1/p' | head -n1)
  if [ -x "$clang" ]; then
    wasm_cc=$clang
    wasm_cflags=$(emcc --cflags)
  fi
  local cmake_cc=()
  if [ "$wasm_cc" != emcc ]; then
    local rule="$wasm_cc $wasm_cflags <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>"
    cmake_cc=("-DCMAKE_C_COMPILE_OBJECT=$rule")
  fi
  # Each library builds in a subshell so that independent ones run side by side; each logs to its
  # own file, shown only when it fails.
  build_zlib_png_freetype() {
    (cd "$(src zlib)" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$stage" &&
       emmake make -j"$jobs" libz.a && cp libz.a "$stage/lib/" && cp zlib.h zconf.h "$stage/include/")
    local png
    png=$(src libpng1.6)
    emcmake cmake -S "$png" -B "$work/build-png" -G Ninja "${cmake_cc[@]}" \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$stage" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DCMAKE_C_FLAGS="-I$stage/include" -DZLIB_INCLUDE_DIR="$stage/include" \
      -DZLIB_LIBRARY="$stage/lib/libz.a" -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
    cmake --build "$work/build-png" -j "$jobs" --target png_static
    cmake --install "$work/build-png" >/dev/null
    emcmake cmake -S "$(src freetype)" -B "$work/build-freetype" -G Ninja "${cmake_cc[@]}" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF \
      -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$stage/include" -DZLIB_LIBRARY="$stage/lib/libz.a" \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
      -DFT_DISABLE_BROTLI=ON
    cmake --build "$work/build-freetype" -j "$jobs"
    cmake --install "$work/build-freetype" >/dev/null
  }
  build_crypto() {
    # Only libcrypto, single-threaded (the page is not cross-origin isolated), portable C, with
    # only what the saves use: AES-256-CBC, SHA-256, SHA-1 with its HMAC for PBKDF2, MD5 and
    # triple DES for the text saves, base64, and the random generator (CTR-DRBG, on AES). The
    # other ciphers, digests, public-key schemes, message formats and protocols are left out.
    cd "$(src openssl)"
    CC="$wasm_cc" AR=emar RANLIB=emranlib CFLAGS="$wasm_cflags $flags" ./Configure \
      linux-generic32 no-asm no-threads no-shared no-dso no-engine no-async no-sock no-dgram \
      no-ui-console no-tests no-afalgeng no-secure-memory no-stdio no-autoload-config no-filenames \
      no-aria no-bf no-blake2 no-camellia no-cast no-chacha no-cmac no-idea no-md4 no-mdc2 \
      no-ocb no-poly1305 no-rc2 no-rc4 no-rmd160 no-scrypt no-seed no-siphash no-siv no-sm2 \
      no-sm3 no-sm4 no-whirlpool no-legacy no-dh no-dsa no-ec no-gost no-srp \
      no-cms no-cmp no-comp no-ct no-ocsp no-ts no-rfc3779 \
      no-ssl no-tls no-dtls no-psk no-srtp no-nextprotoneg \
      --prefix="$stage" --libdir=lib
    make -j"$jobs" build_generated
    make -j"$jobs" libcrypto.a
    cp libcrypto.a "$stage/lib/"
    cp -r include/openssl "$stage/include/"
  }
  build_sdl() {
    local preset=()
    if [ -f "$sdl_checks" ] && [ "$(head -n1 "$sdl_checks")" = "$sdl_checks_header" ]; then
      preset=(-C "$sdl_checks")
    else
      echo "build-web: no recorded SDL2 checks for these versions and options; all of them run" \
        "(scripts/build-web.sh --record-sdl-checks records them)"
    fi
    emcmake cmake "${preset[@]}" "${cmake_cc[@]}" -S "$(src libsdl2)" -B "$work/build-sdl" \
      -G Ninja -DCMAKE_INSTALL_PREFIX="$stage" "${sdl_options[@]}"
    cmake --build "$work/build-sdl" -j "$jobs"
    cmake --install "$work/build-sdl" >/dev/null
  }
  local pids=() names=(zlib-png-freetype crypto sdl)
  (build_zlib_png_freetype) >"$work/logs/zlib-png-freetype.log" 2>&1 & pids+=($!)
  (build_crypto) >"$work/logs/crypto.log" 2>&1 & pids+=($!)
  (build_sdl) >"$work/logs/sdl.log" 2>&1 & pids+=($!)
  local failed=0 i
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "build-web: ${names[$i]} failed:" >&2
      tail -n 40 "$work/logs/${names[$i]}.log" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || return 1

  # SDL2_ttf is one source file on top of freetype and SDL2.
  local ttf
  ttf=$(src libsdl2-ttf)
  emcc $flags -c "$ttf/SDL_ttf.c" -o "$work/SDL_ttf.o" -I"$stage/include/SDL2" \
    -I"$stage/include/freetype2"
  emar rcs "$stage/lib/libSDL2_ttf.a" "$work/SDL_ttf.o"
  cp "$ttf/SDL_ttf.h" "$stage/include/SDL2/"

  # SDL2_mixer: its mixer and the two formats the game's sounds come in, WAVE and Ogg Vorbis (with
  # the stb_vorbis decoder its sources carry; mp3utils for the tag reader its music loader calls),
  # compiled straight from the file list: its configure
  # would look for a dozen codec libraries the page does without.
  local mixer objs=()
  mixer=$(src libsdl2-mixer)
  mkdir -p "$work/mixer"
  local file mixer_pids=()
  for file in mixer.c music.c utils.c effect_position.c effect_stereoreverse.c effects_internal.c \
      codecs/load_aiff.c codecs/load_voc.c codecs/mp3utils.c codecs/music_wav.c \
      codecs/music_ogg_stb.c; do
    local obj="$work/mixer/$(basename "${file%.c}").o"
    $wasm_cc $wasm_cflags $flags -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB -c "$mixer/src/$file" \
      -o "$obj" -I"$stage/include/SDL2" -I"$mixer/include" -I"$mixer/src" -I"$mixer/src/codecs" &
    mixer_pids+=($!)
    objs+=("$obj")
  done
  for i in "${mixer_pids[@]}"; do wait "$i" || failed=1; done
  [ "$failed" -eq 0 ] || { echo "build-web: SDL2_mixer failed" >&2; return 1; }
  emar rcs "$stage/lib/libSDL2_mixer.a" "${objs[@]}"
  cp "$mixer/include/SDL_mixer.h" "$stage/include/SDL2/"

  rm -rf "$prefix"
  mv "$stage" "$prefix"
  echo "build-web: libraries ready in $prefix"
}

if [ "$record_sdl_checks" -eq 1 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source -qq "libsdl2=${versions[libsdl2]}" >"$work/source.log" 2>&1) ||
    { cat "$work/source.log" >&2; exit 1; }
  emcmake cmake -S "$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libsdl2-[0-9]*')" \
    -B "$work/build-sdl" -G Ninja "${sdl_options[@]}" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
  write_sdl_checks "$work/build-sdl/CMakeCache.txt" "$sdl_checks"
  echo "build-web: $(grep -c '^set(' "$sdl_checks") SDL2 check results in $sdl_checks"
  exit 0
fi

mkdir -p "$cache_root"
if [ ! -f "$prefix/lib/libSDL2_mixer.a" ]; then
  build_deps
else
  echo "build-web: libraries from $prefix"
fi
[ "$deps_only" -eq 1 ] && exit 0

export HOPFILL_WEB_PREFIX="$prefix"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs" --target hopfill-web
echo "build-web: page in $root/build/web/web-out/"
