#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line of the real program: --help and --version print and exit 0 without any
# display; a DIRECTORY that is missing or no directory, or an unknown option, gets one line
# on stderr naming it and the reason, exit status 2, and no window.
# Usage: command_line.sh path/to/quorbix
set -uo pipefail

bin=${1:?usage: command_line.sh path/to/quorbix}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# No display of any kind: a window would fail to open, so only the command line can answer.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$@" >"$work/out" 2>"$work/err"; }

run --help
[ $? -eq 0 ] || fail "--help: exit status $?"
grep -q '^Usage: quorbix \[options\] \[DIRECTORY\]' "$work/out" || fail "--help: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--help wrote to stderr: $(cat "$work/err")"

run --version
[ $? -eq 0 ] || fail "--version: exit status"
[ "$(cat "$work/out")" = "quorbix 1.0.0" ] || fail "--version printed: $(cat "$work/out")"

touch "$work/file.txt"
check_refused() {
  local expected=$1
  shift
  run "$@"
  local status=$?
  [ "$status" -eq 2 ] || fail "$*: exit status $status, not 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$*: not one line on stderr: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$expected" ] || fail "$*: stderr \"$(cat "$work/err")\", not \"$expected\""
  [ ! -s "$work/out" ] || fail "$*: wrote to stdout"
}
check_refused "quorbix: $work/missing: No such file or directory" "$work/missing"
check_refused "quorbix: $work/file.txt: Not a directory" "$work/file.txt"
check_refused "quorbix: Unknown option 'bogus'." --bogus
check_refused "quorbix: only one DIRECTORY may be given" "$work" "$work"

[ "$failures" -eq 0 ] && echo PASS
exit "$failures"
