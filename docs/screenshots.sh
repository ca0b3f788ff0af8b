#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the three windows: quorbix on its own Xvfb display, started
# on five photos and a long-named one of a folder, the template "holiday_#" typed, then SHOW
# NAMES, then the failure window, since the long-named photo's new name is held by a read-only
# file. Each picture is the window's client area, as the X server shows it.
# Usage: docs/screenshots.sh [POINTS [BUILD_DIR]]
#   no POINTS: no desktop settings, the designed size: docs/main.png, confirm.png, failures.png
#   POINTS:    a desktop font of that size: docs/main-POINTSpt.png, confirm-..., failures-...
# Needs Xvfb, xdotool and ImageMagick's import, and a built quorbix (build/ by default).
set -euo pipefail

docs=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
points=${1:-}
bin=${2:-$docs/../build}/app/quorbix
command -v import >/dev/null || { echo "ImageMagick's import is not installed" >&2; exit 1; }
# shellcheck source=../tests/e2e/xsession.sh
source "$docs/../tests/e2e/xsession.sh"
# A short folder name, so SHOW NAMES shows its path in one piece.
xsession_start q
suffix=
if [ -n "$points" ]; then
  desktop_font "$points"
  suffix=-${points}pt
fi

# The picture of the window of this exact title, taken again until two in a row agree, so
# that the window has drawn what it was last given.
shoot() {
  local title=$1 out=$2 wid
  wid=$(xdotool search --onlyvisible --name "^$title\$" | head -n1)
  import -window "$wid" "$work/a.png"
  for _ in $(seq 100); do
    import -window "$wid" "$work/b.png"
    if cmp -s "$work/a.png" "$work/b.png"; then
      mv "$work/b.png" "$out"
      echo "$out: $title"
      return 0
    fi
    mv "$work/b.png" "$work/a.png"
  done
  fail "the window \"$title\" did not settle"
}

trip=$work/trip
mkdir -p "$trip"
photos=("a very long file name from the holiday trip to the sea.JPG" holiday_3.JPG
  IMG_2401.JPG IMG_2402.JPG IMG_2403.JPG IMG_2404.JPG)
for f in "${photos[@]}" notes.txt holiday_1.JPG; do printf '%s' "$f" >"$trip/$f"; done
chmod 444 "$trip/holiday_1.JPG"

start_program "$trip" "${photos[@]}"
focus_window "QUORBIX"
xdotool key Tab
xdotool type --delay 30 'holiday_#'
shoot "QUORBIX" "$docs/main$suffix.png"
xdotool key alt+r
focus_window "SHOW NAMES"
shoot "SHOW NAMES" "$docs/confirm$suffix.png"
xdotool key Return
focus_window "Files not renamed:"
shoot "Files not renamed:" "$docs/failures$suffix.png"
xdotool key alt+o
exit_program
