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
[ "$status" = 1 ] && [ "$(cat "$tmp/err")" = "Tallyvane: cannot open display: :$unused" ] ||
  fail "the build's module" "status $status, stderr '$(cat "$tmp/err")'"

[ "$failures" -eq 0 ] || exit 1
echo "ok: a dialog that cannot be loaded"
