#!/usr/bin/env bash
# A print that cannot be written, as the user meets it on the installed program under Xvfb: the
# Pictures folder on a full file system and "Develop now", then the Pictures folder read-only and
# a name typed in the save dialog, on another full file system. Each time a message says so (the
# screenshots show its text: the system's reason and the file's path) and nothing is left on the
# disk. The small file systems need the right to mount (root); without it the test is skipped.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

mkdir "$work/probe"
if ! mount -t tmpfs -o size=16k kelvara-e2e "$work/probe" 2>/dev/null; then
  echo "SKIP: no file system can be mounted here"
  exit 77
fi
umount "$work/probe"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1800x1200 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"

e2e_session <<'SESSION'
e2e_home "$work"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
# File systems of four pages: a print does not fit.
mount -t tmpfs -o size=16k kelvara-e2e "$HOME/Pictures"
mount -t tmpfs -o size=16k kelvara-e2e "$elsewhere"
trap 'umount -l "$HOME/Pictures" "$elsewhere"' EXIT

xsetroot -solid '#5d6d7e'
xcompmgr -n >/dev/null 2>&1 &
launch() { # log name
  "$prefix/bin/kelvara" "$work/photo.jpg" >"$artifacts/$1.log" 2>&1 &
  app=$!
  main=$(wait_window '^kelvara$' 15) || fail "no main window"
  print=$(wait_window '^photo\.jpg$' 30) || fail "no print window"
  sleep 1
}
develop_now() {
  print_menu "$print"
  xdotool key Down Return
}
message() { # screenshot name: waits for a message, photographs it for a person to read, answers it
  wait_until 30 message_shown "$main" >/dev/null || fail "no message for $1"
  shot "$1"
  xdotool key Return
  wait_until 10 message_gone "" "$main" || fail "message $1 still shown"
}
stop() { kill "$app"; wait_exit "$app" 10 || fail "still running"; }

echo "== the searched name, on a full Pictures folder"
launch kelvara-1
develop_now
message 01-searched-name-error
[ -z "$(ls -A "$HOME/Pictures")" ] || fail "left in Pictures: $(ls -A "$HOME/Pictures")"
stop

echo "== Pictures read-only: a name from the save dialog, on another full disk"
mount -o remount,ro "$HOME/Pictures"
launch kelvara-2
develop_now
message 02-locked-folder
wait_window '^Save as\.\.\.$' 10 >/dev/null || fail "no save dialog"
xdotool key ctrl+a
xdotool type --delay 20 "$elsewhere/chosen.jpg"
shot 03-save-dialog
xdotool key Return
message 04-chosen-name-error
[ -z "$(ls -A "$elsewhere")" ] || fail "left elsewhere: $(ls -A "$elsewhere")"
stop
echo "save errors: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session
