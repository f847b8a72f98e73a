#!/bin/sh
# The command line without a display: help, version, usage errors, and GTK's own options,
# which the tool leaves for GTK (a value that looks like an option is still the option's) and
# which go with no option of the tool's. Usage: command-line-test.sh    with TALLYVANE and
# VERSION in the environment.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL ($1): $2"; failures=$((failures + 1)); }

# A display number with no server behind it: an option that opened the display would fail.
unused=$(sh "$(dirname "$0")/../support/display/unused-display")
mkdir -m 700 "$tmp/runtime"

run() { # ARGUMENTS...: status, stdout and stderr into $tmp
  status=0
  # GTK's messages in English, as the cases spell them.
  env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND LC_ALL=C XDG_RUNTIME_DIR="$tmp/runtime" \
    timeout 30 "$TALLYVANE" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
}

usage_hint="Try 'Tallyvane --help' for more information."

# arguments | exit status | stdout: help, version or empty | stderr's first line (- for none)
while IFS='|' read -r arguments expected out err; do
  # shellcheck disable=SC2086 # the arguments are words
  run $arguments
  case_name="Tallyvane $arguments"
  [ "$status" = "$expected" ] || fail "$case_name" "exit status $status, expected $expected"
  case $out in
    help)
      for word in 'Usage: Tallyvane' --show --send --help --version --display WINEPREFIX \
                  https_proxy no_proxy SSL_CERT_FILE 'Exit status' 'your agreement' \
                  'systemctl --user'; do
        grep -qe "$word" "$tmp/out" || fail "$case_name" "the help does not mention $word"
      done ;;
    version)
      [ "$(cat "$tmp/out")" = "Tallyvane $VERSION" ] ||
        fail "$case_name" "printed '$(cat "$tmp/out")', expected 'Tallyvane $VERSION'" ;;
    empty) [ ! -s "$tmp/out" ] || fail "$case_name" "printed: $(cat "$tmp/out")" ;;
  esac
  if [ "$err" = - ]; then
    [ ! -s "$tmp/err" ] || fail "$case_name" "said on stderr: $(cat "$tmp/err")"
  else
    # A usage error adds the hint; a missing display is said in one line, as GTK programs do.
    expected_err=$(printf '%s\n%s' "$err" "$usage_hint")
    case $err in *"cannot open display"*) expected_err=$err ;; esac
    [ "$(cat "$tmp/err")" = "$expected_err" ] ||
      fail "$case_name" "stderr was '$(cat "$tmp/err")', expected '$expected_err'"
  fi
done <<CASES
--help|0|help|-
-h|0|help|-
--version|0|version|-
--version --help|0|help|-
--display :$unused|1|empty|Tallyvane: cannot open display: :$unused
--display|2|empty|Tallyvane: Missing argument for --display
--version --name|2|empty|Tallyvane: Missing argument for --name
--display=:$unused --version|2|empty|Tallyvane: --display is an option of the dialog only
--class Other --name other --show|2|empty|Tallyvane: --class is an option of the dialog only
--help --g-fatal-warnings|2|empty|Tallyvane: --g-fatal-warnings is an option of the dialog only
--name --version --display :$unused|1|empty|Tallyvane: cannot open display: :$unused
--frobnicate|2|empty|Tallyvane: unknown option '--frobnicate'
-x --help|2|empty|Tallyvane: unknown option '-x'
--show=yes|2|empty|Tallyvane: unknown option '--show=yes'
--send --show|2|empty|Tallyvane: --send takes no other option
--help --send|2|empty|Tallyvane: --send takes no other option
--send --version|2|empty|Tallyvane: --send takes no other option
--send now|2|empty|Tallyvane: unexpected argument 'now'
--send --class Other|2|empty|Tallyvane: --send takes no other option
--send --display :0|2|empty|Tallyvane: --send takes no other option
--display=:$unused --send|2|empty|Tallyvane: --send takes no other option
--version now|2|empty|Tallyvane: unexpected argument 'now'
-|2|empty|Tallyvane: unexpected argument '-'
-- --help|2|empty|Tallyvane: unexpected argument '--help'
CASES

# Output that cannot be written is a failure, not a silent success: status 1 and one line.
if [ -w /dev/full ]; then
  for option in --help --version; do
    status=0
    env -u DISPLAY LC_ALL=C "$TALLYVANE" "$option" >/dev/full 2>"$tmp/err" || status=$?
    [ "$status" = 1 ] || fail "Tallyvane $option >/dev/full" "exit status $status, expected 1"
    [ "$(cat "$tmp/err")" = "Tallyvane: cannot write the output: No space left on device" ] ||
      fail "Tallyvane $option >/dev/full" "stderr was '$(cat "$tmp/err")'"
  done
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: command line"
