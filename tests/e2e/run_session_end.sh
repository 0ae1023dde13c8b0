#!/usr/bin/env bash
# The installed program at the end of a session. The X server going away under it (a logout, a
# closed remote session) ends it without a crash: no segmentation fault, no core, whether it is
# still at its splash or a print is developing. SIGTERM and SIGHUP close it like a Quit that needs
# no question: after a drag of the main window the new place is in the preference file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1800x1200 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"

# The X server goes away: an Xvfb of our own, killed under the running program.
x_server_gone() { # case name, photo or empty, window to wait for
  local name=$1 photo=$2 until=$3 run=$work/run-$1
  step "X server gone: $name"
  mkdir -p "$run"
  e2e_home "$work/$name"
  Xvfb -displayfd 5 -screen 0 1280x900x24 -nolisten tcp -noreset 5>"$run/display" >/dev/null 2>&1 &
  xpid=$!
  wait_file "$run/display" 10 || fail "no X server"
  export DISPLAY=:$(cat "$run/display")
  xcompmgr -n >/dev/null 2>&1 &
  # A crash would leave its core here.
  (cd "$run" && ulimit -c unlimited && exec "$prefix/bin/kelvara" $photo) >"$artifacts/kelvara-$name.log" 2>&1 &
  local app=$!
  wait_window "$until" 30 >/dev/null || fail "$name: no window $until"
  sleep 1
  shot "x-gone-$name"
  kill "$xpid"; wait "$xpid" 2>/dev/null || true; xpid=
  wait_exit "$app" 15 || fail "$name: still running without its X server"
  echo "exit code $exit_code"
  [ "$exit_code" -lt 128 ] || fail "$name: ended by signal $((exit_code - 128)) (a crash)"
  ! ls "$run"/core* >/dev/null 2>&1 || fail "$name: core dumped"
  grep -qi 'segmentation' "$artifacts/kelvara-$name.log" && fail "$name: segmentation fault" || true
}
x_server_gone splash "" '^about$'
x_server_gone print "$work/photo.jpg" '^photo\.jpg$'

e2e_session <<'SESSION'
e2e_desktop

# Drags the main window by (dx, dy), sends the signal, and expects the new place in the file.
drag_then_signal() { # signal, photo or empty
  local sig=$1 photo=$2
  echo "== SIG$sig after a drag"
  e2e_home "$work/$sig"
  "$prefix/bin/kelvara" $photo >"$artifacts/kelvara-$sig.log" 2>&1 &
  local app=$!
  local main
  main=$(wait_window '^kelvara$' 15) || fail "no main window"
  [ -z "$photo" ] || wait_window '^photo\.jpg$' 30 >/dev/null || fail "no print window"
  read -r mx my < <(centre_of "$main")
  xdotool mousemove "$mx" "$my" mousedown 1
  for _ in $(seq 1 12); do xdotool mousemove_relative -- -15 10; sleep 0.05; done
  xdotool mouseup 1
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$main")"
  shot "dragged-$sig"
  kill -"$sig" "$app"
  wait_exit "$app" 20 || fail "SIG$sig: still running"
  [ "$exit_code" = 0 ] || fail "SIG$sig: exit code $exit_code"
  grep -q "<windPos>$X,$Y,256,256</windPos>" "$prefs" || fail "SIG$sig: not at $X,$Y in $(cat "$prefs" 2>/dev/null)"
  echo "SIG$sig: main window at $X,$Y kept"
}
drag_then_signal TERM "$work/photo.jpg"
drag_then_signal HUP ""
SESSION

step "SIGTERM and SIGHUP under Xvfb"
e2e_run_session
echo "session end: all steps passed"
