#!/usr/bin/env bash
# The installed program on an X display with a compositing manager and no window manager, as in
# a kiosk session, where nothing restacks windows but the program itself:
#  - the message about a photo it cannot read, shown during the splash, stays above the main
#    window that appears after the splash, and takes the pointer where the two overlap;
#  - Window > Bring all windows to front then shows no window besides the main window: neither
#    the menu bar nor the print window of the unreadable photo;
#  - the update offer (from a build whose update host is a loopback server) stays above the main
#    window too, and its "Update" button opens the maker's site in the browser;
#  - replies that anyone on the way to the update host could send (markup, links, pictures, 60 kB
#    of text, a connection reset at once) are shown as written or not at all: no link opens, no
#    picture is read, the box and its buttons stay on the screen, the main window comes on time,
#    memory stays flat, SIGTERM ends the program, and the program connects once per launch.
# Screenshots of every step are kept in the artifacts folder for a person to look at.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

step "install into a temporary prefix"
e2e_install "$build" "$prefix"

step "start an update server on loopback that offers version 9.9.9"
# Its answer can be changed between launches through the replies folder (see the server).
mkdir -p "$work/replies"
"$build/tests/e2e/e2e_loopback_reply" --replies "$work/replies" 9.9.9 >"$work/port" &
server=$!
wait_file "$work/port" 10 || fail "no update server"
port=$(head -n 1 "$work/port")

step "build and install Kelvara with its update host on that server"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# Kept beside the build between runs. It takes from the build under test every library that does
# not read the update host, and its pictures: only what reads the host and port is compiled.
update_build=$build/e2e-update-host
cmake -S "$(cached CMAKE_HOME_DIRECTORY)" -B "$update_build" -G "$(cached CMAKE_GENERATOR)" \
  -DCMAKE_BUILD_TYPE="$(cached CMAKE_BUILD_TYPE)" -DBUILD_TESTING=OFF -DKELVARA_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER="$(cached CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(cached CMAKE_CXX_COMPILER)" \
  -DKELVARA_LIBRARIES_FROM="$build" \
  -DKELVARA_WEB_HOST=127.0.0.1 -DKELVARA_UPDATE_PORT="$port" -DKELVARA_SITE_ROOT="http://127.0.0.1:$port/kelvara/" \
  >"$artifacts/update-build.log" 2>&1 || fail "configure failed, see update-build.log"
cmake --build "$update_build" -j"$(nproc)" >>"$artifacts/update-build.log" 2>&1 || fail "build failed, see update-build.log"
e2e_install "$update_build" "$work/update-prefix"

e2e_session <<'SESSION'
port=$5
e2e_desktop

# The browser: records the address it is asked to open.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/opened" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# The root's children, top of the stack first: without a window manager the program's windows
# are the root's own children.
stack() { xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'; }
# Every window whose name is exactly this (letter case counts), mapped or not.
all_named() { xwininfo -root -children | awk -v name="\"$1\":" '$1 ~ /^0x/ && $2 == name {print $1}'; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
name_of() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: 0x[0-9a-f]* //p'; }
# The topmost window on the screen named exactly this. Qt names a window it makes after the
# program ("Kelvara") until it gives it its title, just before it maps it: the splash is listed
# as "Kelvara" for a moment. So the name counts as read once the window is found on the screen;
# a listing read before may show the name it had before it was mapped.
named() { # name
  local id now list seen=()
  for id in $(all_named "$1"); do
    if ! viewable "$id" 2>/dev/null; then
      seen+=("$id not on the screen")
      continue
    fi
    now=$(name_of "$id")
    [ "$now" = "\"$1\"" ] && { echo "$id"; return 0; }
    seen+=("$id on the screen, named ${now:-nothing} by then")
  done
  list="none"
  [ ${#seen[@]} -eq 0 ] || printf -v list '%s; ' "${seen[@]}"
  reading="no window on the screen named \"$1\"; listed so: ${list%; }"
  return 1
}
wait_named() { wait_until "$2" named "$1"; } # name, seconds
# The windows on the screen, one line each: id, name and geometry.
on_screen() {
  local id
  for id in $(stack); do viewable "$id" && xwininfo -root -children | grep -F "$id "; done || true
}
above() { # window, window: the first lies above the second (in one reading of the stack)
  local order a b
  order=$(stack)
  a=$(grep -n -x "$1" <<<"$order" | cut -d: -f1)
  b=$(grep -n -x "$2" <<<"$order" | cut -d: -f1)
  reading="$1 ${a:+at }${a:-not} in the stack, $2 ${b:+at }${b:-not}; top first: $(echo $order)"
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'; }
# Puts the pointer in the middle of where the two windows overlap; prints the window that
# takes a click there. False when they do not overlap.
pointer_over_both() {
  local ax ay aw ah bx by bw bh l t r b
  read -r ax ay aw ah < <(geometry "$1")
  read -r bx by bw bh < <(geometry "$2")
  l=$((ax > bx ? ax : bx)); t=$((ay > by ? ay : by))
  r=$((ax + aw < bx + bw ? ax + aw : bx + bw)); b=$((ay + ah < by + bh ? ay + ah : by + bh))
  [ "$l" -lt "$r" ] && [ "$t" -lt "$b" ] || return 1
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2))
  sleep 0.2
  eval "$(xdotool getmouselocation --shell)"
  printf '0x%x\n' "$WINDOW"
}
# The box and the main window: the box above, and the one a click in their overlap reaches.
# The box is raised again once the main window is on the screen: polled, as the X server
# restacks when it gets to the request.
check_box_over_main() { # box, main window, what the box is
  wait_until 5 above "$1" "$2" ||
    fail "$3 lies under the main window: $3 $(window_label "$1"), the main window $(window_label "$2"); the stack, top first: $(stack | tr '\n' ' ')"
  local hit
  hit=$(pointer_over_both "$1" "$2") || fail "$3 does not overlap the main window; nothing to check"
  [ "$hit" = "$1" ] || fail "a click on $3 where it overlaps the main window goes to $(window_label "$hit"), not to $(window_label "$1")"
}

echo "== launch with a photo Kelvara cannot read"
e2e_home "$work/first"
printf 'not a picture' >"$work/broken.jpg"
"$work/prefix/bin/kelvara" "$work/broken.jpg" >"$artifacts/kelvara-1.log" 2>&1 &
app=$!
box=$(wait_named Kelvara 10) || fail "no message about the photo"
named about >/dev/null || fail "the message came after the splash: nothing to check"
main=$(wait_named kelvara 15) || fail "no main window after the splash"
sleep 0.5
shot 01-message-over-main-window
check_box_over_main "$box" "$main" "the message about the photo"
xdotool key Return
off_screen() { ! viewable "$1" 2>/dev/null || { reading=$(window_label "$1"); return 1; }; }
wait_until 5 off_screen "$box" || fail "the message stays after OK"

echo "== Window > Bring all windows to front"
before=$(on_screen)
read -r mx my < <(centre_of "$main")
xdotool mousemove "$mx" "$my" click 3
sleep 0.5
xdotool key Down Down Down Right
sleep 0.3
shot 02-window-menu
xdotool key Return
sleep 1
shot 03-all-windows-in-front
after=$(on_screen)
[ "$after" = "$before" ] || fail "windows on the screen before the command:
$before
and after:
$after"
kill "$app"; wait "$app" 2>/dev/null || true

echo "== launch the build that asks the loopback server for updates"
e2e_home "$work/second"
"$work/update-prefix/bin/kelvara" >"$artifacts/kelvara-2.log" 2>&1 &
app=$!
offer=$(wait_named Kelvara 10) || fail "no update offer"
main=$(wait_named kelvara 15) || fail "no main window after the splash"
sleep 0.5
shot 04-update-offer-over-main-window
check_box_over_main "$offer" "$main" "the update offer"
xdotool key Return # "Update", the default button
wait_file "$work/opened" 10 || fail "Update opened nothing"
[ "$(cat "$work/opened")" = "http://127.0.0.1:$port/kelvara/" ] || fail "Update opened $(cat "$work/opened")"
kill "$app"; wait "$app" 2>/dev/null || true

# ---- Hostile update replies --------------------------------------------------------------------
# The same build launched again, the loopback server now answering what anyone on the way to the
# update host could send. The version shown is the reply's first 39 characters and "…" past 40;
# the markup replies fit in 40, so all of their markup is on show. Figures in hostile-replies.txt.
replies=$work/replies
# No window on the screen named exactly this.
none_named() { # name
  local id
  id=$(named "$1") || return 0
  reading="$(window_label "$id") still on the screen"
  return 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_mb() { awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$1/status"; }
connections() { wc -l <"$replies/connections"; }
# A program that failed a check may still be running (frozen, say): it goes first.
hostile_fail() {
  kill -KILL "$app" 2>/dev/null || true
  fail "$@"
}
opened_before=$(wc -l <"$work/opened")
e2e_home "$work/hostile"

# Launches the build with this reply ("reset": the server resets the connection at once) and
# waits for the main window; sets app, main_ms (from the launch) and connections_before. A reply
# that would not be shown whole is marked "long": the others must show all they hold.
launch_against() { # label reply
  [ "${#2}" -le 40 ] || [ "${3:-}" = long ] || hostile_fail "$1: a reply of ${#2} characters is not shown whole"
  if [ "$2" = reset ]; then
    : >"$replies/reset"
  else
    rm -f "$replies/reset"
    printf '%s' "$2" >"$replies/body"
  fi
  connections_before=$(connections)
  local start
  start=$(now_ms)
  "$work/update-prefix/bin/kelvara" >"$artifacts/kelvara-$1.log" 2>&1 &
  app=$!
  # As long as the first launches above are given: a frozen start-up never gets there.
  wait_named kelvara 15 >/dev/null || hostile_fail "$1: no main window 15 s after the launch"
  main_ms=$(($(now_ms) - start))
}
# The program ends on SIGTERM, and made one connection in all.
end_launch() { # label
  kill "$app"
  wait_exit "$app" 5 || hostile_fail "$1: still running 5 s after SIGTERM"
  [ "$(connections)" -eq $((connections_before + 1)) ] ||
    hostile_fail "$1: $(($(connections) - connections_before)) connections in one launch: $(tail -n 3 "$replies/connections")"
}
# The offer shows; its box lies on the screen, memory stays flat, nothing opens, and Escape (its
# Abort button) closes it. With "click", every few pixels of its text are clicked first.
check_offer() { # label [click]
  local box x y w h rss rss_later cx cy half clicks=()
  box=$(wait_named Kelvara 10) || hostile_fail "$1: no update offer"
  read -r x y w h < <(geometry "$box") # no frame without a window manager
  rss=$(rss_mb "$app") || hostile_fail "$1: the program is gone"
  sleep 1
  rss_later=$(rss_mb "$app") || hostile_fail "$1: the program is gone"
  shot "hostile-$1"
  echo "$1: main window after $main_ms ms; RSS $rss MB, 1 s later $rss_later MB; box ${w}x$h at $x,$y" |
    tee -a "$artifacts/hostile-replies.txt"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 900 ] ||
    hostile_fail "$1: the box (${w}x$h at $x,$y) does not lie within the 1280x900 screen"
  [ $((rss_later - rss)) -lt 16 ] || hostile_fail "$1: memory grew from $rss MB to $rss_later MB in 1 s"
  if [ "${2:-}" = click ]; then
    # The text lies above the buttons' row; a link anywhere in it would take one of the clicks.
    # Each click lands half the box away from the one before: two close together would make a
    # double click, which follows no link.
    half=$(((w - 16) / 2))
    for ((cy = y + 8; cy < y + h - 60; cy += 4)); do
      for ((cx = x + 8; cx < x + 8 + half; cx += 4)); do
        clicks+=(mousemove "$cx" "$cy" click --delay 0 1 mousemove $((cx + half)) "$cy" click --delay 0 1)
      done
    done
    [ "${#clicks[@]}" -gt 0 ] || hostile_fail "$1: no room for text in a box of ${w}x$h"
    xdotool "${clicks[@]}"
    sleep 1
  fi
  [ "$(wc -l <"$work/opened")" -eq "$opened_before" ] || hostile_fail "$1: the desktop was asked to open $(tail -n 1 "$work/opened")"
  xdotool key Escape
  wait_until 5 none_named Kelvara || hostile_fail "$1: the box stays after Escape"
  [ "$(wc -l <"$work/opened")" -eq "$opened_before" ] || hostile_fail "$1: Abort opened $(tail -n 1 "$work/opened")"
}

echo "== hostile replies: links and bold text, shown as written"
launch_against file-link '9999<a href=file:///etc/passwd>x</a>'
check_offer file-link click
end_launch file-link
launch_against script-link '9999<b>B</b><a href=javascript:a()>y</a>'
check_offer script-link click
end_launch script-link

echo "== hostile replies: pictures, never read"
# Opening a FIFO for writing waits for a reader: the writer below gets past it only if the
# program opens the picture.
mkfifo "$work/p"
(: >"$work/p" && touch "$work/p-read") &
writer=$!
launch_against fifo-picture "9999<img src=$work/p>"
check_offer fifo-picture
end_launch fifo-picture
[ ! -e "$work/p-read" ] || hostile_fail "the program read the picture the reply names"
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
launch_against endless-picture '9999<img src=file:///dev/zero>'
check_offer endless-picture
end_launch endless-picture

echo "== hostile replies: 60 kB of words, and one long word"
words="9.9.9.9 $(printf 'word %.0s' $(seq 1 12000))"
launch_against words "$words" long
check_offer words
end_launch words
launch_against long-word "9999$(head -c 60000 /dev/zero | tr '\0' W)" long
check_offer long-word
end_launch long-word
launch_against markup-cut-short '9.9.9.9 <b>BOLD</b> <a href="file:///etc/passwd">x</a> <a href="javascript:alert(1)">y</a>' long
check_offer markup-cut-short
end_launch markup-cut-short

echo "== hostile replies: a connection reset as soon as it is taken"
launch_against reset reset
sleep 2
none_named Kelvara || hostile_fail "reset: a box shows: $reading"
echo "reset: main window after $main_ms ms; RSS $(rss_mb "$app") MB; connections: $(tr '\n' ' ' <"$replies/connections")" |
  tee -a "$artifacts/hostile-replies.txt"
end_launch reset
echo "no window manager: all steps passed"
SESSION

step "run the sessions under Xvfb"
e2e_run_session "$port"
