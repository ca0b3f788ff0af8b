#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display from inside a folder of files, as a user starting it
# from a shell in the folder of photos would, and works it only with key presses: select them
# all, type a template, Rename, confirm; then UNDO, Yes, confirm; then EXIT. Checks the names
# on disk after each, and that the working files lived in their own home, not in the folder.
# Usage: rename_undo.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: rename_undo.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# The lists start in the folder the program was started in. From the directory list, Tab to
# the file list, select everything, Tab to the name field and type the template.
rename_all() { rename_with "$1" Tab ctrl+a Tab; }

xsession_start quorbix-e2e

# The program is started in the folder of files; its working files belong under
# XDG_STATE_HOME.
mkdir "$work/files"
home=$XDG_STATE_HOME/quorbix/1
for f in alpha.txt beta.txt gamma.jpg; do echo "$f" >"$work/files/$f"; done

start_program "$work/files"
rename_all 'new#'

expected="new1.txt new2.txt new3.jpg "
wait_for "the renames ($expected)" names_are "$expected"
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
wait_for "the undo ($expected)" names_are "$expected"
echo "undone: $(names)"

# EXIT ends the program and takes its working files with it.
exit_program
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
start_program "$work/files"
rename_all 'late#'
expected="late1.txt late2.txt late3.jpg "
wait_for "the renames ($expected)" names_are "$expected"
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
start_program "$work/files"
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
wait_for "the undo from the history ($expected)" names_are "$expected"
echo "undone from the history: $(names)"
exit_program
echo "PASS"
