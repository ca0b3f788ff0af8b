#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display and checks, with key presses only, that the keyboard
# goes back to where it was when a message box or the file dialog closes: to the window that
# opened it, and to the control that had the focus there.
# - In the failure window, Save list (reached by Tab and pressed by Enter), a file chosen, and
#   the "SAVED" box closed: the failure window has the keyboard again, on Save list, so Enter
#   opens the file dialog once more; cancelling that one gives it back too.
# - In the main window, Undo Previous (reached by Shift+Tab and pressed by Space) and its file
#   dialog cancelled: the main window has the keyboard, on Undo Previous, so Space opens the
#   dialog again.
# Nothing here gives a window the focus after a box closed: the program has to.
# Usage: focus_return.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: focus_return.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

xsession_start quorbix-e2e-focus

# The window of exactly this title that is shown, if any.
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
shown() { [ -n "$(window_of "$1")" ]; }
gone() { ! shown "$1"; }
# Whether the keyboard (X's input focus) is in the window of this title.
has_keyboard() {
  local wid
  wid=$(window_of "$1")
  [ -n "$wid" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]
}

# 0.txt cannot take the name 1.txt, which still exists: one failure, so the failure window.
mkdir "$work/files"
printf 0 >"$work/files/0.txt"
printf 1 >"$work/files/1.txt"
start_program "$work/files"
rename_with '#' Tab ctrl+a Tab
wait_for "the batch to end" gone "SHOW NAMES"
wait_for "the failure window" shown "Files not renamed:"

# The focus starts on the list: Tab, Tab to Save list, past OK.
focus_window "Files not renamed:"
xdotool key --delay 50 Tab Tab Return
wait_for "the file dialog of Save list" has_keyboard "SAVE UNNAMEABLE FILES"
xdotool type --delay 10 "$work/failed.txt"
xdotool key Return
wait_for "the SAVED box" has_keyboard "SAVED"
xdotool key Return
wait_for "the SAVED box to close" gone "SAVED"
wait_for "the failure window to have the keyboard after SAVED closed" \
  has_keyboard "Files not renamed:"
[ -f "$work/failed.txt" ] || fail "Save list wrote no file"
# Enter presses the focused button of the failure window: Save list, as before the box.
xdotool key Return
wait_for "Enter on Save list to open the file dialog again" has_keyboard "SAVE UNNAMEABLE FILES"
xdotool key Escape
wait_for "the file dialog to close" gone "SAVE UNNAMEABLE FILES"
wait_for "the failure window to have the keyboard after the dialog was cancelled" \
  has_keyboard "Files not renamed:"
echo "the failure window has the keyboard back after the SAVED box and after its file dialog"

# The template was typed into the name field, which still has the focus; the file list, the
# directory list and ReadMe lie before it, and Undo Previous before those.
focus_window "QUORBIX"
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab shift+Tab space
wait_for "the file dialog of Undo Previous" has_keyboard "SAVE UNNAMEABLE FILES"
xdotool key Escape
wait_for "the file dialog to close" gone "SAVE UNNAMEABLE FILES"
wait_for "the main window to have the keyboard after the dialog was cancelled" \
  has_keyboard "QUORBIX"
xdotool key space
wait_for "Space on Undo Previous to open the file dialog again" \
  has_keyboard "SAVE UNNAMEABLE FILES"
xdotool key Escape
wait_for "the file dialog to close" gone "SAVE UNNAMEABLE FILES"
wait_for "the main window to have the keyboard again" has_keyboard "QUORBIX"
echo "the main window has the keyboard back, on Undo Previous, after its file dialog"

exit_program
echo "PASS"
