#!/usr/bin/env bash
# The installed program on a Wayland desktop: a real Wayland compositor (weston, headless) beside
# an X display (Xvfb, standing in for XWayland). With the session marked Wayland, Kelvara runs
# through the X display, where it can place and move its windows: the splash and the main window
# show there and a drag moves the main window. The user's choice of Wayland is kept, and without
# a reachable X display Kelvara still runs, as a Wayland client; there its print comes out without
# the terminal filling with "This plugin does not support setting window opacity".
# Skipped (exit 77) where weston or Qt's Wayland plugin is not there to make the comparison.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
command -v weston >/dev/null || { echo "SKIP: no weston"; exit 77; }

step "install into a temporary prefix"
e2e_install "$build" "$prefix"

e2e_session <<'SESSION'
e2e_home "$work"
xsetroot -solid '#5d6d7e'

echo "== a headless Wayland compositor"
socket=kelvara-e2e-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$artifacts/weston.log" 2>&1 &
weston=$!
trap 'kill "$weston" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "SKIP: weston did not start"; exit 77; }

# Starts Kelvara in a Wayland session with these extra settings and, after "--", these arguments;
# its pid in app.
launch() { # log name, settings... [-- arguments...]
  local log=$artifacts/kelvara-$1.log settings=(); shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client "${settings[@]}" \
    "$prefix/bin/kelvara" "$@" >"$log" 2>&1 &
  app=$!
}
# A Wayland client of weston: its protocol trace shows the registry request.
on_wayland() { grep -q 'wl_display@1.get_registry' "$artifacts/kelvara-$1.log"; }
stop() { kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; }

echo "== the user chose Wayland: Kelvara is a Wayland client, and prints there quietly"
convert -size 1800x1300 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"
launch user-wayland QT_QPA_PLATFORM=wayland -- "$work/photo.jpg"
log=$artifacts/kelvara-user-wayland.log
sleep 4
kill -0 "$app" 2>/dev/null || { echo "SKIP: Qt cannot run on Wayland here"; cat "$log"; exit 77; }
on_wayland user-wayland || fail "not connected to the compositor"
[ -z "$(window '^(about|kelvara)$')" ] || fail "a window on the X display although Wayland was chosen"
# The print window is titled once it is shown; its transition takes a fraction of a second.
wait_until 40 grep -q 'set_title("photo.jpg")' "$log" || fail "no print window on Wayland"
sleep 1
stop
if grep -F 'does not support setting window opacity' "$log"; then fail "Wayland asked for window opacity"; fi

echo "== a Wayland session with an X display: Kelvara runs through it"
launch xwayland
wait_window '^about$' 15 >/dev/null || fail "no splash on the X display"
shot 01-splash-on-x
main=$(wait_window '^kelvara$' 15) || fail "no main window on the X display"
! on_wayland xwayland || fail "connected to the compositor as well"
eval "$(xdotool getwindowgeometry --shell "$main")"
before="$X,$Y" expected="$((X + 120)),$((Y + 80))"
xdotool mousemove $((X + 128)) $((Y + 128)) mousedown 1
for _ in $(seq 1 10); do xdotool mousemove_relative -- 12 8; sleep 0.05; done
xdotool mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window dragged from $before to $X,$Y"
[ "$X,$Y" = "$expected" ] || fail "the main window is at $X,$Y after a drag from $before, not at $expected"
shot 02-dragged
stop

echo "== a Wayland session whose X display does not answer: Kelvara runs on Wayland"
launch no-x DISPLAY=:99999
sleep 4
kill -0 "$app" 2>/dev/null || fail "did not start without an X display: $(cat "$artifacts/kelvara-no-x.log")"
on_wayland no-x || fail "not connected to the compositor"
stop
echo "Wayland desktop: all steps passed"
SESSION

step "run the session under Xvfb beside weston"
e2e_run_session
