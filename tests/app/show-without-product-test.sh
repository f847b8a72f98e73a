#!/bin/sh
# --show on a home where no Wine prefix holds the product's key: before the reads (which then
# run into their deadlines) it says so on stderr and lists every place it looked, and names
# the registry file it falls back to as missing. Usage: show-without-product-test.sh with
# TALLYVANE in the environment.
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
# The whole message comes before the first read; the reads take over half a minute.
tries=0
until grep -q '^Registry: ' "$tmp/err"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: no 'Registry:' line within 20 s; stderr: $(cat "$tmp/err")"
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
Registry: $home/.wine/user.reg (no such file)
TEXT
if ! diff -u "$tmp/expected" "$tmp/err"; then
  echo "FAIL: stderr differs from the expected message (above)"
  exit 1
fi
[ ! -s "$tmp/out" ] || { echo "FAIL: printed before the reads ended: $(cat "$tmp/out")"; exit 1; }
echo "ok"
