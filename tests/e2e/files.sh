#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display with FILEs on its command line, as a file manager
# starts it on a selection, and checks through the window what it selected: a template and
# Rename must rename exactly the given files of the folder, numbered in the list's order,
# while the others keep their names. The files that cannot be selected are named in a box at
# start. Then the same from a current directory that was removed, from one that cannot be
# written to, and through a link and "..".
# Usage: files.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: files.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# The name field is the next control after the file list, which has the focus when files
# were selected.
rename_selected() { rename_with "$1" Tab; }

xsession_start quorbix-e2e-files

mkdir "$work/files" "$work/other"
latin1=$'caf\xe9.txt'  # not valid UTF-8
for f in -dash.txt a.txt b.txt c.jpg d.txt "$latin1" ro.txt; do printf '%s' "$f" >"$work/files/$f"; done
chmod 444 "$work/files/ro.txt"
echo e >"$work/other/e.txt"

# Relative names, one beginning with "-" after "--", one absolute, one not valid UTF-8; and
# some that cannot be selected: read-only, missing, in another folder.
start_program "$work/files" -- c.jpg -dash.txt "$latin1" ro.txt missing.txt \
  "$work/other/e.txt" "$work/files/a.txt"
focus_window "OOPS !"
xdotool key Return
rename_selected 'new#'

# The list's order: -dash.txt, a.txt, c.jpg, café.txt; b.txt and d.txt were not given.
expected="b.txt d.txt new1.txt new2.txt new3.jpg new4.txt ro.txt "
wait_for "the renames ($expected)" names_are "$expected"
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
wait_for "the renames from a removed directory ($expected)" names_are "$expected"
[ "$(cat "$work/files/gone1.txt")" = "b.txt" ] || fail "gone1.txt is not the old b.txt"
exit_program

# From a current directory that cannot be written to, with relative names.
mkdir "$work/locked"
chmod 555 "$work/locked"
start_program "$work/locked" ../files/new3.jpg ../files/new1.txt
rename_selected 'late#'
expected="gone1.txt gone2.txt late1.txt late2.jpg new2.txt new4.txt ro.txt "
wait_for "the renames from an unwritable directory ($expected)" names_are "$expected"
exit_program

# Through a link to another folder, "link/../a.txt" is the a.txt beside the link's target, as
# `ls link/../a.txt` shows, not the a.txt beside the link.
mkdir -p "$work/real/inner"
ln -s real/inner "$work/link"
printf real >"$work/real/a.txt"
printf beside >"$work/a.txt"
start_program "$work" link/../a.txt
rename_selected 'linked#'
wait_for "the rename through the link" test -f "$work/real/linked1.txt"
[ "$(cat "$work/real/linked1.txt")" = real ] || fail "linked1.txt is not the old real/a.txt"
[ "$(cat "$work/a.txt")" = beside ] || fail "the a.txt beside the link was renamed"
exit_program
echo "PASS"
