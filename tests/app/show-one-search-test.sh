#!/bin/sh
# --show over a home holding six prefixes of Wine and its front-ends looks for the product's
# prefix once: the seven reads use that choice. Every search lists each place that exists, so
# the listings of one place count the searches (strace). Usage: show-one-search-test.sh with
# TALLYVANE and DEMO_USER_REG in the environment.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! strace -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace cannot trace a process here"
  exit 77
fi
home="$tmp/home"
for other in .wine .local/share/wineprefixes/office .cxoffice/games \
  .local/share/Steam/steamapps/compatdata/4711/pfx Games/paint; do
  mkdir -p "$home/$other"
  printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1700000000\n"Version"="win10"\n' \
    >"$home/$other/user.reg"
done
mkdir -p "$home/.config/lutris/games"
printf 'game:\n  prefix: %s/Games/paint\n' "$home" >"$home/.config/lutris/games/paint-1.yml"
mkdir -p "$home/.local/share/bottles/bottles/Quillobar"
cp "$DEMO_USER_REG" "$home/.local/share/bottles/bottles/Quillobar/user.reg"

status=0
# LeakSanitizer cannot work under a tracer: in its build the traced run looks for no leaks.
env -u WINEPREFIX -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  timeout 60 strace -f -s 4096 -e trace=open,openat -o "$tmp/trace" "$TALLYVANE" --show \
  >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
[ "$status" = 0 ] || { echo "FAIL: exit status $status; stderr: $(cat "$tmp/err")"; exit 1; }
[ "$(cat "$tmp/err")" = "Registry: $home/.local/share/bottles/bottles/Quillobar/user.reg" ] ||
  { echo "FAIL: stderr: $(cat "$tmp/err")"; exit 1; }
grep -qx '  "Account": "DEMO-0001",' "$tmp/out" || { echo "FAIL: stdout: $(cat "$tmp/out")"; exit 1; }
searches=$(grep -c "\"$home/.local/share/wineprefixes\", O_RDONLY|.*O_DIRECTORY" "$tmp/trace" || true)
[ "$searches" = 1 ] || { echo "FAIL: $searches searches, expected 1"; exit 1; }
echo "ok"
