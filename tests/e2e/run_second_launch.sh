#!/usr/bin/env bash
# The installed program launched twice with a fresh home folder, the main window never dragged or
# clicked: the first launch keeps a place never set in the preference file (three commas), and
# the second launch puts the main window where the first did, not in the screen's corner. Without
# a window manager and under openbox.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"

e2e_session <<'SESSION'
e2e_desktop

# Launches, waits for the main window, prints its place and ends the program as a session end
# does (a Quit without the question, so the preference file is written).
launch() { # log name
  "$prefix/bin/kelvara" >"$artifacts/kelvara-$1.log" 2>&1 &
  local app=$! main
  main=$(wait_window '^kelvara$' 15) || fail "$1: no main window"
  wait_still "$main" 10 || fail "$1: the main window does not keep still"
  shot "$1"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  kill -TERM "$app"
  wait_exit "$app" 20 || fail "$1: still running after SIGTERM"
  [ "$exit_code" = 0 ] || fail "$1: exit code $exit_code"
  echo "$X,$Y"
}

twice() { # where
  e2e_home "$work/$1"
  local first second
  first=$(launch "$1-first") || fail "$first"
  grep -q '<windPos>,,,</windPos>' "$prefs" || fail "$1: a place was kept: $(cat "$prefs")"
  second=$(launch "$1-second") || fail "$second"
  echo "$1: first launch at $first, second at $second"
  [ "$first" = "$second" ] || fail "$1: the second launch put the main window at $second, the first at $first"
  [ "$second" != "0,0" ] || fail "$1: the main window is in the screen's corner"
}

echo "== without a window manager"
twice no-window-manager
echo "== under openbox"
e2e_window_manager openbox
twice openbox
kill "$wm_pid"
echo "second launch: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session
