#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The rooms of core/ and the direction of their includes. Each room may include its own
# headers and those of the rooms before it in this order, never one after it:
#   rules   pure functions over plain values, the texts and the error type: no I/O
#   (top)   the interfaces the core declares: mainstate, file operations, views, dialogs
#   system  the file operations on POSIX: files, the batch directory, history, mounts, home
#   batch   a batch as a plan and as an action: order, rule step, foresight, execution
#   forms   the procedures of the three windows and the commands they run
# and nothing in core/ includes a header of ui/ or Qt.
# Usage: layers.sh path/to/core
set -euo pipefail
core=${1:?usage: layers.sh path/to/core}
rank() {
  case $1 in
    rules) echo 0 ;;
    top) echo 1 ;;
    system) echo 2 ;;
    batch) echo 3 ;;
    forms) echo 4 ;;
    *) echo 9 ;;
  esac
}
bad=0
cd "$core"
while IFS= read -r file; do
  dir=$(dirname "$file")
  from=${dir#./}
  [ "$from" = . ] && from=top
  if [ "$(rank "$from")" = 9 ]; then
    echo "layers: $file lies in no room" >&2
    bad=1
    continue
  fi
  while IFS= read -r header; do
    case $header in
      */*) to=${header%%/*} ;;
      *)
        if [ -e "$header" ]; then to=top; else continue; fi
        ;;
    esac
    if [ "$(rank "$to")" = 9 ]; then
      echo "layers: $file includes $header, of no room of core/" >&2
      bad=1
    elif [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
      echo "layers: $file ($from) includes $header ($to), a room above its own" >&2
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  if grep -qE '^#include <Q' "$file"; then
    echo "layers: $file includes Qt" >&2
    bad=1
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sort)
[ "$bad" = 0 ] && echo "layers: every include of core/ runs downwards"
exit "$bad"
