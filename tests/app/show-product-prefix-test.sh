#!/bin/sh
# The product's choice of registry is installed when the program starts: with WINEPREFIX unset
# and the product's key only in a front-end's prefix, --show reads the seven values from that
# prefix at once (Wine's own rule would read the missing ~/.wine and wait out seven deadlines).
# Usage: show-product-prefix-test.sh with TALLYVANE and DEMO_USER_REG in the environment.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
home="$tmp/home"
mkdir -p "$home/.local/share/bottles/bottles/Quillobar"
cp "$DEMO_USER_REG" "$home/.local/share/bottles/bottles/Quillobar/user.reg"

status=0
env -u WINEPREFIX -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
  timeout 20 "$TALLYVANE" --show >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
[ "$status" = 0 ] || { echo "FAIL: exit status $status; stderr: $(cat "$tmp/err")"; exit 1; }
expected="Registry: $home/.local/share/bottles/bottles/Quillobar/user.reg"
[ "$(cat "$tmp/err")" = "$expected" ] || { echo "FAIL: stderr: $(cat "$tmp/err")"; exit 1; }
grep -qx '  "Account": "DEMO-0001",' "$tmp/out" || { echo "FAIL: stdout: $(cat "$tmp/out")"; exit 1; }
if grep -q '"none"' "$tmp/out"; then echo "FAIL: a value was not read: $(cat "$tmp/out")"; exit 1; fi
echo "ok"
