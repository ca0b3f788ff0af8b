#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts quorbix on its own Xvfb display, first with no desktop settings and then with a
# desktop font of 14 points, and checks the size of each of its three windows: as designed on
# the plain X server, and grown by 14/9 with the larger font. A batch with one failure brings
# up the confirmation and the failure windows.
# Usage: font_size.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: font_size.sh path/to/quorbix}
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

xsession_start quorbix-e2e-font-size

# Each window's client area as the program shows it, the same sizes in each run.
check_sizes() {
  local main=$1 shownames=$2 unname=$3 what=$4
  printf 'a' >"$work/files/a.txt"
  printf 'b' >"$work/files/b.txt"
  # b.txt takes the name 2.txt, which a read-only file the list does not offer holds.
  printf 'x' >"$work/files/2.txt"
  chmod 444 "$work/files/2.txt"

  start_program "$work/files" a.txt b.txt
  focus_window "QUORBIX"
  [ "$(window_size QUORBIX)" = "$main" ] ||
    fail "$what: the main window is $(window_size QUORBIX), not $main"
  xdotool key --delay 50 Tab
  xdotool type --delay 30 '#'
  xdotool key alt+r
  focus_window "SHOW NAMES"
  [ "$(window_size "SHOW NAMES")" = "$shownames" ] ||
    fail "$what: SHOW NAMES is $(window_size "SHOW NAMES"), not $shownames"
  xdotool key Return
  focus_window "Files not renamed:"
  [ "$(window_size "Files not renamed:")" = "$unname" ] ||
    fail "$what: the failure window is $(window_size "Files not renamed:"), not $unname"
  xdotool key alt+o
  exit_program
  echo "$what: QUORBIX $main, SHOW NAMES $shownames, Files not renamed: $unname"
  chmod u+w "$work/files/2.txt"
  rm -f "$work/files/"*
}

mkdir "$work/files"
# 4770 x 3360, 4200 x 3660 and 3285 x 2730 twips, 15 to a pixel.
check_sizes 318x224 280x244 219x182 "no desktop settings"
# The same twips, 15 * 9 / 14 to a pixel.
desktop_font 14
check_sizes 495x348 436x380 341x283 "a desktop font of 14 points"
echo "PASS"
