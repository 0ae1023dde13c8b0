#!/usr/bin/env bash
# Installs Kelvara and opens a photo under a real window manager while the compositing manager
# comes and goes: openbox with xcompmgr stopped and started again, and xfwm4 with its own
# compositor switched off and on as XFCE's settings do it. Each time, the see-through corners of
# the main window and of the tilted print show the desktop and both pictures are drawn; while
# something composites, the pointer over those corners is over the desktop, not over a Kelvara
# window, and a drag from there moves nothing.
# Screenshots of every step are kept in the artifacts folder for a person to look at.
#   run_compositor_changes.sh <build> <artifacts> [openbox | xfwm4...]   default: both
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1800x1200 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"

e2e_session <<'SESSION'
wm=$5
wait_compositing=$6
artifacts=$artifacts/$wm
mkdir -p "$artifacts"
e2e_home "$work/$wm"

case "$wm" in
  openbox)
    e2e_window_manager openbox
    compositor() { # on|off
      if [ "$1" = on ]; then
        xcompmgr -n >/dev/null 2>&1 &
        cm_pid=$!
      else
        kill "$cm_pid"; wait "$cm_pid" 2>/dev/null || true
      fi
    }
    ;;
  xfwm4)
    command -v xfconf-query >/dev/null || { echo "SKIP: xfconf-query is not installed"; exit 77; }
    e2e_window_manager xfwm4
    # What XFCE's window manager settings do; xfwm4 follows the setting at once.
    compositor() {
      xfconf-query -c xfwm4 -p /general/use_compositing -n -t bool -s "$([ "$1" = on ] && echo true || echo false)"
    }
    ;;
esac
xsetroot -solid '#5d6d7e' # after the window manager: the server keeps it while a client is connected
compositor on
"$wait_compositing" on || fail "no compositing manager came"

mkdir -p "$(dirname "$prefs")"
printf '<?xml version="1.0"?><root><AlertWindowSmall>no</AlertWindowSmall><soundEffect>no</soundEffect><FlashEffect>no</FlashEffect><ThumbRotation>40</ThumbRotation><windPos>300,300,256,256</windPos></root>' >"$prefs"
app_err=$artifacts/kelvara.log
"$prefix/bin/kelvara" "$work/photo.jpg" >"$app_err" 2>&1 &
app=$!
main=$(wait_window '^kelvara$' 15) || fail "no main window"
print=$(wait_window '^photo\.jpg$' 30) || fail "no print window"
wait_still "$print" 10 || fail "the print window does not come to rest"
root=$(( $(xwininfo -root | awk '/Window id:/ {print $4}') ))

geometry() { xdotool getwindowgeometry --shell "$1" | tr '\n' ' '; }
# A see-through point of each window, in screen coordinates: the icon's top-left corner; the
# print's bottom-right one (the card, turned, lies in the top-left 235 x 235 of its window).
clear_point() { # window
  eval "$(xdotool getwindowgeometry --shell "$1")"
  if [ "$1" = "$main" ]; then echo "$((X + 3)) $((Y + 3))"; else echo "$((X + WIDTH - 4)) $((Y + HEIGHT - 4))"; fi
}
hex() { convert "$1" -format "%[hex:p{$2,$3}]" info:; } # image x y
# The screen's top-left corner holds nothing but the desktop.
look_is_right() { # screenshot
  local desktop x y w
  desktop=$(hex "$1" 5 5)
  for w in "$main" "$print"; do
    read -r x y < <(clear_point "$w")
    [ "$(hex "$1" "$x" "$y")" = "$desktop" ] || { problem="corner of $w is $(hex "$1" "$x" "$y"), desktop $desktop"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$(hex "$1" $((X + WIDTH / 2)) $((Y + HEIGHT / 2)))" != "$desktop" ] || { problem="nothing drawn in $w"; return 1; }
  done
}
# Screenshots until the windows look right (the change takes the window system a moment).
check_look() { # name
  local i
  for i in $(seq 1 20); do
    import -window root "$artifacts/$1.png"
    look_is_right "$artifacts/$1.png" && { echo "   $1: corners show the desktop, pictures drawn"; return 0; }
    sleep 0.25
  done
  fail "$1: $problem"
}
# While something composites, the pointer goes through a see-through corner: it is over the
# desktop there, and a drag from there moves no window; from the picture a drag does.
check_pointer() { # name
  local w x y before after
  for w in "$main" "$print"; do
    read -r x y < <(clear_point "$w")
    xdotool mousemove "$x" "$y"; sleep 0.2
    eval "$(xdotool getmouselocation --shell)"
    [ "$WINDOW" = "$root" ] || fail "$1: pointer at the corner of $w is over window $WINDOW, not the desktop"
    before="$(geometry "$main")$(geometry "$print")"
    xdotool mousedown 1; sleep 0.1
    xdotool mousemove "$((x + 40))" "$((y - 30))"; sleep 0.1
    xdotool mousemove "$((x + 80))" "$((y - 60))"; sleep 0.1
    xdotool mouseup 1; sleep 0.3
    after="$(geometry "$main")$(geometry "$print")"
    [ "$after" = "$before" ] || fail "$1: a drag from the corner of $w moved: $before -> $after"
  done
  echo "   $1: the pointer goes through both corners"
}
# A drag from the picture moves its window (what the corners must not do).
check_drag_moves() { # window
  local x y before after
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$((X + WIDTH / 2)); y=$((Y + HEIGHT / 2)); before="$X,$Y"
  xdotool mousemove "$x" "$y"; sleep 0.2
  xdotool mousedown 1; sleep 0.1
  xdotool mousemove "$((x + 20))" "$((y + 15))"; sleep 0.1
  xdotool mousemove "$((x + 40))" "$((y + 30))"; sleep 0.1
  xdotool mouseup 1
  moved() { eval "$(xdotool getwindowgeometry --shell "$1")"; [ "$X,$Y" != "$before" ]; }
  wait_until 5 moved "$1" || fail "a drag from the picture of $1 did not move it"
}

check_look 01-composited
check_pointer 01-composited
check_drag_moves "$main"
check_drag_moves "$print"
n=1
for state in off on off on; do
  n=$((n + 1))
  compositor "$state"
  "$wait_compositing" "$state" || fail "the compositing manager did not turn $state"
  name=$(printf '%02d-compositor-%s' "$n" "$state")
  check_look "$name"
  [ "$state" = on ] && check_pointer "$name"
done
kill "$app"; wait "$app" 2>/dev/null || true
echo "compositor changes under $wm: all steps passed"
SESSION

window_managers=("${@:3}")
((${#window_managers[@]})) || window_managers=(openbox xfwm4)
skipped=0
ran=0
for wm in "${window_managers[@]}"; do
  step "$wm"
  code=0
  if [ "$wm" = xfwm4 ]; then
    # A session bus of its own, for XFCE's settings daemon.
    e2e_xvfb dbus-run-session -- "$work/session.sh" "$prefix" "$artifacts" "$work" "$e2e_lib" "$wm" \
      "$build/tests/e2e/e2e_compositing_manager" || code=$?
  else
    e2e_run_session "$wm" "$build/tests/e2e/e2e_compositing_manager" || code=$?
  fi
  case $code in
    0) ran=$((ran + 1)) ;;
    77) skipped=$((skipped + 1)) ;;
    *) exit "$code" ;;
  esac
done
((ran > 0)) || exit 77
