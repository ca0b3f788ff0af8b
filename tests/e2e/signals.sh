#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The system's request to end (SIGTERM at logout or shutdown, SIGHUP, SIGINT from Ctrl+C)
# while the real program waits on a box or window of its own: the start-up message, the
# widening message, a refusal, the confirmation window, and the file dialog of Save Undo,
# Undo Previous and Save list. Each time the program must close as EXIT does: status 0
# within a second, the four working files gone and nothing of the interrupted command written
# after them, "unnameable" and the undo history kept, no file renamed or saved.
# Usage: signals.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: signals.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

xsession_start quorbix-e2e-signals

home=$XDG_STATE_HOME/quorbix/1
history=$XDG_STATE_HOME/quorbix/history
mkdir -p "$home" "$history"
printf '/elsewhere/\r\nb.txt > a.txt\r\n' >"$history/2024-05-01 14.03.22 elsewhere.und"

# A folder of files of their own for each case, and working files left in the home as a run
# that was killed leaves them, so every case has working files to remove and one to keep.
fresh_case() {
  local f
  rm -rf "$work/files"
  mkdir "$work/files"
  for f in "$@"; do printf '%s' "$f" >"$work/files/$f"; done
  for f in oldname newname renlist undolist; do printf 'left\r\n' >"$home/$f"; done
  printf 'left.txt > kept.txt\r\n' >"$home/unnameable"
}

# Whether the process has ended (a zombie not yet waited for has).
ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [[ $state == Z* ]]
}

# Sends the signal to the program, which shows `what`, and waits a second at most for it to
# end; `status` is then its exit status.
signal_program() {
  local sig=$1 what=$2
  kill -"$sig" "$prog_pid"
  for _ in $(seq 10); do
    ended "$prog_pid" && break
    sleep 0.1
  done
  ended "$prog_pid" || fail "SIG$sig with $what open: still running a second later"
  status=0
  wait "$prog_pid" || status=$?
  prog_pid=
}

# Sends the signal to the program, which shows `what`, and checks that it ended as EXIT ends
# it, renaming nothing and leaving the undo history as it was.
end_with() {
  local sig=$1 what=$2 names_before history_before f
  names_before=$(names)
  history_before=$(ls -A "$history")
  signal_program "$sig" "$what"
  [ "$status" = 0 ] || fail "SIG$sig with $what open: status $status, not 0"
  for f in oldname newname renlist undolist; do
    [ ! -e "$home/$f" ] || fail "SIG$sig with $what open: working file $f left behind"
  done
  grep -q '^left.txt > kept.txt' "$home/unnameable" ||
    fail "SIG$sig with $what open: \"unnameable\" was not kept"
  [ "$(ls -A "$history")" = "$history_before" ] ||
    fail "SIG$sig with $what open: the history holds $(ls -A "$history"), not $history_before"
  [ "$(names)" = "$names_before" ] ||
    fail "SIG$sig with $what open: the folder held $names_before before"
  echo "SIG$sig with $what open: ended as EXIT ends"
}

# From the directory list: Tab to the file list, select everything, Tab to the name field.
select_all_and_type() {
  focus_window "QUORBIX"
  xdotool key --delay 50 Tab ctrl+a Tab
  xdotool type --delay 30 "$1"
}

# The start-up message about a FILE that cannot be selected.
fresh_case a.txt
start_program "$work/files" a.txt missing.txt
focus_window "OOPS !"
end_with TERM "the start-up message"

# The widening message, shown while the Rename command is making the new names.
fresh_case $(seq -f 'f%02g.txt' 10)
start_program "$work/files"
select_all_and_type page
xdotool key alt+r
focus_window "MORE THAN 9"
end_with TERM "the widening message"

# A refusal: Rename with nothing selected.
fresh_case a.txt
start_program "$work/files"
focus_window "QUORBIX"
xdotool key alt+r
focus_window "OOPS !"
end_with HUP "a refusal"

# The confirmation window, not modal.
fresh_case a.txt b.txt
start_program "$work/files"
select_all_and_type 'new#'
xdotool key alt+r
focus_window "SHOW NAMES"
end_with INT "the confirmation window"

# Save Undo's dialog, after a batch that left its undo file in the history.
fresh_case a.txt b.txt
start_program "$work/files"
rename_with 'new#' Tab ctrl+a Tab
renamed() { [ "$(names)" = "new1.txt new2.txt " ]; }
wait_for "the renames" renamed
focus_window "QUORBIX"
xdotool key alt+s
focus_window "SAVE UNNAMEABLE FILES"
end_with TERM "Save Undo's file dialog"

# Undo Previous's dialog.
fresh_case a.txt
start_program "$work/files"
focus_window "QUORBIX"
xdotool key alt+p
focus_window "SAVE UNNAMEABLE FILES"
end_with TERM "Undo Previous's file dialog"

# Save list's dialog, over the failure window of a batch in which 0.txt could not take the
# name of 1.txt.
fresh_case 0.txt 1.txt
start_program "$work/files"
rename_with '#' Tab ctrl+a Tab
focus_window "Files not renamed:"
xdotool key alt+s
focus_window "SAVE UNNAMEABLE FILES"
end_with TERM "Save list's file dialog"

# A program that is ending on a failure and telling the user ends as that failure does, with
# status 1: here a Rename, whose working files cannot be written where the home of the
# working files cannot be made.
fresh_case a.txt
XDG_STATE_HOME=/dev/null/state start_program "$work/files"
focus_window "OOPS !"
xdotool key Return
select_all_and_type 'new#'
xdotool key alt+r
# The failure's message bears the program's name, as the main window does.
failure_shown() { [ "$(xdotool search --onlyvisible --name '^QUORBIX$' 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for "the failure's message" failure_shown
signal_program TERM "a failure's message"
[ "$status" = 1 ] || fail "SIGTERM with a failure's message open: status $status, not 1"
echo "SIGTERM with a failure's message open: ended as the failure does"

echo "PASS"
