#!/usr/bin/env bash
# Builds the web game and serves its page for a phone's browser.
#   scripts/play-web.sh                 on http://127.0.0.1:8080/ (this machine only)
#   scripts/play-web.sh --host 0.0.0.0  on every interface, for a phone on the same network
#   scripts/play-web.sh --port 9000
# The server (scripts/serve_web.py) sends the gzip copies the build makes, with their encoding, to
# a browser that accepts them; stop it with Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host=${2:?--host needs an address}; shift 2 ;;
    --port) port=${2:?--port needs a number}; shift 2 ;;
    *) echo "play-web: unknown argument $1 (use --host ADDRESS, --port N)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "play-web: --port must be a number" >&2; exit 2 ;; esac

scripts/install-deps.sh
scripts/build-web.sh
shown=$host
if [ "$host" = 0.0.0.0 ]; then
  shown=$(hostname -I 2>/dev/null | awk '{print $1}')
  shown=${shown:-$host}
  echo "play-web: serving on every interface: anyone on this network can open the page"
fi
echo "play-web: open http://$shown:$port/ (Ctrl-C stops the server)"
exec /usr/bin/python3 scripts/serve_web.py --bind "$host" --port "$port" --directory build/web/web-out
