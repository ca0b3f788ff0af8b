#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display and works it with key presses only, to check which
# batch a command works on when other commands come in between, and in which order a batch
# runs:
# - a batch in one folder, then a Rename refused in a sibling folder: Save Undo still saves
#   the batch of the first folder, and UNDO still undoes it there, leaving the sibling alone;
# - UNDO's confirmation open, a Rename refused in the main window meanwhile, then OK: the
#   undo is carried out and, being an undo, offers no UNDO and no Save Undo;
# - 0.txt and 1.txt with the template "#": the batch runs in the list's order, so 0.txt
#   cannot take the name 1.txt, which still exists, and is listed as not renamed.
# Usage: batch_plan.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: batch_plan.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

xsession_start quorbix-e2e-batch-plan
# The program names directories as the system gives them, with no link in between.
work=$(cd "$work" && pwd -P)

names_in() { (cd "$1" && LC_ALL=C ls -A | tr '\n' ' '); }
names_in_are() { [ "$(names_in "$1")" = "$2" ]; }
make_files() {
  local dir=$1 f
  shift
  mkdir -p "$dir"
  for f in "$@"; do printf '%s' "$f" >"$dir/$f"; done
}
# What fail shows as the files now: those of every folder the script renames in.
names() {
  local d
  for d in "$work/files/ua" "$work/files/ub" "$work/uc" "$work/ud"; do
    if [ -d "$d" ]; then printf '%s: %s; ' "${d#"$work"/}" "$(names_in "$d")"; fi
  done
}
has() { [ "$(cat "$1")" = "$2" ] || fail "$1 holds \"$(cat "$1")\", not \"$2\""; }

# Whether a top-level window of exactly this title is shown now. A search that meets a
# window closing under it dies of X's BadWindow error, with a message: it is asked again.
shown() {
  local err status
  for _ in $(seq 50); do
    status=0
    err=$(xdotool search --onlyvisible --name "^$1\$" 2>&1 >/dev/null) || status=$?
    [ -z "$err" ] && return "$status"
  done
  fail "could not tell whether the window \"$1\" is shown: $err"
}
gone() { ! shown "$1"; }

# Presses OK in the confirmation window; OK runs the whole batch before the window goes.
confirm() {
  focus_window "SHOW NAMES"
  xdotool key Return
  wait_for "the confirmation window to close" gone "SHOW NAMES"
}

# Rename with nothing selected is refused with a message, which is answered.
refused_rename() {
  focus_window "QUORBIX"
  xdotool key alt+r
  focus_window "OOPS !"
  xdotool key Return
  wait_for "the message to close" gone "OOPS !"
}

# Types a path into the file dialog and takes it.
choose_file() {
  focus_window "SAVE UNNAMEABLE FILES"
  xdotool type --delay 10 "$1"
  xdotool key Return
}

# --- A batch in ua, then a Rename refused in its sibling ub.
ua=$work/files/ua
ub=$work/files/ub
make_files "$ua" a.txt b.txt
make_files "$ub" x1.txt x2.txt  # the names the batch gives in ua, with other contents
cp -a "$ub" "$work/ub.before"

# The lists start in files, whose subfolders are ua and ub: Down and Enter open ua; Tab to
# the file list, select all, Tab to the name field.
start_program "$work/files"
rename_with 'x#' Down Return Tab ctrl+a Tab
wait_for "the batch in ua" names_in_are "$ua" "x1.txt x2.txt "

# From the name field back to the directory list; Up and Enter open files, two Downs and
# Enter open ub, whose files are not selected.
focus_window "QUORBIX"
xdotool key --delay 50 shift+Tab shift+Tab Up Return Down Down Return
refused_rename

# Save Undo saves the batch of ua: its directory first, then the renames that undo it.
focus_window "QUORBIX"
xdotool key alt+s
choose_file "$work/batch"
wait_for "the undo file $work/BATCH.und" test -f "$work/BATCH.und"
if ! cmp -s "$work/BATCH.und" <(printf '%s/\r\nx1.txt > a.txt\r\nx2.txt > b.txt\r\n' "$ua"); then
  fail "the undo file is not that of the batch in ua/:
$(cat -A "$work/BATCH.und" | sed 's/^/    /')"
fi
echo "Save Undo after a refused Rename in ub saved the batch of ua"

# UNDO renames back in ua, and ub keeps its names and contents.
focus_window "QUORBIX"
xdotool key alt+u
focus_window "UNDO LAST"
xdotool key alt+y
confirm
if [ "$(names_in "$ua")" != "a.txt b.txt " ] || ! diff -r "$work/ub.before" "$ub" >/dev/null; then
  fail "UNDO after a refused Rename in ub did not undo the batch of ua:
    ua holds: $(names_in "$ua")(was a.txt b.txt before the batch)
    ub holds: $(names_in "$ub")(was $(names_in "$work/ub.before")before)"
fi
has "$ua/a.txt" a.txt
echo "UNDO after a refused Rename in ub undid the batch of ua"

# The directory list did move to ub: the next batch renames ub's files. Back from the
# confirmation window, the focus is in the directory list again.
rename_with 'ub#' Tab ctrl+a Tab ctrl+a
wait_for "a batch in ub" names_in_are "$ub" "ub1.txt ub2.txt "
exit_program

# --- UNDO's confirmation open, and a Rename refused meanwhile.
uc=$work/uc
make_files "$uc" a.txt b.txt
start_program "$uc"
rename_with 'n#' Tab ctrl+a Tab
wait_for "the batch in uc" names_in_are "$uc" "n1.txt n2.txt "
focus_window "QUORBIX"
xdotool key alt+u
focus_window "UNDO LAST"
xdotool key alt+y
focus_window "SHOW NAMES"
refused_rename
confirm
[ "$(names_in "$uc")" = "a.txt b.txt " ] ||
  fail "the undo did not give the old names back: uc holds $(names_in "$uc")"
has "$uc/b.txt" b.txt

# No UNDO and no Save Undo: a hidden button's access key does nothing. Their access keys go
# first, then Rename's, which with nothing selected is refused with a message. Each button
# clicks a moment after its key, in the order of the keys, and a visible UNDO or Save Undo
# would open its own window before that message, so once the message or one of those
# windows shows, the answer is in.
focus_window "QUORBIX"
xdotool key alt+u alt+s alt+r
wait_for "a window after alt+u alt+s alt+r" \
  eval 'shown "OOPS !" || shown "UNDO LAST" || shown "SAVE UNNAMEABLE FILES"'
shown "UNDO LAST" && fail "the undo offers UNDO: alt+u opened the window UNDO LAST"
shown "SAVE UNNAMEABLE FILES" && fail "the undo offers Save Undo: alt+s opened the file dialog"
focus_window "OOPS !"
xdotool key Return
echo "an undo with a Rename refused while its confirmation was open offers no undo"
exit_program

# --- 0.txt > 1.txt, 1.txt > 2.txt, in the list's order.
ud=$work/ud
make_files "$ud" 0.txt 1.txt
start_program "$ud"
rename_with '#' Tab ctrl+a Tab  # Numbering starts at 1 digit
wait_for "the batch in ud to end" gone "SHOW NAMES"
[ "$(names_in "$ud")" = "0.txt 2.txt " ] ||
  fail "the batch did not run in the list's order: ud holds $(names_in "$ud"), not 0.txt 2.txt"
has "$ud/0.txt" 0.txt
has "$ud/2.txt" 1.txt
# The failure window lists the rename that failed; Save list writes what it lists.
focus_window "Files not renamed:"
xdotool key alt+s
choose_file "$work/failed.txt"
focus_window "SAVED"
xdotool key Return
cmp -s "$work/failed.txt" <(printf '0.txt > 1.txt\r\n') ||
  fail "the failure window lists: $(cat -A "$work/failed.txt")"
focus_window "Files not renamed:"
xdotool key alt+o
echo "0.txt, 1.txt with \"#\" ran in the list's order: $(names_in "$ud")"
exit_program
echo "PASS"
