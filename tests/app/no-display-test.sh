#!/bin/sh
# With no usable display the tool says so once, as GTK programs do, and exits with status 1.
# Usage: no-display-test.sh    with TALLYVANE in the environment.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# A display number with no server behind it.
unused=$(sh "$(dirname "$0")/../support/display/unused-display")

cp "$TALLYVANE" "$tmp/Other"
mkdir -m 700 "$tmp/runtime"

# executable | DISPLAY | WAYLAND_DISPLAY (- for unset) | the name said | the display said
while IFS='|' read -r exe x11 wayland name said; do
  expected="$name: cannot open display: $said"
  set -- env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND XDG_RUNTIME_DIR="$tmp/runtime"
  [ "$x11" = - ] || set -- "$@" DISPLAY="$x11"
  [ "$wayland" = - ] || set -- "$@" WAYLAND_DISPLAY="$wayland"
  status=0
  timeout 30 "$@" "$exe" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  case_name="$(basename "$exe") DISPLAY=$x11 WAYLAND_DISPLAY=$wayland"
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
$TALLYVANE|-|-|Tallyvane|
$TALLYVANE|:$unused|-|Tallyvane|:$unused
$TALLYVANE|-|wayland-absent|Tallyvane|
$TALLYVANE|:$unused|wayland-absent|Tallyvane|:$unused
$tmp/Other|:$unused|-|Other|:$unused
CASES

[ "$failures" -eq 0 ] || exit 1
echo "ok: no display"
