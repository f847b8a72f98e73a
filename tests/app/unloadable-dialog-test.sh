#!/bin/sh
# A dialog that cannot be loaded (the module missing, not a shared object, without its factory,
# or for another version) ends the process with status 1 and one line that names the package
# to install; --version and --show still work. The executable is copied into a tree of its own,
# with the private folder beside it as installed.
# Usage: unloadable-dialog-test.sh    with TALLYVANE, PORT_BESIDE (the private folder relative
# to the executable's), PORT_FILE, PORT_WITHOUT_FACTORY, PORT_OF_OTHER_VERSION and
# DEMO_USER_REG (a prefix's user.reg holding the seven values) in the environment.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL ($1): $2"; failures=$((failures + 1)); }

# A display number with no server behind it: a port that did load would say it cannot open it.
unused=$(sh "$(dirname "$0")/../support/display/unused-display")

mkdir -p "$tmp/tree/bin" "$tmp/home" "$tmp/prefix"
cp "$TALLYVANE" "$tmp/tree/bin/Tallyvane"
folder="$tmp/tree/bin/$PORT_BESIDE"
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
cp "$DEMO_USER_REG" "$tmp/prefix/user.reg"

run() { # ARGUMENTS...: status, stdout and stderr into $tmp
  status=0
  env -u WAYLAND_DISPLAY -u GDK_BACKEND LC_ALL=C DISPLAY=":$unused" HOME="$tmp/home" \
    WINEPREFIX="$tmp/prefix" timeout 30 "$tmp/tree/bin/Tallyvane" "$@" \
    >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
}

# case | what stands as the module | a word of the reason
while IFS='|' read -r case_name module reason; do
  rm -f "$folder/$PORT_FILE"
  case $module in
    none) ;;
    text) echo 'not a shared object' >"$folder/$PORT_FILE" ;;
    *) cp "$module" "$folder/$PORT_FILE" ;;
  esac
  run
  [ "$status" = 1 ] || fail "$case_name" "exit status $status, expected 1"
  [ ! -s "$tmp/out" ] || fail "$case_name" "printed: $(cat "$tmp/out")"
  line=$(cat "$tmp/err")
  case $line in
    "Tallyvane: the dialog cannot be loaded ("*"$reason"*"); install the package tallyvane-gtk") ;;
    *) fail "$case_name" "stderr was '$line'" ;;
  esac
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$case_name" "not one line on stderr"
  run --version
  [ "$status" = 0 ] && grep -q '^Tallyvane ' "$tmp/out" ||
    fail "$case_name" "--version: status $status, $(cat "$tmp/out" "$tmp/err")"
  run --show
  [ "$status" = 0 ] && grep -q '"Account"' "$tmp/out" ||
    fail "$case_name" "--show: status $status, $(cat "$tmp/err")"
done <<CASES
missing|none|No such file
not a shared object|text|$PORT_FILE
without its factory|$PORT_WITHOUT_FACTORY|undefined symbol: TallyvaneGetPort
for another version|$PORT_OF_OTHER_VERSION|built for another version
CASES

# The same tree with the build's own module loads it: the cases above failed for their reason.
cp "$(dirname "$TALLYVANE")/$PORT_BESIDE/$PORT_FILE" "$folder/$PORT_FILE"
run
case "$status:$(cat "$tmp/err")" in
  "1:Tallyvane: cannot open display (DISPLAY=:$unused, "*) ;;
  *) fail "the build's module" "status $status, stderr '$(cat "$tmp/err")'" ;;
esac

# A module beside the executable is loaded only where no one but root or the user can change it
# or the folders above it; else the one in the folder compiled into the executable (the build's
# own, which does load) is. The stand-in for another version beside it shows which was loaded.
# case | how the tree is changed (evaluated) | the module loaded: beside or compiled-in
while IFS='|' read -r case_name change loaded; do
  chmod 0755 "$tmp/tree"
  rm -rf "$tmp/tree/lib" "$tmp/elsewhere"
  mkdir -p "$folder"
  cp "$PORT_OF_OTHER_VERSION" "$folder/$PORT_FILE"
  chmod 0644 "$folder/$PORT_FILE"
  if [ "$(id -u)" != 0 ] && [ "${change#chown}" != "$change" ]; then
    echo "skipped ($case_name): only root can give a folder to another user"
    continue
  fi
  eval "$change"
  run
  case $loaded:$status:$(cat "$tmp/err") in
    "beside:1:Tallyvane: the dialog cannot be loaded ("*"built for another version"*) ;;
    "compiled-in:1:Tallyvane: cannot open display (DISPLAY=:$unused, "*) ;;
    *) fail "$case_name" "expected the $loaded module; status $status, stderr '$(cat "$tmp/err")'" ;;
  esac
done <<'CASES'
as copied|:|beside
the folder writable by its group|chmod g+w "$folder"|compiled-in
the folder writable by all, sticky|chmod 1777 "$folder"|compiled-in
the module writable by all|chmod o+w "$folder/$PORT_FILE"|compiled-in
a folder above writable by its group|chmod g+w "$tmp/tree"|compiled-in
a folder above writable by all, sticky|chmod 1777 "$tmp/tree"|beside
the folder another user's|chown 65534 "$folder"|compiled-in
the module another user's|chown 65534 "$folder/$PORT_FILE"|compiled-in
the folder a link to one writable by all|mv "$tmp/tree/lib" "$tmp/elsewhere" && chmod o+w "$tmp/elsewhere" && ln -s "$tmp/elsewhere" "$tmp/tree/lib"|compiled-in
the folder a link to one of the user's|mv "$tmp/tree/lib" "$tmp/elsewhere" && ln -s "$tmp/elsewhere" "$tmp/tree/lib"|beside
CASES

[ "$failures" -eq 0 ] || exit 1
echo "ok: a dialog that cannot be loaded"
