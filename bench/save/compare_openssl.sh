#!/usr/bin/env bash
# Whole-process time of `hopfill-save encrypt` / `decrypt` on a 256 MiB file against
# `openssl enc -aes-256-cbc` (and -d) on the same file, in the same run, with /usr/bin/time.
# Goal: each ratio at most 1.3.
#
#   bench/save/compare_openssl.sh [build folder, default build/save-rel] [MiB, default 256]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/save-rel}
mib=${2:-256}
tool="$build/app/hopfill-save/hopfill-save"
[ -x "$tool" ] || { echo "compare_openssl: build $tool first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOPFILL_SAVE_PASSPHRASE="Benchmark pass phrase, forty-four characters"
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/plain"
key=$(openssl rand -hex 32)
iv=$(openssl rand -hex 16)

# Best of three, in seconds.
best() {
  local b=999999 t
  for _ in 1 2 3; do
    t=$( /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n1 )
    b=$(awk -v a="$b" -v c="$t" 'BEGIN { print (c < a) ? c : a }')
  done
  echo "$b"
}

cat "$work/plain" > /dev/null  # warm the page cache for both
enc_ours=$(best "$tool" encrypt "$work/plain" "$work/ours.bin")
enc_ssl=$(best openssl enc -aes-256-cbc -K "$key" -iv "$iv" -in "$work/plain" -out "$work/ssl.bin")
dec_ours=$(best "$tool" decrypt "$work/ours.bin" "$work/ours.out")
dec_ssl=$(best openssl enc -d -aes-256-cbc -K "$key" -iv "$iv" -in "$work/ssl.bin" -out "$work/ssl.out")
cmp -s "$work/plain" "$work/ours.out" || { echo "compare_openssl: our round trip differs" >&2; exit 1; }

printf 'encrypt %d MiB: hopfill-save %.2f s, openssl enc %.2f s, ratio %.2f (goal <= 1.30)\n' \
  "$mib" "$enc_ours" "$enc_ssl" "$(awk -v a="$enc_ours" -v b="$enc_ssl" 'BEGIN { print a / b }')"
printf 'decrypt %d MiB: hopfill-save %.2f s, openssl enc -d %.2f s, ratio %.2f (goal <= 1.30)\n' \
  "$mib" "$dec_ours" "$dec_ssl" "$(awk -v a="$dec_ours" -v b="$dec_ssl" 'BEGIN { print a / b }')"
