#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the release build with warnings as
# errors, the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, and each
# libFuzzer harness for 20 seconds, then the web build played in headless Chromium. Exits non-zero
# on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${HOPFILL_FUZZ_SECONDS:-20}

echo "== release build and tests"
cmake --preset release -DHOPFILL_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "== sanitizer build and tests"
cmake --preset asan-ubsan -DHOPFILL_WERROR=ON >/dev/null
cmake --build --preset asan-ubsan -j "$jobs"
ctest --preset asan-ubsan -j "$jobs"

echo "== fuzzing, ${fuzz_seconds} s per harness"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
scripts/run-fuzzers.sh "$fuzz_seconds"

echo "== web build and its headless-Chromium test"
scripts/test-web.sh
