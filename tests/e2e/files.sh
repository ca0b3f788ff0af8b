#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display with FILEs on its command line, as a file manager
# starts it on a selection, and checks through the window what it selected: a template and
# Rename must rename exactly the given files of the folder, numbered in the list's order,
# while the others keep their names. The files that cannot be selected are named in a box at
# start. Then the same from a current directory that was removed, and from one that cannot be
# written to.
# Usage: files.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: files.sh path/to/quorbix}
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
[ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

work=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-e2e-files.XXXXXX")
xvfb_pid=
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  chmod -R u+rwx "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

names() { (cd "$work/files" && LC_ALL=C ls -A | tr '\n' ' '); }

fail() {
  echo "FAIL: $*"
  echo "  files now: $(names)"
  [ -s "$work/quorbix.log" ] && sed 's/^/  quorbix: /' "$work/quorbix.log"
  exit 1
}

# Waits up to 30 s for a condition (a shell command) to hold: a slow machine running the
# sanitizer build needs the time; a working program needs far less.
wait_for() {
  local what=$1
  shift
  local i
  for i in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for $what"
}

# Finds a top-level window by its exact title, waiting up to 30 s, and gives it the focus.
focus_window() {
  local title=$1 wid
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1) ||
    fail "window \"$title\" did not appear"
  xdotool windowfocus --sync "$wid"
}

# Types a template in the name field (the next control after the file list, which has the
# focus when files were selected), presses Rename and confirms.
rename_selected() {
  focus_window "QUORBIX"
  xdotool key --delay 50 Tab
  xdotool type --delay 30 "$1"
  xdotool key alt+r
  focus_window "SHOW NAMES"
  xdotool key Return
}

# EXIT ends the program with status 0.
exit_program() {
  focus_window "QUORBIX"
  xdotool key alt+x
  local status=0
  wait "$prog_pid" || status=$?
  prog_pid=
  [ "$status" = 0 ] || fail "the program ended with status $status, not 0"
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
export QT_QPA_PLATFORM=xcb
export XDG_STATE_HOME=$work/state
export XDG_CONFIG_HOME=$work/config

mkdir "$work/files" "$work/other"
latin1=$'caf\xe9.txt'  # not valid UTF-8
for f in -dash.txt a.txt b.txt c.jpg d.txt "$latin1" ro.txt; do printf '%s' "$f" >"$work/files/$f"; done
chmod 444 "$work/files/ro.txt"
echo e >"$work/other/e.txt"

# Relative names, one beginning with "-" after "--", one absolute, one not valid UTF-8; and
# some that cannot be selected: read-only, missing, in another folder.
(cd "$work/files" &&
  exec "$bin" -- c.jpg -dash.txt "$latin1" ro.txt missing.txt "$work/other/e.txt" \
    "$work/files/a.txt") >"$work/quorbix.log" 2>&1 &
prog_pid=$!
focus_window "OOPS !"
xdotool key Return
rename_selected 'new#'

# The list's order: -dash.txt, a.txt, c.jpg, café.txt; b.txt and d.txt were not given.
expected="b.txt d.txt new1.txt new2.txt new3.jpg new4.txt ro.txt "
wait_for "the renames ($expected)" test "$(names)" = "$expected"
[ "$(cat "$work/files/new1.txt")" = "-dash.txt" ] || fail "new1.txt is not the old -dash.txt"
[ "$(cat "$work/files/new2.txt")" = "a.txt" ] || fail "new2.txt is not the old a.txt"
[ "$(cat "$work/files/new4.txt")" = "$latin1" ] || fail "new4.txt is not the old café.txt"
[ -f "$work/other/e.txt" ] || fail "the file of the other folder was renamed"
echo "renamed the given files: $(names)"
exit_program

# From a current directory that was removed, with absolute names: the window opens, and only
# those files are renamed.
gone=$work/gone
mkdir "$gone"
(cd "$gone" && rmdir "$gone" && exec "$bin" "$work/files/d.txt" "$work/files/b.txt") \
  >"$work/quorbix.log" 2>&1 &
prog_pid=$!
rename_selected 'gone#'
expected="gone1.txt gone2.txt new1.txt new2.txt new3.jpg new4.txt ro.txt "
wait_for "the renames from a removed directory ($expected)" test "$(names)" = "$expected"
[ "$(cat "$work/files/gone1.txt")" = "b.txt" ] || fail "gone1.txt is not the old b.txt"
exit_program

# From a current directory that cannot be written to, with relative names.
mkdir "$work/locked"
chmod 555 "$work/locked"
(cd "$work/locked" && exec "$bin" ../files/new3.jpg ../files/new1.txt) >"$work/quorbix.log" 2>&1 &
prog_pid=$!
rename_selected 'late#'
expected="gone1.txt gone2.txt late1.txt late2.jpg new2.txt new4.txt ro.txt "
wait_for "the renames from an unwritable directory ($expected)" test "$(names)" = "$expected"
exit_program
echo "PASS"
