#!/usr/bin/env bash
# Starts quorbix on its own Xvfb display in a fresh directory and works it only with key
# presses, as a user would: open the folder of files, select them all, type a template,
# Rename, confirm; then UNDO, Yes, confirm; then EXIT. Checks the names on disk after each.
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

# The start-up directory (home of the working files) holds the folder of files to rename.
mkdir "$work/files"
for f in alpha.txt beta.txt gamma.jpg; do echo "$f" >"$work/files/$f"; done

names() { (cd "$work/files" && ls -A | tr '\n' ' '); }

# Finds a top-level window by its exact title, waiting up to 30 s, and gives it the focus.
focus_window() {
  local title=$1 wid
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1) ||
    fail "window \"$title\" did not appear"
  xdotool windowfocus --sync "$wid"
}

(cd "$work" && exec "$bin") >"$work/quorbix.log" 2>&1 &
prog_pid=$!
focus_window "QUORBIX"

# The focus starts on the directory list: its last entry is the folder "files"; Enter opens it.
xdotool key --delay 50 End Return
# Tab to the file list, select everything, Tab to the name field and type the template.
xdotool key --delay 50 Tab ctrl+a Tab
xdotool type --delay 30 'new#'
xdotool key alt+r
focus_window "SHOW NAMES"
xdotool key Return

expected="new1.txt new2.txt new3.jpg "
wait_for "the renames ($expected)" test "$(names)" = "$expected"
[ "$(cat "$work/files/new2.txt")" = "beta.txt" ] || fail "new2.txt does not hold beta.txt's data"
echo "renamed: $(names)"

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
  [ ! -e "$work/$f" ] || fail "working file $f left behind after EXIT"
done
echo "PASS"
