#!/bin/sh
# Run → box in place: the real dialog on a private Xvfb, against the local terminal web API
# (tools/terminal-api), Run pressed and the time to the message box mapped, split into its
# parts (reads, client set-up up to the connection, exchange, box); beside it, curl's whole
# process sending the same request to the same server. Interleaved by compare-processes ROUNDS
# times, each Run in a fresh process as a user meets it, its dialog idle for a second before
# Run is pressed; prints each part's median with its spread. Target: Run to box at most half
# of curl's whole process. RUN_TO_BOX_WM=metacity runs it under that window manager.
# Usage: bench/app/run-to-box.sh BUILD_DIR [ROUNDS [OTHER]]     (BUILD_DIR e.g. build/release)
#   OTHER: another build's bench/app/run-bench/Tallyvane, measured as a side of its own in the
#   same run ("other").
set -eu
build=${1:?usage: run-to-box.sh BUILD_DIR [ROUNDS [OTHER]]}
rounds=${2:-15}
other=${3:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=$build/bench/app/run-bench/Tallyvane
timer=$build/bench/app/run-to-box
server=$build/tools/terminal-api/terminal-api
compare=$build/bench/process/compare-processes
for program in "$tool" "$timer" "$server" "$compare"; do
  [ -x "$program" ] || { echo "missing $program: build tv_run_bench_tool, run-to-box, terminal-api, compare-processes" >&2; exit 2; }
done
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 2; }
tmp=$(mktemp -d)
server_pid=
trap '[ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
"$root/scripts/make-pki" "$tmp/pki" 2 >/dev/null
mkdir -m 700 "$tmp/runtime" "$tmp/prefix"
cp "$root/scripts/demo-user.reg" "$tmp/prefix/user.reg"

# A free port on loopback: the server says when it cannot bind.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  port=$(awk 'BEGIN { srand(); print 20000 + int(rand() * 20000) }')
  "$server" serve --port "$port" --cert "$tmp/pki/localhost.pem" --key "$tmp/pki/localhost.key" \
    --database "$tmp/received.sqlite3" >"$tmp/server.log" 2>&1 &
  server_pid=$!
  sleep 0.3
  kill -0 "$server_pid" 2>/dev/null && break
  server_pid=
done
[ -n "$server_pid" ] || { echo "terminal-api did not start: $(cat "$tmp/server.log")" >&2; exit 1; }
base_url="https://localhost:$port/api/"

# The document of the demo prefix, as the tool encodes it (the bytes differ from none's only in
# length; curl sends a header of the same size).
param=$(WINEPREFIX="$tmp/prefix" "$tool" --show 2>/dev/null | python3 -c '
import json, sys, urllib.parse
text = json.dumps(json.load(sys.stdin), ensure_ascii=False, separators=(",", ":"))
print(urllib.parse.quote(text, safe=":,"))')

export WINEPREFIX="$tmp/prefix" SSL_CERT_FILE="$tmp/pki/ca.pem" XDG_RUNTIME_DIR="$tmp/runtime"
export TALLYVANE_BENCH_API_BASE_URL="$base_url" TALLYVANE_BENCH_MARKS="$tmp/marks"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY \
  XDG_CURRENT_DESKTOP

"$root/tests/support/display/with-xvfb" sh -c '
  set -eu
  compare=$1; timer=$2; tool=$3; rounds=$4; url=$5; param=$6; marks=$7; wm=$8; other=$9
  shift 9
  [ -z "$other" ] || set -- --figure "tallyvane.run_to_box_ms/other.run_to_box_ms" \
    --figure "other.run_to_box_ms/curl.wall_ms" --reporting other "$timer" "$marks" "$other"
  if [ -n "$wm" ]; then
    "$wm" --replace --sm-disable >/dev/null 2>&1 &
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
  fi
  "$compare" --rounds "$rounds" \
    --figure "tallyvane.run_to_box_ms/curl.wall_ms<=0.5" \
    --reporting tallyvane "$timer" "$marks" "$tool" \
    --side curl curl --silent --show-error --fail --output /dev/null --cacert "$SSL_CERT_FILE" \
      -X POST -H "param: $param" -H "Content-Length: 0" "${url}tallyvane" "$@"
  [ -z "$wm" ] || kill $! 2>/dev/null || true
' sh "$compare" "$timer" "$tool" "$rounds" "$base_url" \
  "$param" "$tmp/marks" "${RUN_TO_BOX_WM:-}" "$other"
