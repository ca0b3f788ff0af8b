#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on its own Xvfb display, renaming 400 files on a slow drive: a FUSE
# passthrough (slowfs.py) on which every rename and every link takes 20 ms longer, as on a
# network share over Wi-Fi or a phone. The program is asked over the accessibility bus, as
# the desktop asks it, all the while:
# - a batch of 400: every answer comes within a second, the progress display's value grows,
#   and every file is renamed in the end;
# - the same batch, Escape while its 40th rename is in progress (the drive holds it): that
#   rename is made and no other, the failure window lists the 360 entries not carried out,
#   "unnameable" holds them, the history names the batch as stopped, and UNDO gives every file
#   its old name back;
# - a batch that the system ends (SIGTERM, as at logout) while it shows its progress: it
#   stops after the rename in progress, the program then closes as EXIT does, with status 0,
#   and the history keeps every rename made.
# Skipped (77) without root, /dev/fuse, Xvfb, xdotool, python3-fusepy, python3-gi,
# dbus-daemon, libglib2.0-bin or at-spi2-core.
# Usage: slow_drive.sh path/to/quorbix
set -euo pipefail

bin=${1:?usage: slow_drive.sh path/to/quorbix}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../e2e/xsession.sh
source "$here/../e2e/xsession.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "mounting the slow drive needs root"
{ exec 9<>/dev/fuse; } 2>/dev/null || skip "/dev/fuse cannot be opened"
exec 9>&-
python=/usr/bin/python3
"$python" -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
"$python" -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null ||
  skip "python3-gi is not installed"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
command -v gdbus >/dev/null || skip "libglib2.0-bin (gdbus) is not installed"
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || skip "at-spi2-core is not installed"

xsession_start quorbix-e2e-slowdrive
work=$(cd "$work" && pwd -P)
mnt=$work/files
backing=$work/backing
ctl=$work/control
mkdir -p "$mnt" "$backing" "$ctl"
# Everything the desktop's services keep stays in the test's directory.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

bus_pid=
a11y_pid=
fs_pid=
watch_pid=
slowdrive_cleanup() {
  [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$prog_pid" ] && wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  unmount_drive
  # The launcher's group: it, the accessibility bus and the registry that bus started.
  [ -n "$a11y_pid" ] && kill -- "-$a11y_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  xsession_cleanup
}
trap slowdrive_cleanup EXIT

# A session bus of the test's own, with the accessibility bus launcher on it, as a desktop
# session has them; the program joins the accessibility bus as it starts.
dbus-daemon --session --nofork --address="unix:path=$work/session.bus" --print-address=3 \
  3>"$work/session.address" >/dev/null 2>"$work/dbus.log" &
bus_pid=$!
wait_for "the session bus" test -s "$work/session.address"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session.address")
setsid "$launcher" --launch-immediately >"$work/a11y.log" 2>&1 &
a11y_pid=$!
a11y_bus() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1
}
wait_for "the accessibility bus" a11y_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
atspi() { "$python" "$here/atspi.py" "$@"; }

# The drive: $backing seen through the slow passthrough at $mnt. `--hold-at N` holds up its
# Nth rename until the test lets it go on.
mount_drive() {
  rm -f "$ctl"/*
  "$python" "$here/slowfs.py" "$backing" "$mnt" --control "$ctl" "$@" >"$work/slowfs.log" 2>&1 &
  fs_pid=$!
  wait_for "the slow drive to be mounted" mountpoint -q "$mnt"
}
unmount_drive() {
  if mountpoint -q "$mnt" 2>/dev/null; then
    fusermount -u "$mnt" 2>/dev/null || fusermount -uz "$mnt" 2>/dev/null || true
  fi
  [ -n "$fs_pid" ] && { kill "$fs_pid" 2>/dev/null || true; wait "$fs_pid" 2>/dev/null || true; }
  fs_pid=
}

# The 400 files img001.jpg ... img400.jpg, made beside the drive (a quick way to its files).
originals() { for i in $(seq -f '%03g' 1 400); do echo "img$i.jpg"; done; }
make_files() {
  rm -f "$backing"/*
  local f
  for f in $(originals); do printf '%s' "$f" >"$backing/$f"; done
}
# The template "*-slow" numbers each file by its place in the list: img040.jpg becomes
# img040-slow40.jpg.
new_name() { echo "img$1-slow$((10#$1)).jpg"; }
renamed_count() { (cd "$backing" && ls -A | grep -c -- '-slow' || true); }
# Whether that count is now $1 (or, with -ge, at least $2), asked anew at each call.
renamed() {
  if [ "$1" = -ge ]; then [ "$(renamed_count)" -ge "$2" ]; else [ "$(renamed_count)" = "$1" ]; fi
}
# What fail shows of the files: a count, not 400 names.
names() { echo "$(renamed_count) of 400 renamed, $(ls -A "$backing" | wc -l) files"; }
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
# As wait_for, for conditions a batch of 400 slow renames takes a while to meet: up to 120 s.
wait_long() { wait_tenths=1200 wait_for "$@"; }

# From the directory list: Tab to the file list, select all, Tab to the name field, the
# template, Rename; the confirmation window comes up.
start_batch() {
  focus_window "QUORBIX"
  xdotool key --delay 50 Tab ctrl+a Tab
  xdotool type --delay 30 '*-slow'
  xdotool key alt+r
  focus_window "SHOW NAMES"
}
history=$XDG_STATE_HOME/quorbix/history
home=$XDG_STATE_HOME/quorbix/1

# --- A batch of 400, asked over the accessibility bus while it runs.
make_files
mount_drive
start_program "$mnt"
start_batch
atspi watch "$work/watch.stop" >"$work/watch.out" 2>"$work/watch.err" &
watch_pid=$!
xdotool key Return
wait_long "all 400 renames" renamed 400
wait_for "the confirmation window to close" gone "SHOW NAMES"
touch "$work/watch.stop"
status=0
wait "$watch_pid" || status=$?
watch_pid=
[ "$status" = 0 ] || fail "the program did not answer the accessibility bus: $(cat "$work/watch.err")"
slowest=$(sed -n 's/^slowest_ms //p' "$work/watch.out")
read -r -a values <<<"$(sed -n 's/^values //p' "$work/watch.out")"
echo "the program answered the accessibility bus within ${slowest} ms each time"
echo "the progress display showed ${#values[@]} values: ${values[*]}"
[ "${#values[@]}" -ge 3 ] || fail "the progress display did not change as the batch went on"
for ((i = 1; i < ${#values[@]}; ++i)); do
  [ "${values[i]}" -gt "${values[i - 1]}" ] || fail "the progress went back: ${values[*]}"
done
[ "${values[-1]}" -le 400 ] || fail "the progress went past the 400 planned: ${values[*]}"
for i in $(seq -f '%03g' 1 400); do
  [ "$(cat "$backing/$(new_name "$i")")" = "img$i.jpg" ] || fail "$(new_name "$i") is not img$i.jpg"
done
shown "Files not renamed:" && fail "the batch of 400 shows a failure window"
exit_program
unmount_drive

# --- The same batch, stopped with Escape while the drive holds its 40th rename.
make_files
mount_drive --hold-at 40
start_program "$mnt"
start_batch
xdotool key Return
wait_long "the 40th rename to be held up" test -e "$ctl/held"
[ "$(renamed_count)" = 39 ] || fail "$(renamed_count) renames before the 40th, not 39"
focus_window "SHOW NAMES"
xdotool key Escape
stopping="Stopping the batch after the rename in progress."
wait_for "the progress display to say the batch stops" \
  eval '[ "$(atspi progress-name)" = "$stopping" ]'
echo "Escape taken while the 40th rename is in progress"
echo >"$ctl/release"
wait_long "the failure window" shown "Files not renamed:"
[ "$(renamed_count)" = 40 ] || fail "$(renamed_count) files renamed, not the 40 begun before the stop"
for i in $(seq -f '%03g' 1 40); do
  [ -e "$backing/$(new_name "$i")" ] || fail "$(new_name "$i") was not renamed before the stop"
done
expected=$work/not-carried-out
for i in $(seq -f '%03g' 41 400); do printf 'img%s.jpg > %s\r\n' "$i" "$(new_name "$i")"; done >"$expected"
cmp -s "$home/unnameable" "$expected" ||
  fail "\"unnameable\" does not hold the 360 entries not carried out:
$(diff <(tr -d '\r' <"$expected") <(tr -d '\r' <"$home/unnameable") | head -n 5)"
rows=$(atspi rows "Files not renamed:")
[ "$rows" = 360 ] || fail "the failure window lists $rows entries, not the 360 not carried out"
stopped=$(cd "$history" && ls | grep ' files (stopped)\.und$' || true)
[ -n "$stopped" ] || fail "no history file named as stopped: $(ls "$history")"
[ "$(wc -l <"$history/$stopped")" = 41 ] ||
  fail "the history's $stopped does not hold the directory and the 40 renames"
echo "stopped after 40 renames; the other 360 are listed, and the history has $stopped"

focus_window "QUORBIX"
xdotool key alt+u
focus_window "UNDO LAST"
xdotool key alt+y
focus_window "SHOW NAMES"
xdotool key Return
wait_long "the undo of the 40 renames" renamed 0
# Keys sent before its window has gone would come while the batch still runs, and not be taken.
wait_for "the confirmation window to close" gone "SHOW NAMES"
[ "$(ls -A "$backing")" = "$(originals)" ] || fail "UNDO did not give every file its old name"
for f in $(originals); do [ "$(cat "$backing/$f")" = "$f" ] || fail "$f does not hold its bytes"; done
echo "UNDO gave all 400 files their old names back"
exit_program

# --- The system ends the program while a batch runs.
start_program "$mnt"
start_batch
xdotool key Return
# Once the batch shows its progress, which it does only after half a second, while the windows
# take their events beside it.
running="Renaming the files. Escape or the close box stops the batch after the rename in progress."
wait_long "the progress display" eval '[ "$(atspi progress-name)" = "$running" ]'
kill -TERM "$prog_pid"
status=0
wait "$prog_pid" || status=$?
prog_pid=
[ "$status" = 0 ] || fail "the program ended with status $status after SIGTERM, not 0"
made=$(renamed_count)
interrupted=$(cd "$history" && ls | grep ' files (interrupted)\.und$' || true)
[ -n "$interrupted" ] || fail "no history file named as interrupted: $(ls "$history")"
[ "$(($(wc -l <"$history/$interrupted") - 1))" = "$made" ] ||
  fail "the history's $interrupted does not hold the $made renames made"
[ "$made" -lt 400 ] || fail "the batch went on to its end after SIGTERM"
# The program closed as EXIT closes it, once the batch was over.
for f in oldname newname renlist undolist; do
  [ ! -e "$home/$f" ] || fail "working file $f left behind after SIGTERM"
done
echo "SIGTERM stopped the batch after $made renames, each in the history"
echo "PASS"
