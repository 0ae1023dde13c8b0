# Shared steps of the end-to-end checks: install the program into a temporary prefix, run a
# session under Xvfb, and find, wait for and photograph windows the way a user sees them.
# Source it; a session script run under Xvfb sources it again (pass it the path of this file).

e2e_lib=$(readlink -f "${BASH_SOURCE[0]}")

step() { echo "== $*"; }
# On failure, what the last wait that gave up read at its last polls (see wait_until), and, for
# a session that keeps the program's standard error in a file (its name in app_err), the end of
# it: what the program said before it went wrong, or why it aborted.
fail() {
  echo "FAIL: $*"
  if [ -n "${work:-}" ] && [ -s "$work/last-polls" ]; then
    echo "-- the last wait that gave up: $(<"$work/last-polls")"
    echo "--"
  fi
  if [ -n "${app_err:-}" ] && [ -s "$app_err" ]; then
    echo "-- the last lines of the program's standard error ($app_err):"
    tail -n 40 "$app_err"
    echo "--"
  fi
  [ -n "${artifacts:-}" ] && [ -n "${DISPLAY:-}" ] && import -window root "$artifacts/failure.png" 2>/dev/null
  exit 1
}

# Installs the build into prefix, as a packager would.
e2e_install() { # build prefix
  cmake --install "$1" --prefix "$2" >/dev/null || fail "install failed"
  [ -x "$2/bin/kelvara" ] || fail "no launcher"
}

# A private home, runtime folder and Pictures folder under work; sets prefs to the preference file.
e2e_home() { # work
  export HOME=$1/home
  mkdir -p "$HOME/Pictures"
  unset XDG_CONFIG_HOME XDG_PICTURES_DIR
  export XDG_RUNTIME_DIR=$1/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  prefs="$HOME/.config/Kelvara prefs.plist"
}

# Inside a session: a plain desktop background and a compositing manager, for shaped windows.
e2e_desktop() {
  xsetroot -solid '#5d6d7e'
  xcompmgr -n >/dev/null 2>&1 &
}

# Inside a session: starts a real window manager and waits until it manages the screen (it has
# set _NET_SUPPORTING_WM_CHECK, and openbox has finished starting). Its pid in wm_pid. Skips the
# check (exit 77) where that window manager is not installed or cannot start here.
#   openbox             openbox, no compositor of its own
#   xfwm4               XFCE's window manager with its compositor
#   xfwm4-no-compositor XFCE's window manager with its compositor off
#   mutter              GNOME's window manager (and compositor) on X11, without GNOME Shell
e2e_window_manager() { # name
  local command need needs ready=""
  case "$1" in
    # openbox names its check window before it takes windows in: a window mapped in between is
    # never managed. The command it runs once started says when it does.
    openbox) ready=$(mktemp -u); command=(openbox --sm-disable --startup "touch $ready") ;;
    xfwm4) command=(xfwm4 --compositor=on --sm-client-disable) ;;
    xfwm4-no-compositor) command=(xfwm4 --compositor=off --sm-client-disable) ;;
    # mutter wants a session bus: dbus-launch starts one for it alone, ended with the display.
    # Its settings are its defaults (four fixed workspaces), never the user's.
    mutter)
      needs=(mutter dbus-launch)
      command=(env GSETTINGS_BACKEND=memory dbus-launch --exit-with-session mutter --x11 --sm-disable)
      ;;
    *) fail "no such window manager: $1" ;;
  esac
  for need in "${needs[@]:-${command[0]}}"; do
    command -v "$need" >/dev/null || { echo "SKIP: $need is not installed"; exit 77; }
  done
  "${command[@]}" >"${artifacts:-/tmp}/window-manager.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { [ -z "$ready" ] || [ -e "$ready" ]; }; then
      [ -z "$ready" ] || rm -f "$ready"
      return 0
    fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "SKIP: $1 did not start"; cat "${artifacts:-/tmp}/window-manager.log"
  exit 77
}

# Runs a session script (with its arguments) on a fresh X display of 1280x900; returns its status.
# The server picks a free display itself (-displayfd) and says which once it listens: a display
# number chosen beforehand may be taken in between by a test running beside this one, whose
# server the session would then talk to. It does not reset when its last client leaves: a client
# that connects while it resets (a window manager started right after xsetroot) is refused.
e2e_xvfb() { # script args...
  local number status=0 xvfb
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -noreset 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    grep -q . "$number" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q . "$number"; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$number"
    fail "Xvfb did not start"
  fi
  (unset XAUTHORITY; DISPLAY=:$(head -n 1 "$number") exec "$@") || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$number"
  return "$status"
}

# The opening of every check: the build and artifacts folders from its arguments, the artifacts
# folder emptied, a work folder (removed at the end) with the prefix to install into.
e2e_begin() { # build artifacts
  build=$1
  artifacts=$2
  rm -rf "$artifacts"; mkdir -p "$artifacts"
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
  prefix=$work/prefix
}

# Writes the session script from standard input; e2e_run_session runs it under Xvfb. In the
# session: prefix, artifacts and work as outside, this library, and the extra arguments of
# e2e_run_session from $5 on.
e2e_session() {
  {
    printf '#!/usr/bin/env bash\nset -euo pipefail\nprefix=$1; artifacts=$2; work=$3\nsource "$4"\n'
    cat
  } >"$work/session.sh"
  chmod +x "$work/session.sh"
}
e2e_run_session() { # extra arguments...
  e2e_xvfb "$work/session.sh" "$prefix" "$artifacts" "$work" "$e2e_lib" "$@"
}

shot() { sleep 0.3; import -window root "$artifacts/$1.png"; }
# Polls a command (with its arguments) until it succeeds; false when it still fails after seconds
# (as many polls as tenths of a second, a tenth apart: on a busy machine they take longer). What
# the failed polls read is kept for the failure that follows (fail shows the last ten): a polled
# command says it in reading, a check_within check in problem; else its exit status stands.
wait_until() { # seconds command...
  local tries=$(($1 * 10)) start=${EPOCHREALTIME/[.,]/} count=0 status ms line
  local -a polls=()
  shift
  for _ in $(seq 1 "$tries"); do
    reading='' problem=''
    "$@" && { polls_forget; return 0; }
    status=$?
    count=$((count + 1))
    ms=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
    printf -v line '%d.%03d s: %s' $((ms / 1000)) $((ms % 1000)) "${reading:-${problem:-status $status}}"
    polls+=("$line")
    [ "${#polls[@]}" -le 10 ] || polls=("${polls[@]:1}")
    polls_keep "$*: $count polls failed; the last ${#polls[@]}, at their time into the wait:" "${polls[@]}"
    sleep 0.1
  done
  return 1
}
# The readings of the polls that failed, kept in the work folder: a wait may run in a command
# substitution, whose variables its caller never sees.
polls_keep() { # heading, polls...
  [ -n "${work:-}" ] || return 0
  { printf '%s\n' "$1"; shift; printf '  %s\n' "$@"; } >"$work/last-polls"
}
polls_forget() { [ -z "${work:-}" ] || : >"$work/last-polls"; }
# Polls a check until it passes; a check that fails says why in problem, which fail then shows.
check_within() { # seconds check args...
  wait_until "$@" || fail "${problem:-$2 $3}"
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# A window as a failure names it: id, name, place and map state, read now.
window_label() { # window
  xwininfo -id "$1" 2>/dev/null | awk -v id="$1" '
    /^xwininfo: Window id:/ { sub(/^xwininfo: Window id: [^ ]+ */, ""); name = $0 }
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } /Map State:/ { state = $NF }
    END { if (state == "") print id " (no such window)"; else print id " " name " " w "x" h "+" x "+" y " " state }'
}
# The first window on the screen whose name matches (xdotool reads the name once it has found
# the window viewable: Qt names a new window after the program until it gets its title).
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_shown() { # name
  found=$(window "$1")
  reading="on the screen and named /$1/: ${found:-none}"
  [ -n "$found" ] && echo "$found"
}
window_gone() { # name
  found=$(window "$1")
  reading="on the screen and named /$1/: ${found:-none}"
  [ -z "$found" ]
}
wait_window() { wait_until "$2" window_shown "$1"; } # name, seconds
wait_gone() { wait_until "$2" window_gone "$1"; }    # name, seconds
# The program's message boxes on the screen, one id a line: its windows named as the program
# (xdotool matches names without regard to case), but for the main window, named "kelvara".
message_boxes() { # main window
  { xdotool search --onlyvisible --name '^Kelvara$' 2>/dev/null || true; } | { grep -vx "$1" || true; }
}
# Polled: message boxes are on the screen (printed); and a box (or any, given none) is gone.
message_shown() { # main window
  found=$(message_boxes "$1")
  reading="message boxes on the screen (the main window $1 aside): ${found:-none}"
  reading=${reading//$'\n'/ }
  [ -n "$found" ] && echo "$found"
}
message_gone() { # box ("" for any), main window
  message_shown "$2" >/dev/null || return 0
  [ -n "$1" ] && ! grep -qx "$1" <<<"$found"
}
# Waits until a window has kept its place and size for half a second (a print window grows to its
# place when it opens).
wait_still() { # window seconds
  still_last='' still_same=0
  wait_until "$2" kept_still "$1"
}
kept_still() { # window
  local now
  now=$(xdotool getwindowgeometry "$1" 2>/dev/null) || { reading="$1: no such window"; return 1; }
  now=${now//$'\n'/ }
  if [ "$now" = "$still_last" ]; then
    still_same=$((still_same + 1))
  else
    still_same=0; still_last=$now
  fi
  reading="$1: $now (the same for $still_same polls)"
  [ "$still_same" -ge 5 ]
}
# The program's popup menus on the screen: its windows that no window manager takes in
# (override-redirect), but for the flash overlays over the whole screen.
popup_menus() {
  local id info screen
  screen=$(xwininfo -root | awk '/geometry/ {print $2}' | cut -d+ -f1)
  for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    [[ $info == *"Map State: IsViewable"* && $info == *"Override Redirect State: yes"* ]] || continue
    [[ $info == *"-geometry $screen+"* ]] && continue
    xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"kelvara"' && echo "$id"
  done
  return 0
}
# Waits until count popup menus are on the screen (a menu and its open submenus).
wait_menus() { wait_until "$2" menus_shown "$1"; } # count seconds
menus_shown() { # count
  local menus
  menus=$(popup_menus)
  reading="popup menus on the screen: ${menus:-none}"
  reading=${reading//$'\n'/ }
  [ "$(grep -c . <<<"$menus")" -eq "$1" ]
}
wait_file() { wait_until "$2" file_written "$1"; } # file seconds
file_written() { # file
  if [ -e "$1" ]; then reading="$1: $(wc -c <"$1") bytes"; else reading="$1: missing"; fi
  [ -s "$1" ]
}
# Waits for a process to end; its exit code in exit_code. False when it is still running.
wait_exit() { wait_until "$2" process_ended "$1"; } # pid seconds
process_ended() { # pid
  if kill -0 "$1" 2>/dev/null; then
    reading="process $1 still runs: $(ps -o args= -p "$1" 2>/dev/null)"
    return 1
  fi
  exit_code=0
  wait "$1" || exit_code=$?
}
centre_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"; }
# Right-clicks a print window with Ctrl and Shift held: its menu then offers "Develop now".
print_menu() { # window
  local px py
  read -r px py < <(centre_of "$1")
  xdotool mousemove "$px" "$py"
  xdotool keydown ctrl keydown shift
  xdotool click 3
  # The menu's items follow the keys held when it opens: they stay down until it is up.
  wait_menus 1 10 || fail "no menu on the print window"
  xdotool keyup shift keyup ctrl
}

# Fails unless the saved print's photo is upright: the photo window (1216x1252 at 92,96) of a
# photo bright above and dark below has a top half clearly brighter than its bottom half, and
# halves left and right alike.
print_upright() { # print file
  local top bottom left right
  mean() { convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
  top=$(mean "$1" 1216x626+92+96); bottom=$(mean "$1" 1216x626+92+722)
  left=$(mean "$1" 608x1252+92+96); right=$(mean "$1" 608x1252+700+96)
  echo "top $top bottom $bottom left $left right $right"
  awk -v t="$top" -v b="$bottom" -v l="$left" -v r="$right" \
    'BEGIN { d = l - r; if (d < 0) d = -d; exit !(t - b > 0.25 && d < 0.1) }' ||
    fail "print not upright: top $top bottom $bottom left $left right $right"
}
