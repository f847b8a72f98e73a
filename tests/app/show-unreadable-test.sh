#!/bin/sh
# --show where the registry file is there but cannot be read: it still exits 0 with seven
# "none" after the reads' deadlines, and says why on stderr, once, in the system's words. The
# cases run side by side (each waits out seven 5-second deadlines), as a normal user: root
# reads anything, so as root the tool runs as nobody. Usage: show-unreadable-test.sh with
# TALLYVANE in the environment.
set -eu
tmp=$(mktemp -d)
chmod 755 "$tmp"
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; done; chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL ($1): $2"; failures=$((failures + 1)); }

as_user=
if [ "$(id -u)" = 0 ]; then
  if ! command -v setpriv >/dev/null; then
    echo "SKIP: running as root and setpriv is missing, so permissions cannot be tested"
    exit 77
  fi
  as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --"
fi

registry() { printf 'WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1700000000\n"Version"="win10"\n'; }
nobody_home="$tmp/nobody-home"
mkdir -m 755 "$nobody_home"

# Each case: a folder $tmp/NAME laid out by `setup_NAME`, the WINEPREFIX it names ("-" for
# none: the search over HOME=$tmp/NAME/home), and the lines stderr must hold.
setup_denied() {
  mkdir -m 755 "$1"
  registry >"$1/user.reg"
  chmod 000 "$1/user.reg"
}
setup_folder() { mkdir -p -m 755 "$1/user.reg"; }
setup_not_registry() {
  mkdir -m 755 "$1"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n' >"$1/user.reg"
}
setup_closed() {
  mkdir -m 755 "$1"
  registry >"$1/user.reg"
  chmod 000 "$1"
}
setup_search() {
  mkdir -p -m 755 "$1/home/.wine" "$1/home/.local/share/wineprefixes/text"
  registry >"$1/home/.wine/user.reg"
  chmod 000 "$1/home/.wine/user.reg"
  echo 'just text' >"$1/home/.local/share/wineprefixes/text/user.reg"
  chmod -R go+rX "$1/home/.local"
}

expected_denied() { echo "Registry: $1/user.reg (cannot be read: Permission denied)"; }
expected_folder() { echo "Registry: $1/user.reg (cannot be read: Is a directory)"; }
expected_not_registry() {
  echo "Registry: $1/user.reg (cannot be read: not a Wine registry file (no \"WINE REGISTRY Version 2\" line))"
}
expected_closed() { echo "Registry: $1/user.reg (cannot be read: Permission denied)"; }
expected_search() {
  echo "Tallyvane: no Wine prefix that could be read holds Software\\Morrowfen\\Quillobar\\License; looked in:"
  echo "  could not read $1/home/.local/share/wineprefixes/text/user.reg: not a Wine registry file (no \"WINE REGISTRY Version 2\" line)"
  echo "Registry: $1/home/.wine/user.reg (cannot be read: Permission denied)"
}

cases="denied folder not_registry closed search"
for name in $cases; do
  dir="$tmp/$name"
  "setup_$name" "$dir"
  if [ "$name" = search ]; then
    set -- -u WINEPREFIX HOME="$dir/home"
  else
    set -- WINEPREFIX="$dir" HOME="$nobody_home"
  fi
  (
    status=0
    # shellcheck disable=SC2086 # as_user is words
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" LC_ALL=C $as_user "$TALLYVANE" --show \
      >"$tmp/$name.out" 2>"$tmp/$name.err" </dev/null || status=$?
    echo "$status" >"$tmp/$name.status"
  ) &
  pids="$pids $!"
done
for p in $pids; do wait "$p" || true; done
pids=

for name in $cases; do
  dir="$tmp/$name"
  status=$(cat "$tmp/$name.status")
  [ "$status" = 0 ] || fail "$name" "exit status $status; stderr: $(cat "$tmp/$name.err")"
  nones=$(grep -c '": "none",\?$' "$tmp/$name.out" || true)
  [ "$nones" = 7 ] || fail "$name" "$nones values \"none\", expected 7: $(cat "$tmp/$name.out")"
  "expected_$name" "$dir" >"$tmp/$name.expected"
  while IFS= read -r line; do
    count=$(grep -cxF -- "$line" "$tmp/$name.err" || true)
    [ "$count" = 1 ] || fail "$name" "said $count times, expected once: $line
stderr: $(cat "$tmp/$name.err")"
  done <"$tmp/$name.expected"
  # Said once: no other line names the file as unreadable.
  said=$(grep -c 'cannot be read\|could not read' "$tmp/$name.err" || true)
  wanted=$(grep -c 'cannot be read\|could not read' "$tmp/$name.expected" || true)
  [ "$said" = "$wanted" ] || fail "$name" "$said reason lines, expected $wanted: $(cat "$tmp/$name.err")"
done

[ "$failures" = 0 ] || exit 1
echo "ok"
