#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display from inside a folder of files, as a user starting it
# from a shell in the folder of photos would, and works it only with key presses: select them
# all, type a template, Rename, confirm; then UNDO, Yes, confirm; then EXIT. Checks the names
# on disk after each, and that the working files lived in their own home, not in the folder.
# Usage: rename_undo.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: rename_undo.sh path/to/quorbix}
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
[ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-e2e.XXXXXX")
xvfb_pid=
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "  files now: $(cd "$work/files" && ls -A | tr '\n' ' ')"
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

# Xvfb picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The program is started in the folder of files; its working files belong under
# XDG_STATE_HOME.
mkdir "$work/files"
export XDG_STATE_HOME=$work/state
export XDG_CONFIG_HOME=$work/config
home=$XDG_STATE_HOME/quorbix/1
for f in alpha.txt beta.txt gamma.jpg; do echo "$f" >"$work/files/$f"; done

names() { (cd "$work/files" && ls -A | tr '\n' ' '); }

# Finds a top-level window by its exact title, waiting up to 30 s, and gives it the focus.
focus_window() {
  local title=$1 wid
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1) ||
    fail "window \"$title\" did not appear"
  xdotool windowfocus --sync "$wid"
}

(cd "$work/files" && exec "$bin") >"$work/quorbix.log" 2>&1 &
prog_pid=$!
focus_window "QUORBIX"

# The lists start in the folder the program was started in. From the directory list, Tab to
# the file list, select everything, Tab to the name field and type the template.
xdotool key --delay 50 Tab ctrl+a Tab
xdotool type --delay 30 'new#'
xdotool key alt+r
focus_window "SHOW NAMES"
xdotool key Return

expected="new1.txt new2.txt new3.jpg "
wait_for "the renames ($expected)" test "$(names)" = "$expected"
[ "$(cat "$work/files/new2.txt")" = "beta.txt" ] || fail "new2.txt does not hold beta.txt's data"
echo "renamed: $(names)"
[ -f "$home/undolist" ] || fail "no undo journal in the home of the working files, $home"

focus_window "QUORBIX"
xdotool key alt+u
focus_window "UNDO LAST"
xdotool key alt+y
focus_window "SHOW NAMES"
xdotool key Return

expected="alpha.txt beta.txt gamma.jpg "
wait_for "the undo ($expected)" test "$(names)" = "$expected"
echo "undone: $(names)"

# EXIT ends the program and takes its working files with it.
focus_window "QUORBIX"
xdotool key alt+x
wait_for "the program to end" bash -c "! kill -0 $prog_pid 2>/dev/null"
prog_pid=
for f in oldname newname renlist undolist; do
  [ ! -e "$home/$f" ] || fail "working file $f left behind after EXIT"
done
expected="alpha.txt beta.txt gamma.jpg "
[ "$(names)" = "$expected" ] || fail "something of Quorbix was left in the folder of files"

# Both batches, the rename and its undo, are in the history under their final names.
history=$XDG_STATE_HOME/quorbix/history
history_files() { (cd "$history" && ls -A | grep -c '\.und$' || true); }
[ "$(history_files)" = 2 ] || fail "the history holds $(history_files) undo files, not 2"
! ls "$history" | grep -q 'interrupted' || fail "a finished batch is marked interrupted"

# A new start, a batch, then the system ends the program (as at logout): it closes as EXIT
# does, with status 0 and no working file left, and its batch stays in the history.
(cd "$work/files" && exec "$bin") >"$work/quorbix.log" 2>&1 &
prog_pid=$!
focus_window "QUORBIX"
xdotool key --delay 50 Tab ctrl+a Tab
xdotool type --delay 30 'late#'
xdotool key alt+r
focus_window "SHOW NAMES"
xdotool key Return
expected="late1.txt late2.txt late3.jpg "
wait_for "the renames ($expected)" test "$(names)" = "$expected"
focus_window "QUORBIX"
kill -TERM "$prog_pid"
status=0
wait "$prog_pid" || status=$?
prog_pid=
[ "$status" = 0 ] || fail "SIGTERM ended the program with status $status, not 0"
for f in oldname newname renlist undolist; do
  [ ! -e "$home/$f" ] || fail "working file $f left behind after SIGTERM"
done
[ "$(history_files)" = 3 ] || fail "the history holds $(history_files) undo files, not 3"

# After the next start, Undo Previous on the newest history file brings the names back.
newest=$(ls -t "$history"/*.und | head -n1)
(cd "$work/files" && exec "$bin") >"$work/quorbix.log" 2>&1 &
prog_pid=$!
focus_window "QUORBIX"
xdotool key alt+p
focus_window "SAVE UNNAMEABLE FILES"
xdotool type --delay 10 "$newest"
xdotool key Return
focus_window "UNDO LAST"
xdotool key alt+y
focus_window "SHOW NAMES"
xdotool key Return
expected="alpha.txt beta.txt gamma.jpg "
wait_for "the undo from the history ($expected)" test "$(names)" = "$expected"
echo "undone from the history: $(names)"
focus_window "QUORBIX"
xdotool key alt+x
wait_for "the program to end" bash -c "! kill -0 $prog_pid 2>/dev/null"
prog_pid=
echo "PASS"
