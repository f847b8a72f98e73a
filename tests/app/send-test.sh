#!/bin/sh
# --send with no display (DISPLAY and WAYLAND_DISPLAY unset) against a local HTTPS server on
# 127.0.0.1:8443, the build's API address. Each case runs in a network namespace of its own where
# one can be made (loopback only, port 8443 its own); elsewhere on the machine's loopback.
# Usage: send-test.sh CASE    with TALLYVANE, RECORDING_SERVER, MAKE_PKI, RESOLVER_SHIM,
# SILENT_LISTENER, BARE_LF_PROXY, DEMO_USER_REG and UNIT_DIR in the environment.
#   outcomes              the server's answers, the output's fate, the look-up and the certificate:
#                         exit status, stdout, the reason, the document, the close_notify
#   stalled_resolver      a name look-up that stalls for 40 s: --send ends at the 30 s step bound
#   silent_first_address  localhost is ::1 (held silent) and then 127.0.0.1: success within 1 s
#   units                 the systemd user units, as systemd-analyze verifies them
set -eu
case_name=${1:?usage: send-test.sh CASE}
if [ -z "${SEND_TEST_NAMESPACE:-}" ] && unshare -rn true 2>/dev/null; then
  exec env SEND_TEST_NAMESPACE=1 unshare -rn sh "$0" "$@"
fi
[ -z "${SEND_TEST_NAMESPACE:-}" ] || ip link set lo up

tmp=$(mktemp -d)
server=""
silent=""
proxy=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  [ -n "$silent" ] && kill "$silent" 2>/dev/null || true
  [ -n "$proxy" ] && kill "$proxy" 2>/dev/null || true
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
cp "$DEMO_USER_REG" "$tmp/prefix/user.reg"
# The same document as the client writes it into the param header.
expected_param='%7B%22Account%22:%22DEMO-0001%22,%22AccountName%22:%22%E5%B1%B1%E7%94%B0%20%E5%A4%AA%E9%83%8E%22,%22SubscriptionType%22:%22Standard%22,%22Tech%22:%22Demo%20workstation%22,%22TechInfo%22:%22%E3%83%87%E3%83%A2%E7%94%A8%22,%22Term%22:%222027-03-31%22,%22TimeStamp%22:%221797385699%22%7D'
[ "$case_name" = units ] || "$MAKE_PKI" "$tmp/pki" >/dev/null

start_server() { # ANSWER (see recording-server.cpp)
  : > "$tmp/requests"
  : > "$tmp/requests.param"
  : > "$tmp/requests.close"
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

send() { # HOW [NAME=VALUE...]: runs --send; status, took (ms), stdout and stderr into $tmp
  # HOW: - (stdout a file), closed, full (/dev/full), gone (a pipe whose reader has left)
  how=$1
  shift
  status=0
  : > "$tmp/out"
  start=$(now_ms)
  set -- env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND -u https_proxy -u HTTPS_PROXY \
    -u no_proxy -u NO_PROXY -u XDG_CURRENT_DESKTOP WINEPREFIX="$tmp/prefix" \
    SSL_CERT_FILE="$tmp/pki/ca.pem" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@" \
    timeout 90 "$TALLYVANE" --send
  case $how in
    -) "$@" > "$tmp/out" 2> "$tmp/err" < /dev/null || status=$? ;;
    closed) "$@" >&- 2> "$tmp/err" < /dev/null || status=$? ;;
    full) "$@" > /dev/full 2> "$tmp/err" < /dev/null || status=$? ;;
    gone)
      { "$@" 2> "$tmp/err" < /dev/null && echo 0 > "$tmp/status" || echo $? > "$tmp/status"; } | true
      status=$(cat "$tmp/status") ;;
  esac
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
    # A proxy that answers CONNECT in bare-LF lines, for the rows that name it.
    python3 "$BARE_LF_PROXY" > "$tmp/proxy.out" 2>&1 &
    proxy=$!
    for _ in $(seq 100); do
      grep -q ready "$tmp/proxy.out" 2>/dev/null && break
      sleep 0.05
    done
    proxy_port=$(sed -n 's/^ready //p' "$tmp/proxy.out")
    [ -n "$proxy_port" ] || { echo "FAIL: the proxy did not start: $(cat "$tmp/proxy.out")"; exit 1; }
    "$MAKE_PKI" "$tmp/other-pki" >/dev/null
    # the server's answer (none: no server) | how --send runs (stdout; or the environment) |
    # exit status | text (empty: none to check) | reason on stderr (- for none) | requests
    # Statuses: 0 accepted, 75 may pass by itself, 1 refused until someone acts.
    while IFS='|' read -r answer how code text reason count; do
      row="$answer $how"
      [ "$answer" = none ] || start_server "$answer"
      [ "$answer" != none ] || : > "$tmp/requests"
      case $how in
        eai-again) send - LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_FAIL=again ;;
        untrusted) send - SSL_CERT_FILE="$tmp/other-pki/ca.pem" ;;
        proxy) send - https_proxy="http://127.0.0.1:$proxy_port" ;;
        *) send "$how" ;;
      esac
      stop_server
      echo "figure: $row: exit $status after $took ms"
      if [ -n "$text" ]; then eval "text=\$$text"; fi
      expect_outcome "$code" "$text" "$reason"
      [ "$(requests)" = "$count" ] || fail "the server had $(requests) requests, expected $count"
      if [ "$count" = 1 ]; then
        [ "$(cat "$tmp/requests")" = "POST /api/tallyvane HTTP/1.1" ] || fail "$(cat "$tmp/requests")"
        [ "$(cat "$tmp/requests.param")" = "$expected_param" ] ||
          fail "sent the document as $(cat "$tmp/requests.param")"
        # RFC 8446, 6.1: the client ends its TLS session before it closes the connection.
        [ "$(cat "$tmp/requests.close")" = close_notify ] ||
          fail "the server saw '$(cat "$tmp/requests.close")'"
      fi
      # Lines that end in a bare LF are read at once, not held until a time-out.
      case $answer in bare-lf) [ "$took" -le 5000 ] || fail "took $took ms" ;; esac
    done <<'CASES'
200|-|0|sent_text|-|1
200|closed|0||Tallyvane: cannot write the output: standard output is closed|1
200|full|0||Tallyvane: cannot write the output: No space left on device|1
200|gone|0||Tallyvane: cannot write the output: Broken pipe|1
404|-|1|failed_text|Tallyvane: 404 X|1
429|-|75|failed_text|Tallyvane: 429 X|1
503|-|75|failed_text|Tallyvane: 503 X|1
503-alone|-|75|failed_text|Tallyvane: 503|1
none|-|75|failed_text|Tallyvane: Failed to connect to any resolved endpoint*refused*|0
200|eai-again|75|failed_text|Tallyvane: Error resolving address: *try again*|0
200|untrusted|1|failed_text|Tallyvane: Error in SSL handshake*certificate verify failed*|0
bare-lf|-|0|sent_text|-|1
bare-lf|proxy|0|sent_text|-|1
head:65536|-|0|sent_text|-|1
head:65537|-|1|failed_text|Tallyvane: an answer's head was longer than 65536 bytes|1
CASES
    ;;
  stalled_resolver)
    # The look-up of localhost stalls for 40 s; --send gives up at the 30 s bound of the step and
    # ends then, not when the look-up returns.
    start_server 200
    touch "$tmp/stall"
    send - LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_STALL_WHILE="$tmp/stall" TV_RESOLVER_STALL_SECONDS=40
    expect_outcome 75 "$failed_text" 'Tallyvane: Error resolving address (timed out)'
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
    send - LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_ADDRESSES=127.0.0.1
    expect_outcome 0 "$sent_text" -
    baseline=$took
    send - LD_PRELOAD="$RESOLVER_SHIM" TV_RESOLVER_ADDRESSES=::1,127.0.0.1
    expect_outcome 0 "$sent_text" -
    [ "$took" -le $((baseline + 1000)) ] || fail "success took $took ms, $baseline ms with 127.0.0.1 alone"
    [ "$(requests)" = 2 ] || fail "the server had $(requests) requests"
    echo "silent first address: --send succeeded after $took ms ($baseline ms with 127.0.0.1 alone)"
    exec 3>&-
    ;;
  units)
    # As installed, but run from this build: systemd-analyze checks that ExecStart's program
    # exists. It needs no running systemd, only a runtime folder; a warning counts as a failure.
    mkdir -p "$tmp/units" "$tmp/runtime"
    chmod 700 "$tmp/runtime"
    grep -qx 'ExecStart=/usr/bin/tallyvane --send' "$UNIT_DIR/tallyvane-send.service" ||
      fail "the service does not run /usr/bin/tallyvane --send"
    sed "s|^ExecStart=/usr/bin/tallyvane |ExecStart=$TALLYVANE |" \
      "$UNIT_DIR/tallyvane-send.service" > "$tmp/units/tallyvane-send.service"
    cp "$UNIT_DIR/tallyvane-send.timer" "$tmp/units/"
    XDG_RUNTIME_DIR="$tmp/runtime" systemd-analyze --user verify \
      "$tmp/units/tallyvane-send.service" "$tmp/units/tallyvane-send.timer" > "$tmp/verify" 2>&1 ||
      fail "systemd-analyze refused them: $(cat "$tmp/verify")"
    [ ! -s "$tmp/verify" ] || fail "systemd-analyze said: $(cat "$tmp/verify")"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: send $case_name"
