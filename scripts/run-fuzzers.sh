#!/usr/bin/env bash
# Runs every libFuzzer harness built by the fuzz preset for the given number of seconds, as many at
# once as there are cores. New corpus entries go to a scratch folder, not the repository; a crash
# fails the run and leaves its input under build/fuzz/findings/ to be kept as a regression input
# (fuzz/regressions/<harness>/).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
parallel=$(nproc)
mkdir -p build/fuzz/findings build/fuzz/scratch

harnesses=()
for bin in build/fuzz/fuzz/fuzz_*; do
  [ -x "$bin" ] && harnesses+=("$bin")
done
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "run-fuzzers: no harness was built" >&2
  exit 1
fi

run_one() {
  local bin=$1 name
  name=$(basename "$bin")
  local scratch="build/fuzz/scratch/$name"
  rm -rf "$scratch" && mkdir -p "$scratch"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ -d "fuzz/regressions/$name" ] && seeds+=("fuzz/regressions/$name")
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="build/fuzz/findings/$name-" "$scratch" "${seeds[@]}" \
      >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -m1 -oE 'Done [0-9]+ runs' "build/fuzz/$name.log" || echo 'ran'))"
  else
    echo "fuzz $name: FAILED, see build/fuzz/$name.log"
    tail -n 30 "build/fuzz/$name.log"
    return 1
  fi
}

failed=0
passed=0
pids=()
names=()
for bin in "${harnesses[@]}"; do
  run_one "$bin" &
  pids+=($!)
  names+=("$bin")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    if wait "${pids[0]}"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  if wait "$pid"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
