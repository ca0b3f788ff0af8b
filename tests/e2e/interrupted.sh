#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A batch of 20000 files, started by keys, is killed with SIGKILL half-way, as a crash or a
# power cut ends it. The next start asks whether to take that batch back; Yes, then OK in
# SHOW NAMES, gives every file its old name back. The start after that asks nothing: the
# batch was offered once, and its file stays in the history.
# Usage: interrupted.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: interrupted.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

count=${QUORBIX_E2E_COUNT:-20000}

# Twenty thousand names are too many to print when something fails.
names() { echo "$(ls "$work/files" | wc -l) files, the first $(LC_ALL=C ls "$work/files" | head -n3 | tr '\n' ' ')"; }

# The windows titled QUORBIX that are dialogs: the main window bears the same title.
question_windows() {
  local wid
  for wid in $(xdotool search --onlyvisible --name '^QUORBIX$' 2>/dev/null); do
    xprop -id "$wid" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && echo "$wid"
  done
  return 0
}

# Waits for the question at start and gives it the focus.
focus_question() {
  local wid= i
  for i in $(seq 300); do
    wid=$(question_windows | head -n1)
    [ -n "$wid" ] && timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the question about the interrupted batch did not appear"
}

# Checks a condition as fast as the shell can, for up to a minute: the batch runs for a
# moment only, which a pause between two looks would miss.
spin_until() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
  done
}
journal_lines_at_least() { [ -s "$home/undolist" ] && [ "$(wc -l <"$home/undolist")" -ge "$1" ]; }

# The file names in order, one a line, compared to the list given.
same_names() { (cd "$work/files" && LC_ALL=C ls -A) | cmp -s - "$1"; }
# A batch is over once its confirmation window has gone, its last rename made or not: keys
# sent while a long batch runs are not taken.
confirmation_gone() { ! xdotool search --onlyvisible --name '^SHOW NAMES$' >/dev/null 2>&1; }

xsession_start quorbix-e2e-interrupted
mkdir "$work/files"
(cd "$work/files" && for i in $(seq -w 1 "$count"); do : >"f$i.dat"; done)
(cd "$work/files" && LC_ALL=C ls -A) >"$work/before"
home=$XDG_STATE_HOME/quorbix/1
history=$XDG_STATE_HOME/quorbix/history

# Every file selected, a template with "*" typed (no widening message), Rename, OK: the
# batch runs. Once the undo journal holds some lines the program is stopped where it is, to
# see that the batch is not done, and killed: a batch of this size takes only a moment.
start_program "$work/files"
rename_with 'n*' Tab ctrl+a Tab
spin_until "the batch's first undo lines" journal_lines_at_least 100
kill -STOP "$prog_pid"
made=$(wc -l <"$home/undolist")
kill -KILL "$prog_pid"
wait "$prog_pid" 2>/dev/null || true
prog_pid=
[ "$made" -lt "$count" ] || fail "the batch had ended before it was killed"
echo "killed after $made undo lines"

interrupted=$(ls "$history" | grep ' (interrupted)\.und$' || true)
[ "$(printf '%s\n' "$interrupted" | grep -c .)" = 1 ] ||
  fail "the history does not hold one interrupted batch: $(ls "$history")"
same_names "$work/before" && fail "the killed batch renamed nothing"

# The next start asks. (Its words, which name the folder and the renames, are checked in the
# window tests: a message box here neither copies its text nor lets it be selected.)
start_program "$work/files"
focus_question
xdotool key alt+y
focus_window "SHOW NAMES"
xdotool key Return
wait_for "every file's old name back" same_names "$work/before"
wait_for "the batch to end" confirmation_gone
echo "taken back: $(ls "$work/files" | wc -l) files under their old names"
[ -f "$history/${interrupted% (interrupted).und} (interrupted, offered).und" ] ||
  fail "the interrupted batch's file is not kept as offered: $(ls "$history")"
exit_program

# The start after that asks nothing: the main window takes keys at once (Undo Previous opens
# its dialog), which it would not under a question, asked before the window takes any. It
# starts in a folder of its own, so the dialog need not list the 20000 files (slow under the
# sanitizers).
mkdir "$work/other"
start_program "$work/other"
focus_window "QUORBIX"
xdotool key alt+p
focus_window "SAVE UNNAMEABLE FILES"
[ -z "$(question_windows)" ] || fail "a start after the offer asks again"
xdotool key Escape
exit_program
echo "PASS"
