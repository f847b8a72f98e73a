#!/bin/sh
# --send with no display (DISPLAY and WAYLAND_DISPLAY unset) against a local HTTPS server on
# 127.0.0.1:8443, the build's API address. Each case runs in a network namespace of its own where
# one can be made (loopback only, port 8443 its own); elsewhere on the machine's loopback.
# Usage: send-test.sh CASE    with TALLYVANE, RECORDING_SERVER, MAKE_PKI, RESOLVER_SHIM and
# SILENT_LISTENER in the environment.
#   outcomes              200, 503 and no server: exit status, stdout, the reason, the document
#   stalled_resolver      a name look-up that stalls for 40 s: --send ends at the 30 s step bound
#   silent_first_address  localhost is ::1 (held silent) and then 127.0.0.1: success within 1 s
set -eu
case_name=${1:?usage: send-test.sh CASE}
if [ -z "${SEND_TEST_NAMESPACE:-}" ] && unshare -rn true 2>/dev/null; then
  exec env SEND_TEST_NAMESPACE=1 unshare -rn sh "$0" "$@"
fi
[ -z "${SEND_TEST_NAMESPACE:-}" ] || ip link set lo up

tmp=$(mktemp -d)
server=""
silent=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  [ -n "$silent" ] && kill "$silent" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL ($case_name${row:+: $row}): $*"; failures=$((failures + 1)); }

sent_text='端末情報の送信に成功しました
終了してください'
failed_text='端末情報の送信中にエラーが発生しました
しばらくしてから、再度[実行]をお願いします'

mkdir -p "$tmp/prefix"
cat > "$tmp/prefix/user.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\Morrowfen\\Quillobar\\License] 1700000000
#time=1da0000000000000
"Account"="A-1001"
"AccountName"="\x5c71\x7530 \x592a\x90ce"
"SubscriptionType"="standard"
"Tech"="t \"q\""
"TechInfo"="ti"
"Term"="2027-03-31"
"TimeStamp"="1700000000"
REG
# The same document as the client writes it into the param header.
expected_param='%7B%22Account%22:%22A-1001%22,%22AccountName%22:%22%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E%22,%22SubscriptionType%22:%22standard%22,%22Tech%22:%22t%20%5C%22q%5C%22%22,%22TechInfo%22:%22ti%22,%22Term%22:%222027-03-31%22,%22TimeStamp%22:%221700000000%22%7D'
"$MAKE_PKI" "$tmp/pki" >/dev/null

start_server() { # STATUS
  : > "$tmp/requests"
  : > "$tmp/requests.param"
  : > "$tmp/server.out"
  "$RECORDING_SERVER" 8443 "$tmp/pki/localhost.pem" "$tmp/pki/localhost.key" "$tmp/requests" "$1" \
    > "$tmp/server.out" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    grep -q ready "$tmp/server.out" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "FAIL ($case_name): the test server did not start: $(cat "$tmp/server.out")"
  exit 1
}

stop_server() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  server=""
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

send() { # [NAME=VALUE...]: runs --send; status, took (ms), stdout and stderr into $tmp
  status=0
  start=$(now_ms)
  env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND -u https_proxy -u HTTPS_PROXY \
    -u XDG_CURRENT_DESKTOP WINEPREFIX="$tmp/prefix" SSL_CERT_FILE="$tmp/pki/ca.pem" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@" \
    timeout 90 "$TALLYVANE" --send > "$tmp/out" 2> "$tmp/err" < /dev/null || status=$?
  took=$(($(now_ms) - start))
}

requests() { wc -l < "$tmp/requests" | tr -d ' '; }

expect_outcome() { # STATUS TEXT REASON-PATTERN (- for none)
  [ "$status" = "$1" ] || fail "exit status $status, expected $1; stderr: $(cat "$tmp/err")"
  [ "$(cat "$tmp/out")" = "$2" ] || fail "printed '$(cat "$tmp/out")'"
  [ "$(sed -n 1p "$tmp/err")" = "Registry: $tmp/prefix/user.reg" ] ||
    fail "the registry line is '$(sed -n 1p "$tmp/err")'"
  if [ "$3" = - ]; then
    [ "$(wc -l < "$tmp/err")" = 1 ] || fail "said more on stderr: $(cat "$tmp/err")"
  else
    [ "$(wc -l < "$tmp/err")" = 2 ] || fail "expected the reason in one line: $(cat "$tmp/err")"
    # shellcheck disable=SC2254 # the reason is a pattern
    case $(sed -n 2p "$tmp/err") in $3) ;; *) fail "the reason is '$(sed -n 2p "$tmp/err")'" ;; esac
  fi
}

case $case_name in
  outcomes)
    # server status (none: no server) | exit status | text | reason on stderr | requests
    while IFS='|' read -r answer code text reason count; do
      row="server $answer"
      [ "$answer" = none ] || start_server "$answer"
      [ "$answer" != none ] || : > "$tmp/requests"
      send
      stop_server
      eval "text=\$$text"
      expect_outcome "$code" "$text" "$reason"
      [ "$(requests)" = "$count" ] || fail "the server had $(requests) requests, expected $count"
      if [ "$count" = 1 ]; then
        [ "$(cat "$tmp/requests")" = "POST /api/tallyvane HTTP/1.1" ] || fail "$(cat "$tmp/requests")"
        [ "$(cat "$tmp/requests.param")" = "$expected_param" ] ||
          fail "sent the document as $(cat "$tmp/requests.param")"
      fi
    done <<'CASES'
200|0|sent_text|-|1
503|1|failed_text|Tallyvane: 503 X|1
none|1|failed_text|Tallyvane: Failed to connect to any resolved endpoint*refused*|0
CASES
    ;;
  stalled_resolver)
    # The look-up of localhost stalls for 40 s; --send gives up at the 30 s bound of the step and
    # ends then, not when the look-up returns.
    start_server 200
    touch "$tmp/stall"
    send LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_STALL_WHILE="$tmp/stall" TV_RESOLVER_STALL_SECONDS=40
    expect_outcome 1 "$failed_text" 'Tallyvane: Error resolving address (timed out)'
    [ "$took" -le 32000 ] || fail "the process took $took ms"
    [ "$(requests)" = 0 ] || fail "sent without an address"
    echo "stalled resolver: --send ended after $took ms"
    ;;
  silent_first_address)
    # ::1 never answers a SYN (a listener with a full accept queue); 127.0.0.1 is the server.
    start_server 200
    mkfifo "$tmp/hold"
    python3 "$SILENT_LISTENER" ::1 8443 < "$tmp/hold" > "$tmp/silent.out" 2>&1 &
    silent=$!
    exec 3> "$tmp/hold"  # the listener holds its queue until this closes
    for _ in $(seq 100); do
      grep -q ready "$tmp/silent.out" 2>/dev/null && break
      kill -0 "$silent" 2>/dev/null || { echo "SKIP: ::1 cannot be held: $(cat "$tmp/silent.out")"; exit 77; }
      sleep 0.05
    done
    # The same send with 127.0.0.1 alone is the baseline: the silent address may add at most 1 s
    # (the process's own start, slow under a sanitizer, is not counted).
    send LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_ADDRESSES=127.0.0.1
    expect_outcome 0 "$sent_text" -
    baseline=$took
    send LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_ADDRESSES=::1,127.0.0.1
    expect_outcome 0 "$sent_text" -
    [ "$took" -le $((baseline + 1000)) ] || fail "success took $took ms, $baseline ms with 127.0.0.1 alone"
    [ "$(requests)" = 2 ] || fail "the server had $(requests) requests"
    echo "silent first address: --send succeeded after $took ms ($baseline ms with 127.0.0.1 alone)"
    exec 3>&-
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: send $case_name"
