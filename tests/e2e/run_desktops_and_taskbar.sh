#!/usr/bin/env bash
# The installed program under real window managers with several virtual desktops, XFCE's xfwm4
# (with its compositor) and then openbox, each on a display of its own:
#  - the main window and a print window (of a photo a second launch hands over) open on the
#    desktop the user looks at, and are still on the screen after the user switches to another
#    desktop;
#  - the taskbar and the pager (the managed windows without the skip-taskbar or skip-pager
#    state) list the main window and nothing else: not the splash, not the print window, not
#    the About window shown again from the menu after the splash was hidden, and the flash
#    overlays are not managed windows at all.
# Screenshots of every step are kept in the artifacts folder, one folder per window manager.
# A window manager that cannot start here is left out; with neither, the test is skipped.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1400x1000 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"

e2e_session <<'SESSION'
wm=$5
artifacts=$artifacts/$wm
mkdir -p "$artifacts"
e2e_home "$work/$wm"
mkdir -p "$HOME/.config"
printf '<?xml version="1.0"?><root><AlertWindowSmall>no</AlertWindowSmall><soundEffect>no</soundEffect><FlashEffect>yes</FlashEffect></root>' \
  >"$prefs"
xsetroot -solid '#5d6d7e'
e2e_window_manager "$wm"

hex() { printf '0x%x' "$1"; }
states() { xprop -id "$1" _NET_WM_STATE 2>/dev/null || true; }
root_number() { xprop -root "$1" | awk '{print $NF}'; }
size_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "${WIDTH}x${HEIGHT}"; }
# The main window: the program's 256 x 256 window named as the program (the flash overlays may
# carry the same name).
main_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '^kelvara$' 2>/dev/null); do
    [ "$(size_of "$id")" = 256x256 ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_main() {
  for _ in $(seq 1 $(($1 * 10))); do main_window && return 0; sleep 0.1; done
  return 1
}
# A flash overlay on the screen: a window over the whole screen that no window manager manages.
flash_overlay() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ && / 1280x900\+0\+0 / {print $1}'); do
    viewable "$id" && xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && { echo "$id"; return 0; }
  done
  return 1
}
# The managed windows a taskbar (TASKBAR) or a pager (PAGER) shows.
listed_in() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' || true); do
    states "$id" | grep -q "_NET_WM_STATE_SKIP_$1" || echo "$id"
  done
}
# The checks below are polled until they pass (check_within): the window manager takes in a
# window, and the states a program asks for once it is shown, in its own time. Each says in
# problem why it does not pass.
# The taskbar and the pager list the main window alone (nothing while it is not shown yet).
lists_right() { # moment
  local kind listed expected=""
  [ -n "${main:-}" ] && expected=$(hex "$main")
  for kind in TASKBAR PAGER; do
    listed=$(listed_in $kind | tr '\n' ' ' | sed 's/ $//')
    [ "$listed" = "$expected" ] ||
      { problem="$1: the ${kind,,} lists '$listed' where it should list '${expected:-nothing}'"; return 1; }
  done
}
check_lists() { check_within 5 lists_right "$1"; }
out_of_lists() { # window, what
  local s
  s=$(states "$1")
  [[ $s == *_NET_WM_STATE_SKIP_TASKBAR* && $s == *_NET_WM_STATE_SKIP_PAGER* ]] ||
    { problem="$2 is not kept out of the taskbar and the pager: $s"; return 1; }
}
check_out_of_lists() { check_within 5 out_of_lists "$1" "$2"; }
on_every_desktop() { # window, what
  viewable "$1" || { problem="$2 is not on the screen on desktop $(root_number _NET_CURRENT_DESKTOP)"; return 1; }
  local desktop
  desktop=$(xprop -id "$1" _NET_WM_DESKTOP | awk '{print $NF}')
  [ "$desktop" = 4294967295 ] || { problem="$2 lies on desktop $desktop alone"; return 1; }
}
check_on_every_desktop() { check_within 5 on_every_desktop "$1" "$2"; }
in_no_list_left_out() { # window, what
  [[ $(states "$1") != *SKIP* ]] || { problem="$2 is kept out of a list: $(states "$1")"; return 1; }
}
on_desktop() { [ "$(root_number _NET_CURRENT_DESKTOP)" = "$1" ]; }

desktops=$(root_number _NET_NUMBER_OF_DESKTOPS)
[ "$desktops" -ge 2 ] || fail "$wm offers $desktops desktop"
[ "$(root_number _NET_CURRENT_DESKTOP)" = 0 ] || fail "$wm starts on desktop $(root_number _NET_CURRENT_DESKTOP)"

echo "== $wm: launch on the first of $desktops desktops"
app_err=$artifacts/kelvara.log
"$prefix/bin/kelvara" >"$app_err" 2>&1 &
app=$!
splash=$(wait_window '^about$' 10) || fail "no splash on the desktop looked at"
shot 01-splash
check_out_of_lists "$splash" "the splash"
main=
check_lists "with the splash"
main=$(wait_main 15) || fail "no main window on the desktop looked at"
check_on_every_desktop "$main" "the main window"
check_within 5 in_no_list_left_out "$main" "the main window"
check_lists "with the main window"

echo "== $wm: a photo handed over by a second launch"
"$prefix/bin/kelvara" "$work/photo.jpg" >"$artifacts/kelvara-second.log" 2>&1 ||
  fail "the second launch failed"
overlay=
for _ in $(seq 1 150); do overlay=$(flash_overlay) && break; sleep 0.1; done
[ -n "$overlay" ] || fail "no flash overlay seen"
check_lists "during the flash"
shot 02-flash
print=$(wait_window '^photo\.jpg$' 30) || fail "no print window on the desktop looked at"
for _ in $(seq 1 100); do flash_overlay >/dev/null || break; sleep 0.1; done
flash_overlay >/dev/null && fail "the flash does not end"
wait_still "$print" 10 || fail "the print window does not come to rest"
shot 03-main-window-and-print
check_on_every_desktop "$main" "the main window"
check_on_every_desktop "$print" "the print window"
check_out_of_lists "$print" "the print window"
check_lists "with the main window and a print"

for desktop in 1 $((desktops - 1)); do
  echo "== $wm: switch to desktop $((desktop + 1))"
  wmctrl -s "$desktop"
  wait_until 5 on_desktop "$desktop" || fail "$wm did not switch to desktop $((desktop + 1))"
  shot "04-desktop-$((desktop + 1))"
  check_on_every_desktop "$main" "the main window"
  check_on_every_desktop "$print" "the print window"
done

echo "== $wm: the About window, shown again from the menu"
read -r mx my < <(centre_of "$main")
xdotool mousemove "$mx" "$my" click 3
wait_menus 1 10 || fail "no menu on the main window"
xdotool key Down Right
wait_menus 2 10 || fail "no File menu"
shot 05-file-menu
xdotool key Down Return
about=$(wait_window '^about$' 10) || fail "no About window"
shot 06-about
check_out_of_lists "$about" "the About window"
check_lists "with the About window"

kill "$app"
wait_exit "$app" 10 || fail "still running"
echo "desktops and taskbar under $wm: all steps passed"
SESSION

ran=0
for wm in xfwm4 openbox; do
  step "the session under $wm"
  status=0
  e2e_run_session "$wm" || status=$?
  case $status in
    0) ran=$((ran + 1)) ;;
    77) echo "left out: $wm" ;;
    *) exit 1 ;;
  esac
done
[ "$ran" -gt 0 ] || { echo "SKIP: no window manager could start"; exit 77; }
