# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts that drive the real program on its own Xvfb display with xdotool:
# the start of that display, the clean-up, and the helpers that wait, find windows and work
# the main window. The sourcing script sets `bin` to the program and runs xsession_start; the
# files it renames live in "$work/files".

# Checks the tools and the program, makes the script's working directory "$work" (named after
# the prefix given) and starts Xvfb there, with the program's state and settings under it.
# Exits 77 where Xvfb or xdotool is not installed.
xsession_start() {
  local prefix=$1 tool
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  [ -x "$bin" ] || { echo "FAIL: no program at $bin"; exit 1; }
  # The program is started from other directories.
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

  work=$(mktemp -d "${TMPDIR:-/tmp}/$prefix.XXXXXX")
  xvfb_pid=
  prog_pid=
  trap xsession_cleanup EXIT

  # Xvfb picks a free display and writes its number once it accepts connections. -noreset
  # keeps it from resetting when its last client goes, which refuses connections for a moment:
  # the program is started again after it ended.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for "Xvfb to start" test -s "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE
  export QT_QPA_PLATFORM=xcb
  export XDG_STATE_HOME=$work/state
  export XDG_CONFIG_HOME=$work/config
}

xsession_cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  chmod -R u+rwx "$work" 2>/dev/null || true
  rm -rf "$work"
}

names() { (cd "$work/files" && LC_ALL=C ls -A | tr '\n' ' '); }
# Whether names prints $1 now: a condition for wait_for, which asks it again each time
# (a "$(names)" in wait_for's own arguments would be read once, before the wait).
names_are() { [ "$(names)" = "$1" ]; }

fail() {
  echo "FAIL: $*"
  echo "  files now: $(names)"
  [ -s "$work/quorbix.log" ] && sed 's/^/  quorbix: /' "$work/quorbix.log"
  exit 1
}

# Waits up to 30 s for a condition (a shell command) to hold: a slow machine running the
# sanitizer build needs the time; a working program needs far less. A caller that waits on
# longer work sets wait_tenths for the call (wait_tenths=1200 wait_for ...).
wait_for() {
  local what=$1
  shift
  local i
  for i in $(seq "${wait_tenths:-300}"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for $what"
}

# Finds a top-level window by its exact title, waiting up to 30 s, and gives it the focus.
# Each search is a fresh xdotool: one that meets a window closing under it (another dialog
# going away) dies of X's BadWindow error, so it is simply asked again.
focus_window() {
  local title=$1 wid= i
  for i in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1) || wid=
    [ -n "$wid" ] && timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "window \"$title\" did not appear"
}

# Starts the program in the directory given first, the rest its command line, its output in
# the log that fail shows.
start_program() {
  local dir=$1
  shift
  (cd "$dir" && exec "$bin" "$@") >"$work/quorbix.log" 2>&1 &
  prog_pid=$!
}

# Types the template given first in the name field, reached from the focused control of the
# main window by the keys that follow, presses Rename and confirms.
rename_with() {
  local template=$1
  shift
  focus_window "QUORBIX"
  xdotool key --delay 50 "$@"
  xdotool type --delay 30 "$template"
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

# Gives the programs started from now on the desktop font of the size given, in points, the
# way a KDE desktop does: Qt reads it from "kdeglobals" in the settings folder.
desktop_font() {
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n' "$1" >"$XDG_CONFIG_HOME/kdeglobals"
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
}

# The size of the client area of the shown window of this exact title, as "WIDTHxHEIGHT".
window_size() {
  local wid
  wid=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  xdotool getwindowgeometry "$wid" | sed -n 's/^ *Geometry: //p'
}
