#!/usr/bin/env bash
# Rebuilds the save fixtures with the openssl command line only, so the tests check our reader
# and text cipher against another implementation. Run from this folder; needs openssl 3 and xxd.
#   container_openssl.bin  a container of payload.txt under the test pass phrase
#   text_vectors.tsv       key, plain text (hex), Base64 of the TripleDES ciphertext
set -euo pipefail
cd "$(dirname "$0")"
pass=$(cat passphrase.txt)
iv=000102030405060708090a0b0c0d0e0f
salt=f0e1d2c3b4a5968778695a4b3c2d1e0f
len=$(stat -c %s payload.txt)

key=$(openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt "pass:$pass" -kdfopt "hexsalt:$salt" \
      -kdfopt iter:1000 PBKDF2 | tr -d ':')
{
  printf '%016x' "$len" | fold -w2 | tac | tr -d '\n' | xxd -r -p   # L, little-endian
  printf '47901b5d6e2a8c3f' | xxd -r -p                               # FcTag, little-endian
  cat payload.txt
  openssl dgst -sha256 -binary payload.txt
} > inner.tmp
{
  printf '%s%s' "$iv" "$salt" | xxd -r -p
  openssl enc -aes-256-cbc -K "$key" -iv "$iv" -in inner.tmp
} > container_openssl.bin
rm inner.tmp

: > text_vectors.tsv
vector() {  # key text, plain text
  local md5 hex b64
  md5=$(printf '%s' "$1" | openssl dgst -md5 -r | cut -d' ' -f1)
  hex=$(printf '%s' "$2" | xxd -p | tr -d '\n')
  b64=$(printf '%s' "$2" | openssl enc -des-ede -K "$md5" | openssl base64 -A)
  printf '%s\t%s\t%s\n' "$1" "$hex" "$b64" >> text_vectors.tsv
}
vector "$pass" ""
vector "$pass" "Coins"
vector "$pass" "12345678"
vector "$pass" "LevelProgressio1"
vector "$pass" "Größe€"
vector "another key" "Coins"
vector "$pass" "a much longer asset name, with spaces/slashes+plus"
