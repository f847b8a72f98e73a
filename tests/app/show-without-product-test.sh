#!/bin/sh
# --show on a home where no Wine prefix holds the product's key: before the reads it says so on
# stderr and lists every place it looked. A front-end's prefix holding the key, made while the
# first read waits, is found and read at once, and the "Registry:" line after the reads names
# it. Usage: show-without-product-test.sh with TALLYVANE in the environment.
set -eu
tmp=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
home="$tmp/home"
# A prefix without the product's key, where winetricks keeps them; no ~/.wine.
mkdir -p "$home/.local/share/wineprefixes/other"
printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1700000000\n"Version"="win10"\n' \
  >"$home/.local/share/wineprefixes/other/user.reg"

env -u WINEPREFIX -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
  "$TALLYVANE" --show >"$tmp/out" 2>"$tmp/err" </dev/null &
pid=$!
last_place="  $home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/*/pfx"
tries=0
until grep -qxF -- "$last_place" "$tmp/err"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the places looked in were not listed within 20 s; stderr: $(cat "$tmp/err")"
    exit 1
  fi
  sleep 0.1
done

cat >"$tmp/expected" <<TEXT
Tallyvane: no Wine prefix holds Software\\Morrowfen\\Quillobar\\License; looked in:
  $home/.wine
  $home/.local/share/wineprefixes/*
  $home/.local/share/bottles/bottles/*
  $home/.var/app/com.usebottles.bottles/data/bottles/bottles/*
  $home/.config/lutris/games/*.yml
  $home/.local/share/lutris/games/*.yml
  $home/.var/app/net.lutris.Lutris/config/lutris/games/*.yml
  $home/.var/app/net.lutris.Lutris/data/lutris/games/*.yml
  $home/.PlayOnLinux/wineprefix/*
  $home/.cxoffice/*
  $home/Games/Heroic/Prefixes/*
  $home/Games/Heroic/Prefixes/default/*
  $home/.steam/steam/steamapps/compatdata/*/pfx
  $home/.local/share/Steam/steamapps/compatdata/*/pfx
  $home/.steam/debian-installation/steamapps/compatdata/*/pfx
  $home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/*/pfx
TEXT
if ! diff -u "$tmp/expected" "$tmp/err"; then
  echo "FAIL: stderr differs from the expected message (above)"
  exit 1
fi
[ ! -s "$tmp/out" ] || { echo "FAIL: printed before the reads ended: $(cat "$tmp/out")"; exit 1; }

# The product's prefix appears where Bottles keeps them, its user.reg renamed into place as the
# prefix saves it. Each value is then read at once: nothing waits for a deadline.
bottle="$home/.local/share/bottles/bottles/Quillobar"
mkdir -p "$bottle"
{
  printf 'WINE REGISTRY Version 2\n\n[Software\\\\Morrowfen\\\\Quillobar\\\\License] 1797385699\n'
  for name in Account AccountName SubscriptionType Tech TechInfo Term TimeStamp; do
    printf '"%s"="made-%s"\n' "$name" "$name"
  done
} >"$bottle/user.reg.new"
mv "$bottle/user.reg.new" "$bottle/user.reg"
status=0
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -le 200 ] || { echo "FAIL: --show still running 20 s after the prefix was made"; exit 1; }
  sleep 0.1
done
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "FAIL: exit status $status; stderr: $(cat "$tmp/err")"; exit 1; }
if grep -q '"none"' "$tmp/out"; then echo "FAIL: a value was not read: $(cat "$tmp/out")"; exit 1; fi
grep -qx '  "Account": "made-Account",' "$tmp/out" || { echo "FAIL: stdout: $(cat "$tmp/out")"; exit 1; }
expected="Registry: $bottle/user.reg"
[ "$(tail -n 1 "$tmp/err")" = "$expected" ] || {
  echo "FAIL: the last line on stderr is not '$expected': $(cat "$tmp/err")"
  exit 1
}
[ "$(grep -c '^Registry: ' "$tmp/err")" = 1 ] || { echo "FAIL: stderr: $(cat "$tmp/err")"; exit 1; }
echo "ok"
