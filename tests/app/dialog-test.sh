#!/bin/sh
# Drives the real executable on the private display (DISPLAY) with real X input (XTEST).
# Usage: dialog-test.sh CASE    with TALLYVANE, RECORDING_SERVER, MAKE_PKI, X_CLOSE_REQUEST,
# X_POINTER_CURSOR and ACCESSIBILITY_PROBE in the environment. Cases that send run a local HTTPS
# server on 127.0.0.1:8443, the build's API address, and count the requests it receives. The wm_
# cases add a desktop window manager (metacity) to the display, the kwin_ cases KDE's (KWin);
# the wayland case runs the tool on weston nested in it.
set -eu
case_name=${1:?usage: dialog-test.sh CASE}
tmp=$(mktemp -d)
server=""
app=""
wm=""
bus=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  [ -n "$bus" ] && kill "$bus" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
skip() { echo "SKIP ($case_name): $*"; exit 77; }

# All seven license values present, so that a run reads them at once; with "slow", TimeStamp
# is missing, so that a run first spends its read deadline (about 5 s) on it; "demo" is the
# demo prefix's (DEMO_USER_REG).
write_registry() { # [slow|demo]
  mkdir -p "$tmp/prefix"
  if [ "${1:-}" = demo ]; then cp "$DEMO_USER_REG" "$tmp/prefix/user.reg"; return 0; fi
  cat > "$tmp/prefix/user.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\Morrowfen\\Quillobar\\License] 1700000000
#time=1da0000000000000
"Account"="A-1001"
"AccountName"="dialog test"
"SubscriptionType"="standard"
"Tech"="t"
"TechInfo"="ti"
"Term"="2027-03-31"
"TimeStamp"="1700000000"
REG
  if [ "${1:-}" = slow ]; then sed -i '/^"TimeStamp"=/d' "$tmp/prefix/user.reg"; fi
}

start_server() { # STATUS [GATE]: with GATE, answers wait until that file exists
  "$MAKE_PKI" "$tmp/pki" >/dev/null
  : > "$tmp/requests"
  "$RECORDING_SERVER" 8443 "$tmp/pki/localhost.pem" "$tmp/pki/localhost.key" "$tmp/requests" "$@" \
    > "$tmp/server.out" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    grep -q ready "$tmp/server.out" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the test server did not start: $(cat "$tmp/server.out")"
}

requests() { wc -l < "$tmp/requests" | tr -d ' '; }

wait_requests() { # COUNT: until the server has received COUNT requests
  for _ in $(seq 300); do
    [ "$(requests)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "expected $1 request(s), got $(requests)"
}

# A private session bus, as a desktop session has; the accessibility bus starts on it on demand.
start_session_bus() {
  command -v dbus-daemon >/dev/null || skip "no dbus-daemon to start a session bus"
  dbus-daemon --session --nofork --nopidfile --print-address=1 > "$tmp/bus" 2> "$tmp/bus.log" &
  bus=$!
  for _ in $(seq 100); do
    address=$(head -n 1 "$tmp/bus" 2>/dev/null) || true
    [ -n "$address" ] && { DBUS_SESSION_BUS_ADDRESS=$address; export DBUS_SESSION_BUS_ADDRESS; return 0; }
    kill -0 "$bus" 2>/dev/null || break
    sleep 0.05
  done
  skip "the session bus did not start: $(cat "$tmp/bus.log")"
}

start_app() { # EXECUTABLE [slow|demo]
  write_registry "${2:-}"
  # Straight to the local server, whatever proxy the environment names.
  # shellcheck disable=SC2086 # APP_ENV: further NAME=VALUE words for the tool's environment
  env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u all_proxy -u ALL_PROXY \
    WINEPREFIX="$tmp/prefix" SSL_CERT_FILE="$tmp/pki/ca.pem" ${APP_ENV:-} "$1" > "$tmp/app.out" 2>&1 &
  app=$!
  window=$(wait_window '^端末検査$') || fail "the dialog did not appear"
}

wait_window() { # NAME-REGEX: prints the id of a visible window so named
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

wait_gone() { # WINDOW-ID
  for _ in $(seq 100); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  return 1
}

wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || { wait "$app" || true; app=""; return 0; }
    sleep 0.1
  done
  fail "the process did not end"
}

press() { # WINDOW-ID KEY...
  w=$1
  shift
  xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
  xdotool key --delay 50 "$@"
}

geometry() { # WINDOW-ID -> "x y width height"
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print x, y, w, h}'
}

# A window manager of a desktop (metacity: frames, focus rules, its own Alt+F4) on the display.
start_wm() {
  metacity --replace --sm-disable > "$tmp/wm.out" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "the window manager did not start: $(cat "$tmp/wm.out")"
}

# KWin (Debian's kwin-x11) on the display, with settings of the test's own: its default
# decoration, Breeze, named so that no one's configuration changes the frame; no compositing
# (llvmpipe would only cost time) and no session bus. Exits with 77 (skipped) where it cannot
# start here.
start_kwin() {
  command -v kwin_x11 >/dev/null || skip "kwin_x11 is not installed (Debian's kwin-x11)"
  mkdir -p "$tmp/kde/config"
  mkdir -m 700 "$tmp/kde/runtime"
  printf '[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n' > "$tmp/kde/config/kwinrc"
  XDG_CONFIG_HOME="$tmp/kde/config" XDG_CACHE_HOME="$tmp/kde/cache" XDG_DATA_HOME="$tmp/kde/data" \
    XDG_RUNTIME_DIR="$tmp/kde/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/kde/no-bus" \
    KWIN_COMPOSE=N kwin_x11 --replace > "$tmp/wm.out" 2>&1 &
  wm=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  skip "KWin did not start here: $(cat "$tmp/wm.out")"
}

frame_extents() { # WINDOW-ID -> "left right top bottom", once the window manager has framed it
  for _ in $(seq 50); do
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    [ -n "$extents" ] && { echo "$extents"; return 0; }
    sleep 0.1
  done
  return 1
}

# Weston, nested in the private X display through its X11 backend, with a socket of its own;
# exits with 77 (skipped) when it cannot start here.
start_weston() {
  command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
  mkdir -m 700 "$tmp/runtime"
  printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n' > "$tmp/weston.ini"
  XDG_RUNTIME_DIR="$tmp/runtime" weston --backend=x11-backend.so --use-pixman --socket=tallyvane-test \
    --width=1024 --height=768 --config="$tmp/weston.ini" --log="$tmp/weston.log" > "$tmp/weston.out" 2>&1 &
  wm=$!
  for _ in $(seq 150); do
    [ -S "$tmp/runtime/tallyvane-test" ] && output=$(xdotool search --class '^Weston Compositor$' | head -n 1) &&
      [ -n "$output" ] && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  # Keys go to the compositor's window on the X display, and from there to the client it has
  # focused. The X focus is settled before any client starts: moving it later makes weston
  # drop the client's keyboard focus, and it may not give it back.
  if [ -n "${output:-}" ]; then
    xdotool windowfocus --sync "$output" 2>/dev/null || xdotool windowfocus "$output"
    for _ in $(seq 50); do
      [ "$(xdotool getwindowfocus)" = "$output" ] && return 0
      sleep 0.1
    done
  fi
  echo "SKIP: weston did not start here:"
  cat "$tmp/weston.out" "$tmp/weston.log" 2>/dev/null || true
  exit 77
}

wayland_keyboard() { # [AFTER-LINE]: waits until the tool's last keyboard event (after line
  # AFTER-LINE when given) is an enter: a surface of the tool has the keyboard
  for _ in $(seq 200); do
    case $(tail -n +"$((${1:-0} + 1))" "$tmp/app.out" | grep -E 'wl_keyboard@[0-9]+\.(enter|leave)\(' | tail -n 1) in
      *.enter\(*) return 0 ;;
    esac
    sleep 0.1
  done
  return 1
}

wayland_log() { # REGEX [AFTER-LINE]: waits for a matching line in the tool's protocol log, after
  # line AFTER-LINE when given, and prints it
  for _ in $(seq 200); do
    line=$(tail -n +"$((${2:-0} + 1))" "$tmp/app.out" | grep -E -e "$1" | tail -n 1) &&
      [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

close_box() { # TITLE
  box=$(wait_window "^$1\$") || fail "no message box titled $1"
  press "$box" Return
  wait_gone "$box" || fail "the box did not close on Enter"
}

case $case_name in
  window)
    start_server 200
    start_app "$TALLYVANE"
    [ "$(xdotool getwindowname "$window")" = "端末検査" ] || fail "caption"
    set -- $(geometry "$window")
    screen_w=$(xwininfo -root | awk '/^ *Width:/{print $NF}')
    screen_h=$(xwininfo -root | awk '/^ *Height:/{print $NF}')
    dx=$(( $1 - (screen_w - $3) / 2 )); dy=$(( $2 - (screen_h - $4) / 2 ))
    [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || fail "not centred: $* on ${screen_w}x$screen_h"
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    echo "$hints" | grep -q "minimum size: $3 by $4" && echo "$hints" | grep -q "maximum size: $3 by $4" \
      || fail "resizable: $hints"
    # Motif hints: functions move and close (no resizing), decorations border and title only.
    xprop -id "$window" _MOTIF_WM_HINTS | grep -q '= 0x3, 0x24, 0xa,' || fail "frame: $(xprop -id "$window" _MOTIF_WM_HINTS)"
    xprop -id "$window" WM_CLASS | grep -q '"Tallyvane", "Tallyvane"' || fail "WM_CLASS"
    xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no icon for the task bar"
    xprop -id "$window" _NET_WM_STATE | grep -q SKIP_TASKBAR && fail "kept off the task bar"
    [ "$(requests)" = 0 ] || fail "sent without Run"
    ;;
  run_twice)
    start_server 200
    start_app "$TALLYVANE"
    press "$window" Return
    close_box Tallyvane
    [ "$(requests)" = 1 ] || fail "expected one request, got $(requests)"
    kill -0 "$app" || fail "the dialog closed after Run"
    press "$window" KP_Enter
    close_box Tallyvane
    [ "$(requests)" = 2 ] || fail "expected two requests, got $(requests)"
    grep -c '^POST /api/tallyvane HTTP/1.1$' "$tmp/requests" | grep -qx 2 || fail "$(cat "$tmp/requests")"
    xwininfo -id "$window" | grep -q IsViewable || fail "the dialog is gone"
    ;;
  focus_and_tab)
    # Space presses the focused button: Run first, then Exit after one Tab.
    start_server 200
    start_app "$TALLYVANE"
    press "$window" space
    close_box Tallyvane
    [ "$(requests)" = 1 ] || fail "Run did not have the focus"
    press "$window" Tab space
    wait_exit
    [ "$(requests)" = 1 ] || fail "Exit sent a request"
    ;;
  arrow_keys)
    # Right moves the focus from Run to Exit, the two buttons' group; Enter then ends the dialog.
    start_server 200
    start_app "$TALLYVANE"
    press "$window" Right Return
    wait_exit
    [ "$(requests)" = 0 ] || fail "Right and Enter sent a request"
    ;;
  escape)
    start_server 200
    start_app "$TALLYVANE"
    press "$window" Escape
    wait_exit
    [ "$(requests)" = 0 ] || fail "Esc sent a request"
    ;;
  close_request)
    start_server 200
    start_app "$TALLYVANE"
    "$X_CLOSE_REQUEST" "$window"
    wait_exit
    [ "$(requests)" = 0 ] || fail "the close request sent a request"
    ;;
  wait_cursor)
    # The answer is held back, so that the run stays in its send while the pointer is looked
    # at. Run once from the keyboard with the pointer elsewhere, so that it comes onto the
    # frozen dialog only afterwards, and once clicked with the pointer.
    start_server 200 "$tmp/gate"
    start_app "$TALLYVANE"
    set -- $(geometry "$window")
    runs=0
    for how in key click; do
      [ "$("$X_POINTER_CURSOR" "$window")" = default ] || fail "$how: busy before Run"
      if [ "$how" = key ]; then
        xdotool mousemove 0 0
        press "$window" Return
      else # Run sits at 73 %, 93 % of the client area (x 209-259 of 320, y 179-193 of 200)
        xdotool mousemove --window "$window" $(($3 * 73 / 100)) $(($4 * 93 / 100)) click 1
      fi
      runs=$((runs + 1))
      wait_requests $runs
      [ "$("$X_POINTER_CURSOR" "$window")" = wait ] || fail "$how: no wait pointer while the run sends"
      touch "$tmp/gate"
      box=$(wait_window '^Tallyvane$') || fail "$how: no message box"
      rm "$tmp/gate"
      [ "$("$X_POINTER_CURSOR" "$window")" = default ] || fail "$how: still busy with the box shown"
      press "$box" Return
      wait_gone "$box" || fail "$how: the box did not close on Enter"
    done
    [ "$("$X_POINTER_CURSOR" "$window")" = default ] || fail "busy after the runs"
    [ "$(requests)" = 2 ] || fail "expected two requests, got $(requests)"
    ;;
  accessible)
    # As a screen reader meets the dialog: over the accessibility bus of a session of its own.
    start_session_bus
    unset NO_AT_BRIDGE GTK_A11Y
    start_server 200 "$tmp/gate"
    start_app "$TALLYVANE"
    # Debian's own Python, for which python3-gi is installed.
    status=0
    /usr/bin/python3 "$ACCESSIBILITY_PROBE" "$app" "$tmp/requests" "$tmp/gate" || status=$?
    [ "$status" = 77 ] && exit 77
    [ "$status" = 0 ] || fail "the accessibility probe failed"
    wait_exit
    [ "$(requests)" = 1 ] || fail "expected one request, got $(requests)"
    ;;
  renamed_copy | lower_case_link)
    # The box is captioned with the name of the program's own file: a copy's name, but through
    # a link, as the package installs the lower-case command, the program's.
    start_server 200
    if [ "$case_name" = renamed_copy ]; then
      cp "$TALLYVANE" "$tmp/Other"
      start_app "$tmp/Other"
      caption=Other
    else
      ln -s "$TALLYVANE" "$tmp/tallyvane"
      start_app "$tmp/tallyvane"
      caption=Tallyvane
    fi
    press "$window" Return
    close_box "$caption"
    [ "$(requests)" = 1 ] || fail "expected one request"
    ;;
  gtk_options)
    # GTK's own options reach GTK when the dialog opens: the display it is told, with none in
    # the environment, and the names the window manager is given.
    write_registry
    env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$tmp/prefix" \
      "$TALLYVANE" --display "$DISPLAY" --class TvClass --name tvname > "$tmp/app.out" 2>&1 &
    app=$!
    window=$(wait_window '^端末検査$') || fail "the dialog did not appear: $(cat "$tmp/app.out")"
    class=$(xprop -id "$window" WM_CLASS)
    [ "$class" = 'WM_CLASS(STRING) = "tvname", "TvClass"' ] || fail "$class"
    press "$window" Escape
    wait_exit
    ;;
  alt_f4 | wm_alt_f4)
    # Alone the dialog takes Alt+F4 itself; a desktop's window manager keeps Alt+F4 for
    # itself and sends a close request instead.
    start_server 200
    [ "$case_name" = alt_f4 ] || start_wm
    start_app "$TALLYVANE"
    press "$window" alt+F4
    wait_exit
    [ "$(requests)" = 0 ] || fail "Alt+F4 sent a request"
    ;;
  wm_centred | wm_centred_scaled | kwin_centred | kwin_centred_scaled)
    # The whole frame, caption included, is centred on the work area. metacity tells the frame
    # before the window is mapped, and there the centre is exact (up to the half pixel of an odd
    # difference); KWin tells it only once the window is mapped. At GDK_SCALE=2 the frame's
    # widths are device pixels and the window's size is in scaled units. Elsewhere within 2 px.
    case $case_name in
      kwin_*) start_kwin ;;
      *) start_wm ;;
    esac
    case $case_name in
      *_scaled) GDK_SCALE=2; export GDK_SCALE; most=4 ;;
      kwin_*) most=4 ;;
      *) most=1 ;;
    esac
    start_app "$TALLYVANE"
    extents=$(frame_extents "$window") || fail "the window manager set no frame extents"
    set -- $(geometry "$window") $extents
    [ "$7" -gt 0 ] || skip "the window manager drew no caption (for KWin: Debian's kwin-style-breeze)"
    frame_x=$(($1 - $5)); frame_y=$(($2 - $7))
    frame_w=$(($3 + $5 + $6)); frame_h=$(($4 + $7 + $8))
    # KWin publishes no work area without panels: the whole screen is the work area then.
    area=$(xprop -root _NET_WORKAREA | sed -n 's/.* = //p' | tr -d ,)
    [ -n "$area" ] || area="0 0 $(xwininfo -root | awk '/^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w, h}')"
    set -- $area
    dx=$((2 * frame_x + frame_w - 2 * $1 - $3)); dy=$((2 * frame_y + frame_h - 2 * $2 - $4))
    echo "frame ${frame_w}x$frame_h at $frame_x,$frame_y on work area $3x$4 at $1,$2 (twice the offset: $dx, $dy)"
    [ "${dx#-}" -le $most ] && [ "${dy#-}" -le $most ] || fail "the frame is not centred"
    ;;
  wm_box_in_front)
    # A click on the caption during a run gives the dialog the focus with a later time than
    # the Enter that started the run; the box that ends the run must take the focus all the same.
    start_server 200
    start_wm
    start_app "$TALLYVANE" slow
    extents=$(frame_extents "$window") || fail "the window manager set no frame extents"
    set -- $(geometry "$window") $extents
    press "$window" Return
    sleep 1
    xdotool mousemove --sync $(($1 + $3 / 4)) $(($2 - $7 / 2)) click 1
    box=$(wait_window '^Tallyvane$') || fail "no message box"
    for _ in $(seq 50); do
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ] && break
      sleep 0.1
    done
    [ "$(xdotool getwindowfocus)" = "$box" ] || fail "the box does not have the focus"
    xdotool key --delay 50 Return
    wait_gone "$box" || fail "the box did not close on Enter"
    [ "$(requests)" = 1 ] || fail "expected one request, got $(requests)"
    ;;
  wayland)
    # The tool as a Wayland client: no X display, its protocol traced to its output.
    start_server 200
    start_weston
    write_registry
    env -u DISPLAY -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u all_proxy -u ALL_PROXY \
      XDG_RUNTIME_DIR="$tmp/runtime" WAYLAND_DISPLAY=tallyvane-test GDK_BACKEND=wayland WAYLAND_DEBUG=1 \
      WINEPREFIX="$tmp/prefix" SSL_CERT_FILE="$tmp/pki/ca.pem" "$TALLYVANE" > "$tmp/app.out" 2>&1 &
    app=$!
    dialog=$(wayland_log '-> xdg_toplevel@[0-9]+\.set_title\("端末検査"\)') || fail "the dialog did not open"
    wayland_log 'xdg_toplevel@[0-9]+\.configure\(' > /dev/null || fail "the dialog was never configured"
    echo "opened: $dialog"
    wayland_keyboard || fail "the dialog never got the keyboard"
    xdotool key --delay 50 Return
    box=$(wayland_log '-> xdg_toplevel@[0-9]+\.set_title\("Tallyvane"\)') || fail "no message box"
    echo "box: $box"
    [ "$(requests)" = 1 ] || fail "expected one request, got $(requests)"
    box_id=$(echo "$box" | sed -n 's/.*xdg_toplevel@\([0-9]*\)\.set_title.*/\1/p')
    box_at=$(grep -n "xdg_toplevel@$box_id\.set_title" "$tmp/app.out" | cut -d: -f1)
    wayland_keyboard "$box_at" || fail "the box never got the keyboard"
    xdotool key --delay 50 Return
    wayland_log "-> xdg_toplevel@$box_id\.destroy\(" > /dev/null || fail "the box did not close on Enter"
    # The compositor gives the keyboard back to the dialog a moment after the box is gone.
    gone_at=$(grep -n "xdg_toplevel@$box_id\.destroy" "$tmp/app.out" | cut -d: -f1)
    wayland_keyboard "$gone_at" || fail "the dialog did not get the keyboard back"
    xdotool key --delay 50 Escape
    wait_exit
    [ "$(requests)" = 1 ] || fail "expected one request in all, got $(requests)"
    ;;
  stalled_resolver)
    # The look-up of localhost stalls for 40 s: the Run ends in the error box at the 30 s bound;
    # a Run once the resolver answers again succeeds; Exit then ends the process within 1 s, while
    # the first look-up is still stalled.
    start_server 200
    touch "$tmp/stall"
    APP_ENV="LD_PRELOAD=$RESOLVER_SHIM TV_RESOLVER_STALL_WHILE=$tmp/stall TV_RESOLVER_STALL_SECONDS=40"
    APP_ENV="$APP_ENV ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    start_app "$TALLYVANE"
    press "$window" Return
    for _ in $(seq 40); do
      box=$(wait_window '^Tallyvane$') && break
    done
    [ -n "${box:-}" ] || fail "no box after the stalled Run"
    press "$box" Return
    wait_gone "$box" || fail "the box did not close on Enter"
    [ "$(requests)" = 0 ] || fail "sent without an address"
    rm "$tmp/stall"
    press "$window" Return
    close_box Tallyvane
    [ "$(requests)" = 1 ] || fail "the Run after the stalled one sent $(requests) requests"
    # The process ends within 1 s of the key (half a second more for a loaded machine); the
    # stalled look-up has about 8 s left.
    press "$window" Escape
    start=$(date +%s%N)
    while kill -0 "$app" 2>/dev/null; do
      took=$((($(date +%s%N) - start) / 1000000))
      [ "$took" -le 1500 ] || fail "the process outlived the dialog by $took ms"
      sleep 0.02
    done
    echo "the process ended $((($(date +%s%N) - start) / 1000000)) ms after Exit"
    wait "$app" || true
    app=""
    ;;
  show)
    # --show prints the document that a Run sends, from the same registry, and sends nothing.
    start_server 200
    start_app "$TALLYVANE" demo
    press "$window" Return
    close_box Tallyvane
    [ "$(requests)" = 1 ] || fail "expected one request, got $(requests)"
    press "$window" Escape
    wait_exit
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u https_proxy -u HTTPS_PROXY WINEPREFIX="$tmp/prefix" \
      SSL_CERT_FILE="$tmp/pki/ca.pem" "$TALLYVANE" --show > "$tmp/show.json" 2> "$tmp/show.err" \
      || status=$?
    [ "$status" = 0 ] || fail "--show ended with status $status: $(cat "$tmp/show.err")"
    [ "$(requests)" = 1 ] || fail "--show sent a request"
    [ "$(cat "$tmp/show.err")" = "Registry: $tmp/prefix/user.reg" ] ||
      fail "--show said on stderr: $(cat "$tmp/show.err")"
    # The same members in the same order; sent compact and percent-encoded, shown indented by
    # two spaces in UTF-8 (not as \u escapes), each as JSON writes it.
    python3 - "$tmp/requests.param" "$tmp/show.json" <<'PY' || fail "--show differs from the run"
import json, sys, urllib.parse
sent = urllib.parse.unquote_to_bytes(open(sys.argv[1], encoding="ascii").readline().strip())
shown = open(sys.argv[2], "rb").read()
members = json.loads(sent, object_pairs_hook=list)
if json.loads(shown, object_pairs_hook=list) != members or len(members) != 7:
    sys.exit(f"sent {sent!r}, shown {shown!r}")
document = dict(members)
if sent != json.dumps(document, separators=(",", ":"), ensure_ascii=False).encode():
    sys.exit(f"the run sent {sent!r}")
if shown != (json.dumps(document, indent=2, ensure_ascii=False) + "\n").encode():
    sys.exit(f"--show printed {shown!r}")
PY
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "ok: $case_name"
