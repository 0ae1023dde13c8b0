#!/usr/bin/env bash
# The installed program under real window managers with several virtual desktops, XFCE's xfwm4
# (with its compositor), openbox and GNOME's mutter, each on a display of its own:
#  - the main window and a print window (of a photo a second launch hands over) open on the
#    desktop the user looks at, and are still on the screen after the user switches to another
#    desktop;
#  - the main window stays on every desktop before, while and after the program's dialogs show:
#    the Quit question (cancelled with Escape on the first desktop, with its Cancel button on
#    another), Preferences and the About window. mutter moves a window onto the desktop in view,
#    off all the others, when a dialog that belongs to it is activated, which Qt does with every
#    modal one;
#  - the taskbar and the pager (the managed windows without the skip-taskbar or skip-pager
#    state) list the main window and nothing else: not the splash, not the print window, not
#    the About window shown again from the menu after the splash was hidden, and the flash
#    overlays are not managed windows at all.
# Screenshots of every step are kept in the artifacts folder, one folder per window manager.
# A window manager that cannot start here is left out; with none of them, the test is skipped.
#   run_desktops_and_taskbar.sh <build> <artifacts> [window manager...]   default: all three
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
  local id size seen=""
  for id in $(xdotool search --onlyvisible --name '^kelvara$' 2>/dev/null); do
    size=$(size_of "$id")
    [ "$size" = 256x256 ] && { echo "$id"; return 0; }
    seen+=" $id $size"
  done
  reading="on the screen and named /^kelvara$/, none 256x256:${seen:- none}"
  return 1
}
wait_main() { wait_until "$1" main_window; }
# A flash overlay on the screen: a window of the program's over the whole screen that no window
# manager manages (mutter keeps one of its own there, under every window).
flash_overlay() {
  local id whole
  whole=$(xwininfo -root -children | awk '$1 ~ /^0x/ && / 1280x900\+0\+0 / {print $1}')
  for id in $whole; do
    viewable "$id" && xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
      xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"kelvara"' && { echo "$id"; return 0; }
  done
  reading="over the whole screen, none of them the program's overlay on the screen: $(echo ${whole:-none})"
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
# The taskbar and the pager list the main window alone (nothing while it is not shown yet: on
# a busy machine it may come while the splash is still checked).
lists_right() { # moment
  local kind listed shown expected=""
  shown=${main:-$(main_window || true)}
  [ -n "$shown" ] && expected=$(hex "$shown")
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
# The main window lies on every desktop and is sticky, the state xfwm4 and mutter list for such a
# window (openbox lists none).
main_on_every_desktop() { # moment
  on_every_desktop "$main" "$1: the main window" || return 1
  [ "$wm" = openbox ] || [[ $(states "$main") == *_NET_WM_STATE_STICKY* ]] ||
    { problem="$1: the main window is not sticky: $(states "$main")"; return 1; }
}
check_main() { check_within 5 main_on_every_desktop "$1"; }
# The Quit question: the program's window named as the program's display name (the main window
# and the flash overlays carry its lower-case name, which xdotool's search does not tell apart).
quit_question() {
  local id
  for id in $(xdotool search --onlyvisible --name '^kelvara$' 2>/dev/null); do
    xprop -id "$id" WM_NAME 2>/dev/null | grep -q '"Kelvara"' && { echo "$id"; return 0; }
  done
  return 1
}
no_quit_question() { ! quit_question >/dev/null; }
ask_to_quit() { # moment
  read -r mx my < <(centre_of "$main")
  xdotool mousemove "$mx" "$my" click 1
  xdotool key ctrl+q
  wait_until 10 quit_question >/dev/null || fail "$1: no Quit question"
}
# Opens the main window's File menu and picks an item with the keys given.
file_menu() { # keys...
  read -r mx my < <(centre_of "$main")
  xdotool mousemove "$mx" "$my" click 3
  wait_menus 1 10 || fail "no menu on the main window"
  xdotool key Down Right
  wait_menus 2 10 || fail "no File menu"
  xdotool key "$@"
}
# Where a window's own area lies on the screen (xdotool's geometry is off by the frame under
# mutter).
client_origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {print x, $NF}'; }
switch_to() { # desktop
  wmctrl -s "$1"
  wait_until 5 on_desktop "$1" || fail "$wm did not switch to desktop $(($1 + 1))"
}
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
# The splash shows for three seconds: checked before the screenshot, which takes its time.
check_out_of_lists "$splash" "the splash"
shot 01-splash
main=
check_lists "with the splash"
main=$(wait_main 15) || fail "no main window on the desktop looked at"
check_on_every_desktop "$main" "the main window"
check_within 5 in_no_list_left_out "$main" "the main window"
check_lists "with the main window"

echo "== $wm: a photo handed over by a second launch"
"$prefix/bin/kelvara" "$work/photo.jpg" >"$artifacts/kelvara-second.log" 2>&1 ||
  fail "the second launch failed"
overlay=$(wait_until 15 flash_overlay) || fail "no flash overlay seen"
check_lists "during the flash"
shot 02-flash
print=$(wait_window '^photo\.jpg$' 30) || fail "no print window on the desktop looked at"
no_flash_overlay() { ! overlay=$(flash_overlay) || { reading="the flash overlay $(window_label "$overlay")"; return 1; }; }
wait_until 10 no_flash_overlay || fail "the flash does not end"
wait_still "$print" 10 || fail "the print window does not come to rest"
shot 03-main-window-and-print
check_on_every_desktop "$main" "the main window"
check_on_every_desktop "$print" "the print window"
check_out_of_lists "$print" "the print window"
check_lists "with the main window and a print"

for desktop in 1 $((desktops - 1)); do
  echo "== $wm: switch to desktop $((desktop + 1))"
  switch_to "$desktop"
  shot "04-desktop-$((desktop + 1))"
  check_on_every_desktop "$main" "the main window"
  check_on_every_desktop "$print" "the print window"
done

echo "== $wm: the Quit question on desktop 1, cancelled with Escape"
switch_to 0
check_main "before the Quit question"
ask_to_quit "on desktop 1"
check_main "with the Quit question up"
shot 05-quit-question
xdotool key Escape
wait_until 10 no_quit_question || fail "the Quit question stays after Escape"
kill -0 "$app" 2>/dev/null || fail "the program quit although the question was cancelled"
check_main "after Escape"
switch_to 1
check_main "after Escape, on desktop 2"
shot 06-after-escape-on-desktop-2

echo "== $wm: the Quit question on desktop 2, cancelled with its Cancel button"
ask_to_quit "on desktop 2"
check_main "with the Quit question up on desktop 2"
shot 07-quit-question-on-desktop-2
xdotool key Tab space # from Yes, which has the focus, to Cancel, and press it
wait_until 10 no_quit_question || fail "the Quit question stays after Cancel"
kill -0 "$app" 2>/dev/null || fail "the program quit although the question was cancelled"
check_main "after Cancel"
switch_to $((desktops - 1))
check_main "after Cancel, on desktop $desktops"
shot 08-after-cancel-on-desktop-$desktops
switch_to 0

echo "== $wm: Preferences"
file_menu Down Down Return
prefs_window=$(wait_window '^Preferences$' 10) || fail "no Preferences window"
check_main "with Preferences open"
shot 09-preferences
read -r X Y < <(client_origin "$prefs_window")
xdotool mousemove $((X + 60)) $((Y + 287)) click 1 # Cancel (Escape keeps the window)
wait_gone '^Preferences$' 10 || fail "the Preferences window stays after Cancel"
check_main "after Preferences"

echo "== $wm: the About window, shown again from the menu"
file_menu Down Return
about=$(wait_window '^about$' 10) || fail "no About window"
shot 10-about
check_out_of_lists "$about" "the About window"
check_lists "with the About window"
check_main "with the About window"
read -r X Y < <(client_origin "$about")
xdotool mousemove $((X + 600)) $((Y + 200)) click 1 # a click anywhere sends it away
wait_gone '^about$' 10 || fail "the About window stays after a click"
check_main "after the About window"

kill "$app"
wait_exit "$app" 10 || fail "still running"
echo "desktops and taskbar under $wm: all steps passed"
SESSION

window_managers=("${@:3}")
((${#window_managers[@]})) || window_managers=(xfwm4 openbox mutter)
ran=0
for wm in "${window_managers[@]}"; do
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
