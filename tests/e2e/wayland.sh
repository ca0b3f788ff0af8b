#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a Wayland compositor it finds by itself, as in a session started by hand, a
# kiosk or a compositor started from a text console: weston's headless backend, in a runtime
# folder of its own, and nothing set but WAYLAND_DISPLAY (no QT_QPA_PLATFORM, no
# XDG_SESSION_TYPE).
# - The real program opens its window there: its Wayland connection (WAYLAND_DEBUG) makes the
#   window "QUORBIX" a toplevel and the compositor configures it; SIGTERM then ends it with
#   status 0. The same with a DISPLAY beside it that names no X server, and with no
#   WAYLAND_DISPLAY at all, the compositor's socket being the default wayland-0.
# - A batch and its UNDO through the windows on that compositor (wayland_flow, the windows
#   started as the program starts them, driven by key presses on their controls).
# - With neither a compositor nor an X server, the program says so and exits with status 3.
# weston cannot type keys into a window (it has no virtual keyboard), so the real program is
# watched through its protocol messages and the batch is driven from inside the process.
# Usage: wayland.sh path/to/quorbix path/to/wayland_flow QT_PLUGIN_DIR
set -euo pipefail

bin=${1:?usage: wayland.sh path/to/quorbix path/to/wayland_flow QT_PLUGIN_DIR}
flow=${2:?usage: wayland.sh path/to/quorbix path/to/wayland_flow QT_PLUGIN_DIR}
plugins=${3:?usage: wayland.sh path/to/quorbix path/to/wayland_flow QT_PLUGIN_DIR}

# The programs are started from other directories.
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
flow=$(cd "$(dirname "$flow")" && pwd)/$(basename "$flow")

if ! command -v weston >/dev/null; then
  echo "SKIP: weston is not installed"
  exit 77
fi
if ! ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1; then
  echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed in $plugins"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorbix-wayland.XXXXXX")
weston_pid=
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for, shared with the X scripts; this script's own fail() below takes the place of theirs.
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

fail() {
  echo "FAIL: $*"
  for log in weston quorbix flow; do
    [ -s "$work/$log.log" ] && tail -n 40 "$work/$log.log" | sed "s/^/  $log: /"
  done
  exit 1
}


# The compositor's runtime folder, private as a session's is; its socket is the default name.
runtime=$work/runtime
mkdir -m 0700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-0 \
  --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for "weston's socket" test -S "$runtime/wayland-0"

# Only what a session started by hand has: no display settings but those given here. The
# compositor has no graphics card, and Qt's widgets draw into shared memory: Qt's EGL
# integration, which loads Mesa's software renderer only to unload it again at the end, is
# left out.
clean_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE
           -u XDG_CURRENT_DESKTOP -u XDG_SESSION_DESKTOP
           XDG_RUNTIME_DIR="$runtime" XDG_STATE_HOME="$work/state"
           XDG_CONFIG_HOME="$work/config" HOME="$work/home"
           QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none)
mkdir "$work/home" "$work/files"
touch "$work/files/a.txt"

# The window "QUORBIX" is an xdg toplevel of the compositor, and the compositor has
# configured it (the client acknowledges each configure once it has its size).
window_opened() {
  grep -q 'xdg_toplevel@[0-9]*\.set_title("QUORBIX")' "$work/quorbix.log" &&
    grep -q 'xdg_surface@[0-9]*\.ack_configure(' "$work/quorbix.log"
}
# Starts the program with the environment given, sees its window open and ends it as a
# logout would.
opens_window() {
  local what=$1
  shift
  (cd "$work/files" && exec "${clean_env[@]}" WAYLAND_DEBUG=client "$@" "$bin") \
    >"$work/quorbix.log" 2>&1 &
  prog_pid=$!
  wait_for "the window to open on Wayland ($what)" window_opened
  kill -TERM "$prog_pid"
  local status=0
  wait "$prog_pid" || status=$?
  prog_pid=
  [ "$status" = 0 ] || fail "$what: the program ended with status $status, not 0"
  echo "the window opened on Wayland: $what"
}

opens_window "only WAYLAND_DISPLAY" WAYLAND_DISPLAY=wayland-0
opens_window "a DISPLAY that names no X server beside it" WAYLAND_DISPLAY=wayland-0 DISPLAY=:4917
opens_window "no WAYLAND_DISPLAY, the default socket" DISPLAY=:4917

# A compositor without a seat has no text input for Qt's Wayland input method to follow, and
# Qt's input method fails on a key typed into a text box there: keys go to the box directly.
(cd "$work" && exec "${clean_env[@]}" WAYLAND_DISPLAY=wayland-0 DISPLAY=:4917 QT_IM_MODULE=none \
  "$flow") \
  >"$work/flow.log" 2>&1 || fail "a batch and its UNDO on Wayland"
grep -q '^PASS   : TestWaylandFlow::batchAndUndo()' "$work/flow.log" ||
  fail "the batch and its UNDO did not run"
echo "a batch and its UNDO ran through the windows on Wayland"

# Neither: another runtime folder, with no compositor in it, and no X server.
mkdir -m 0700 "$work/empty-runtime"
status=0
(cd "$work/files" && exec "${clean_env[@]}" XDG_RUNTIME_DIR="$work/empty-runtime" "$bin") \
  >"$work/quorbix.log" 2>&1 || status=$?
[ "$status" = 3 ] || fail "with no display the program ended with status $status, not 3"
said="quorbix: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"
[ "$(cat "$work/quorbix.log")" = "$said" ] || fail "with no display it said: $(cat "$work/quorbix.log")"
# A dead compositor's socket left behind is no display either.
kill "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=
status=0
(cd "$work/files" && exec "${clean_env[@]}" WAYLAND_DISPLAY=wayland-0 "$bin") \
  >"$work/quorbix.log" 2>&1 || status=$?
[ "$status" = 3 ] || fail "with the compositor gone the program ended with status $status, not 3"
said="quorbix: no display to open the window on: DISPLAY is not set, and the Wayland display"
said+=" WAYLAND_DISPLAY=wayland-0 cannot be reached"
[ "$(cat "$work/quorbix.log")" = "$said" ] ||
  fail "with the compositor gone it said: $(cat "$work/quorbix.log")"
echo "no display: status 3, as said"
echo "PASS"
