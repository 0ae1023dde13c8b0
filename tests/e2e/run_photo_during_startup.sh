#!/usr/bin/env bash
# A photo handed over while the installed program still starts: under a window manager that holds
# every window until the check lets it map them, `kelvara` is launched and, once it listens for
# other launches and its splash waits to be mapped, `kelvara photo.jpg` hands it a photo stored on
# its side (EXIF Orientation 6); only then is the splash let on screen. The photo must wait for the end of start-up and be printed as any other:
# its print window shows the data package's frame (the card's bottom band is the frame's pale
# paper, not bare black), and the saved print is upright (auto-rotation is on by default).
# Then a session that ends (SIGTERM) while the splash still waits to be mapped ends the program
# with exit code 0, before start-up has read the user's preference file: the file stays as it was,
# byte for byte, with no defaults written over it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
[ -x "$build/tests/e2e/e2e_late_window_manager" ] || fail "no late window manager in the build"

step "make the photo: stored 1800x1300 on its side, Orientation 6"
convert -size 900x1300 xc:'#f0f0f0' -size 900x1300 xc:'#202020' +append "$work/stored.jpg"
# APP1 "Exif": MM header, IFD0 at 8 with one entry (Orientation, SHORT, 1, value 6), no next IFD.
{
  head -c 2 "$work/stored.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
  printf '\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/stored.jpg"
} >"$work/sideways.jpg"

e2e_session <<'SESSION'
build=$5
e2e_home "$work"
# The program's socket for later launches lands here, where the check can see it appear.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
e2e_desktop

echo "== a window manager that holds every window until it is let map them"
wm_out=$work/wm.out
"$build/tests/e2e/e2e_late_window_manager" >"$wm_out" 2>"$artifacts/window-manager.log" &
wm=$!
# Its lines: ready, held <window> <name>, released, holding.
said() { # beginning of a line, times (1)
  local times
  times=$(grep -c "^$1" "$wm_out" 2>/dev/null)
  reading="the window manager said \"$1...\" ${times:-0} times"
  [ "$times" -ge "${2:-1}" ]
}
wait_until 5 said ready || fail "the late window manager did not start"
release() {
  kill -USR1 "$wm" 2>/dev/null || fail "the late window manager is gone"
  wait_until 5 said released "$1" || fail "the window manager did not release its windows"
}
hold() {
  kill -USR2 "$wm" 2>/dev/null || fail "the late window manager is gone"
  wait_until 5 said holding "$1" || fail "the window manager does not hold windows"
}
listening() { compgen -G "$TMPDIR/kelvara-*" >/dev/null; }
splash_held() { said 'held 0x[0-9a-f]* about$' "$1"; }

echo "== launch, then hand it a photo from a second launch while the splash waits to be mapped"
app_err=$artifacts/kelvara.log
"$prefix/bin/kelvara" >"$app_err" 2>&1 &
app=$!
wait_until 10 listening || fail "the program never listened for later launches"
# Start-up waits a while for its splash to be on screen before it goes on: the photo has to come
# during that wait, while the window manager holds the splash.
wait_until 10 splash_held 1 || fail "the splash never asked to be mapped"
asked=$(date +%s%N)
app_err=$artifacts/second-launch.log
"$prefix/bin/kelvara" "$work/sideways.jpg" >"$app_err" 2>&1 &
second=$!
wait_exit "$second" 10 || fail "the second launch did not hand its photo over"
[ "$exit_code" = 0 ] || fail "second launch: exit code $exit_code"
handed=$((($(date +%s%N) - asked) / 1000000))
app_err=$artifacts/kelvara.log
[ -z "$(window '^about$')" ] || fail "the splash is on screen while the window manager holds it"
echo "photo handed over ${handed} ms after the splash asked to be mapped, before it was"
# Past that wait start-up no longer takes in what comes: the photo would not test the queue.
if [ "$handed" -ge 1800 ]; then
  echo "SKIP: the handover took ${handed} ms, longer than start-up waits for its splash"
  exit 77
fi
release 1

print=$(wait_window '^sideways\.jpg$' 40) || fail "no print window"
wait_window '^kelvara$' 15 >/dev/null || fail "no main window after the splash"
wait_still "$print" 10 || fail "the print window does not come to rest"

echo "== the print window shows the frame"
# Without the frame the card is bare black wherever the photo is not: a band of some 37 x 150
# pixels at its foot and 9 x 182 at its side. The frame covers that band with its pale paper,
# once the print window has drawn it.
framed() {
  import -window root "$artifacts/01-print-developing.png"
  eval "$(xdotool getwindowgeometry --shell "$print")"
  convert "$artifacts/01-print-developing.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$artifacts/02-print-window.png"
  dark=$(convert "$artifacts/02-print-window.png" -colorspace gray -threshold 12% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  pale=$(convert "$artifacts/02-print-window.png" -fx 'min(r,min(g,b)) > 0.8 ? 1 : 0' \
    -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$dark" -lt 1500 ] && [ "$pale" -gt 6000 ]
}
dark=unknown pale=unknown
wait_until 10 framed || true
echo "dark pixels $dark, pale pixels $pale"
[[ $dark =~ ^[0-9]+$ ]] && [ "$dark" -lt 1500 ] || fail "the card is bare ($dark dark pixels): no frame"
[[ $pale =~ ^[0-9]+$ ]] && [ "$pale" -gt 6000 ] || fail "too little pale frame paper ($pale pixels)"

echo "== Develop now: the saved print is upright"
print_menu "$print"
xdotool key Down Return
print_file="$HOME/Pictures/sideways-vexa.jpg"
wait_file "$print_file" 30 || fail "no print file"
shot 03-developed
kill "$app"
wait_exit "$app" 20 || fail "still running after SIGTERM"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after SIGTERM"
convert "$print_file" -resize 50% "$artifacts/04-print-file.png"
print_upright "$print_file"

echo "== SIGTERM while the splash waits to be mapped"
hold 1
e2e_home "$work/term"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<'PREFS'
<?xml version="1.0" encoding="UTF-8"?><root><BlurEffect>no</BlurEffect></root>
PREFS
cp "$prefs" "$work/prefs-before"
app_err=$artifacts/kelvara-term.log
"$prefix/bin/kelvara" >"$app_err" 2>&1 &
app=$!
wait_until 10 splash_held 2 || fail "the splash never asked to be mapped"
kill "$app"
wait_exit "$app" 10 || fail "still running after SIGTERM at the splash"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after SIGTERM at the splash"
cmp -s "$prefs" "$work/prefs-before" || fail "the preference file was rewritten before it was read: $(cat "$prefs")"
echo "photo during start-up: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session "$build"
