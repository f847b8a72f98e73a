#!/bin/sh
# Run → box in place: the real dialog on a private Xvfb, against the local terminal web API
# (tools/terminal-api), Run pressed and the time to the message box mapped, split into its
# parts (reads, client set-up up to the connection, exchange, box); beside it, curl's whole
# process sending the same request to the same server. Alternated ROUNDS times, each Run in a
# fresh process as a user meets it; prints each round and the medians with their spread.
# Usage: bench/app/run-to-box.sh BUILD_DIR [ROUNDS]     (BUILD_DIR e.g. build/release)
set -eu
build=${1:?usage: run-to-box.sh BUILD_DIR [ROUNDS]}
rounds=${2:-15}
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=$build/bench/app/run-bench/Tallyvane
timer=$build/bench/app/run-to-box
server=$build/tools/terminal-api/terminal-api
for program in "$tool" "$timer" "$server"; do
  [ -x "$program" ] || { echo "missing $program: build tv_run_bench_tool, run-to-box, terminal-api" >&2; exit 2; }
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

"$root/tests/support/display/with-xvfb" bash -c '
  set -eu
  timer=$1; tool=$2; rounds=$3; url=$4; param=$5; marks=$6
  run_curl() {
    curl --silent --show-error --fail --output /dev/null --cacert "$SSL_CERT_FILE" -X POST \
      -H "param: $param" \
      -H "Content-Length: 0" "${url}tallyvane"
  }
  curl_ms() {
    local start=${EPOCHREALTIME/./}
    run_curl
    awk -v us=$(( ${EPOCHREALTIME/./} - start )) "BEGIN { printf \"%.2f\", us / 1000 }"
  }
  # Warm the file cache; not counted.
  "$timer" "$marks" "$tool" >/dev/null; run_curl
  for i in $(seq "$rounds"); do
    if [ $((i % 2)) = 0 ]; then
      tool_line=$("$timer" "$marks" "$tool"); curl_line=$(curl_ms)
    else
      curl_line=$(curl_ms); tool_line=$("$timer" "$marks" "$tool")
    fi
    echo "round $i $tool_line curl_ms=$curl_line"
  done
' sh "$timer" "$tool" "$rounds" "$base_url" "$param" "$tmp/marks" | awk '
  { print
    for (i = 3; i <= NF; i++) { split($i, kv, "="); v[kv[1], ++n[kv[1]]] = kv[2]; keys[kv[1]] = 1 } 
    ratio[++rounds] = v["run_to_box_ms", n["run_to_box_ms"]] / v["curl_ms", n["curl_ms"]] }
  function sorted(key, a,   m, i, j, t) {
    m = n[key]; for (i = 1; i <= m; i++) a[i] = v[key, i] + 0
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return m
  }
  function report(key,   a, m) {
    m = sorted(key, a)
    printf "%-14s median %7.2f ms  (min %.2f, max %.2f, %d runs)\n", key, m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2, a[1], a[m], m
  }
  END {
    split("run_to_box_ms reads_ms setup_ms exchange_ms box_ms curl_ms", order, " ")
    for (k = 1; k <= 6; k++) report(order[k])
    for (i = 1; i <= rounds; i++) v["ratio", i] = ratio[i]; n["ratio"] = rounds
    m = sorted("ratio", a)
    printf "run-to-box/curl per round: median %.2fx (min %.2fx, max %.2fx, %d rounds; target <= 2x)\n", m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2, a[1], a[m], m
  }'
