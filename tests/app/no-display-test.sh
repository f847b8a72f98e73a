#!/bin/sh
# With no usable display the tool says so in one line, naming what it tried and that --send and
# --show need no display, and exits with status 1.
# Usage: no-display-test.sh    with TALLYVANE in the environment.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# A display number with no server behind it.
unused=$(sh "$(dirname "$0")/../support/display/unused-display")

cp "$TALLYVANE" "$tmp/Other"
mkdir -m 700 "$tmp/runtime"

# executable | DISPLAY | WAYLAND_DISPLAY (- for unset) | --display's value (- for none) |
# the name said | what was tried, as the line names it
while IFS='|' read -r exe x11 wayland option name tried; do
  expected="$name: cannot open display ($tried); --send and --show need no display"
  set -- env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND XDG_RUNTIME_DIR="$tmp/runtime"
  [ "$x11" = - ] || set -- "$@" DISPLAY="$x11"
  [ "$wayland" = - ] || set -- "$@" WAYLAND_DISPLAY="$wayland"
  set -- "$@" "$exe"
  [ "$option" = - ] || set -- "$@" --display "$option"
  status=0
  timeout 30 "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  case_name="$(basename "$exe") DISPLAY=$x11 WAYLAND_DISPLAY=$wayland --display $option"
  if [ "$status" != 1 ]; then
    echo "FAIL ($case_name): exit status $status, expected 1"
    failures=$((failures + 1))
  fi
  if [ "$(cat "$tmp/err")" != "$expected" ] || [ "$(wc -l <"$tmp/err")" != 1 ] || [ -s "$tmp/out" ]; then
    echo "FAIL ($case_name): expected the one line '$expected' on stderr, got:"
    sed 's/^/  stderr: /' "$tmp/err"
    sed 's/^/  stdout: /' "$tmp/out"
    failures=$((failures + 1))
  fi
done <<CASES
$TALLYVANE|-|-|-|Tallyvane|DISPLAY unset, WAYLAND_DISPLAY unset
$TALLYVANE|:$unused|-|-|Tallyvane|DISPLAY=:$unused, WAYLAND_DISPLAY unset
$TALLYVANE|-|wayland-absent|-|Tallyvane|DISPLAY unset, WAYLAND_DISPLAY=wayland-absent
$TALLYVANE|:$unused|wayland-absent|-|Tallyvane|DISPLAY=:$unused, WAYLAND_DISPLAY=wayland-absent
$TALLYVANE|-|-|:$unused|Tallyvane|--display :$unused
$tmp/Other|:$unused|-|-|Other|DISPLAY=:$unused, WAYLAND_DISPLAY unset
CASES

# A value with a line break in it is still said in one line, the break escaped.
status=0
env -u WAYLAND_DISPLAY -u GDK_BACKEND XDG_RUNTIME_DIR="$tmp/runtime" DISPLAY=":$unused
x" timeout 30 "$TALLYVANE" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
expected="Tallyvane: cannot open display (DISPLAY=:$unused\\x0ax, WAYLAND_DISPLAY unset); --send and --show need no display"
if [ "$status" != 1 ] || [ "$(cat "$tmp/err")" != "$expected" ]; then
  echo "FAIL (a line break in DISPLAY): exit status $status, expected 1 and '$expected', got:"
  sed 's/^/  stderr: /' "$tmp/err"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: no display"
