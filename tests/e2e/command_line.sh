#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line of the real program: --help and --version print and exit 0 without any
# display, or 1 with one line on stderr when standard output cannot take the text; a DIRECTORY that is missing or no directory, or an unknown option, gets one line
# on stderr naming it and the reason, exit status 2, and no window. Started from a current
# directory that was removed, cannot be read or cannot be written, it never aborts. Where no
# display can be opened, a command line that would open the window gets one line naming
# DISPLAY and WAYLAND_DISPLAY and exit status 3.
# Usage: command_line.sh path/to/quorbix
set -uo pipefail

bin=${1:?usage: command_line.sh path/to/quorbix}
# The program is started from other directories below.
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-cli.XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# No display of any kind, and no runtime folder in which a compositor's default socket could be
# found: a window would fail to open, so only the command line can answer.
no_display_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
                -u XDG_RUNTIME_DIR)
run() {
  "${no_display_env[@]}" "$bin" "$@" >"$work/out" 2>"$work/err"
}

run --help
[ $? -eq 0 ] || fail "--help: exit status $?"
grep -q '^Usage: quorbix \[options\] \[DIRECTORY | FILE\.\.\.\]$' "$work/out" ||
  fail "--help: $(cat "$work/out")"
! grep -q 'help-all' "$work/out" || fail "--help lists --help-all, which the program does not take"
[ ! -s "$work/err" ] || fail "--help wrote to stderr: $(cat "$work/err")"

run --version
[ $? -eq 0 ] || fail "--version: exit status"
[ "$(cat "$work/out")" = "quorbix 1.0.0" ] || fail "--version printed: $(cat "$work/out")"

# Standard output that cannot take the text (a full disk, a closed output): one line on stderr
# says so, and the status is 1, so a script does not take the nothing it got for the text.
for option in --help --version; do
  for output in /dev/full closed; do
    if [ "$output" = closed ]; then
      "${no_display_env[@]}" "$bin" "$option" >&- 2>"$work/err"
    else
      "${no_display_env[@]}" "$bin" "$option" >"$output" 2>"$work/err"
    fi
    status=$?
    [ "$status" -eq 1 ] || fail "$option into $output: exit status $status, not 1"
    case $output in
      /dev/full) reason="No space left on device" ;;
      closed) reason="Bad file descriptor" ;;
    esac
    [ "$(cat "$work/err")" = "quorbix: Writing failed: standard output: $reason" ] ||
      fail "$option into $output: stderr \"$(cat "$work/err")\""
  done
done

touch "$work/file.txt"
mkdir "$work/dir"
# Exactly one line on stderr, the expected one, nothing on stdout, the expected status.
check_said() {
  local status=$1 expected=$2 what=${3:0:160} got=$4
  [ "$got" -eq "$status" ] || fail "$what: exit status $got, not $status"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on stderr: $(cat "$work/err")"
  [ "$(cat "$work/err")" = "$expected" ] ||
    fail "$what: stderr \"$(cat "$work/err")\", not \"$expected\""
  [ ! -s "$work/out" ] || fail "$what: wrote to stdout"
}
check_refused() {
  local expected=$1
  shift
  run "$@"
  check_said 2 "$expected" "$*" $?
}
check_refused "quorbix: $work/missing: No such file or directory" "$work/missing"
check_refused "quorbix: $work/file.txt/: Not a directory" "$work/file.txt/"
check_refused "quorbix: Unknown option 'bogus'." --bogus
check_refused "quorbix: Unknown option 'help-all'." --help-all
check_refused "quorbix: Unknown option 'platform'." -platform offscreen
check_refused "quorbix: only one DIRECTORY may be given" "$work" "$work"
check_refused "quorbix: -h: No such file or directory" -- -h

# Where no display can be opened, a command line that would open the window says so in one
# line of its own, instead of Qt's abort.
no_display="quorbix: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"
check_no_display() {
  run "$@"
  check_said 3 "$no_display" "no display: $*" $?
}
check_no_display
check_no_display "$work"
check_no_display "$work/file.txt"
check_no_display "$work/file.txt" "$work/missing" "$work/dir"
touch "$work/-h"
(cd "$work" && check_no_display -- -h file.txt)
# A path as long as the system takes, and hundreds of names, as a shell's "*" gives them.
long=file.txt
while [ ${#long} -lt 4096 ]; do
  if [ $((${#long} % 2)) -eq 0 ]; then long=./$long; else long=/$long; fi
done
(cd "$work" && check_no_display "$long")
mkdir "$work/many"
(cd "$work/many" && touch $(seq -f 'n%03g.txt' 300) && check_no_display ./*)

# An X display that is not there: named, and the same status.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE DISPLAY=:4917 "$bin" "$work" \
  >"$work/out" 2>"$work/err"
check_said 3 "quorbix: no display to open the window on: the X display DISPLAY=:4917 cannot be opened, and WAYLAND_DISPLAY is not set" \
  "unreachable DISPLAY" $?
# A platform Qt cannot start: the program's own line last, never Qt's abort.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=nonesuch "$bin" "$work" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 3 ] || fail "a platform Qt cannot start: exit status $status, not 3"
tail -n1 "$work/err" | grep -q '^quorbix: no display to open the window on: ' ||
  fail "a platform Qt cannot start: $(cat "$work/err")"
! grep -q 'Reinstalling' "$work/err" || fail "Qt's own abort message: $(cat "$work/err")"

# Started from a directory that was removed: the command line is still read, and a start
# that needs the current directory says so.
gone=$work/gone
in_gone() {
  mkdir "$gone" && cd "$gone" && rmdir "$gone" && "$@"
}
(in_gone run --help)
[ $? -eq 0 ] || fail "--help from a removed directory: exit status $?"
grep -q '^Usage: quorbix' "$work/out" || fail "--help from a removed directory: $(cat "$work/err")"
(in_gone run --version)
[ $? -eq 0 ] || fail "--version from a removed directory: exit status $?"
(in_gone run)
check_said 2 "quorbix: the current directory cannot be read: No such file or directory; name a DIRECTORY to start in" \
  "no argument from a removed directory" $?
(in_gone run file.txt)
check_said 2 "quorbix: file.txt: the current directory cannot be read: No such file or directory" \
  "a relative name from a removed directory" $?
(in_gone run "$work")
check_said 3 "$no_display" "an absolute DIRECTORY from a removed directory" $?
(in_gone run "$work/file.txt" "$work/missing")
check_said 3 "$no_display" "absolute FILEs from a removed directory" $?

# Started from a directory the user cannot read, or cannot write to. Root reads and writes
# everywhere, so as root the program runs as nobody there.
as_user() {
  if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}
# `run` as that user.
run_as_user() {
  as_user "${no_display_env[@]}" "$bin" "$@" >"$work/out" 2>"$work/err"
}
mkdir "$work/blind" "$work/locked"
touch "$work/blind/a.txt" "$work/locked/a.txt"
chmod 755 "$work"
# An unreadable directory can be entered only by root, which then runs Quorbix as the
# unprivileged user the directory shuts out.
if [ "$(id -u)" -eq 0 ]; then
  (cd "$work/blind" && chmod 000 . && run_as_user)
  check_said 3 "$no_display" "no argument from an unreadable directory" $?
  (cd "$work/blind" && run_as_user a.txt)
  check_said 2 "quorbix: a.txt: Permission denied" "a name in an unreadable directory" $?
  (cd "$work/blind" && run_as_user --help)
  [ $? -eq 0 ] || fail "--help from an unreadable directory: exit status $?"
else
  echo "SKIP: starts from an unreadable directory (need root to enter it)"
fi
(cd "$work/locked" && chmod 555 . && run_as_user a.txt)
check_said 3 "$no_display" "a file of an unwritable directory" $?
chmod 700 "$work/blind" "$work/locked"

[ "$failures" -eq 0 ] && echo PASS
exit "$failures"
