#!/usr/bin/env bash
# A photo handed over while the installed program still starts: under a window manager that maps
# every window 1.5 s late, `kelvara` is launched and, as soon as it listens for other launches and
# while its splash is not on screen yet, `kelvara photo.jpg` hands it a photo stored on its side
# (EXIF Orientation 6). The photo must wait for the end of start-up and be printed as any other:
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

echo "== a window manager that maps every window 1.5 s late"
"$build/tests/e2e/e2e_late_window_manager" 1500 >"$work/wm.out" 2>"$artifacts/window-manager.log" &
for _ in $(seq 1 50); do grep -q ready "$work/wm.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/wm.out" || fail "the late window manager did not start"

listening() { compgen -G "$TMPDIR/kelvara-*" >/dev/null; }

echo "== launch, then hand it a photo from a second launch during the splash's wait"
"$prefix/bin/kelvara" >"$artifacts/kelvara.log" 2>&1 &
app=$!
for _ in $(seq 1 100); do listening && break; sleep 0.05; done
listening || fail "the program never listened for later launches"
"$prefix/bin/kelvara" "$work/sideways.jpg" >"$artifacts/second-launch.log" 2>&1 &
second=$!
wait_exit "$second" 10 || fail "the second launch did not hand its photo over"
[ "$exit_code" = 0 ] || fail "second launch: exit code $exit_code"
[ -z "$(window '^about$')" ] || fail "the splash was on screen already: the photo came too late to tell"
echo "photo handed over before the splash was on screen"

print=$(wait_window '^sideways\.jpg$' 40) || fail "no print window"
wait_window '^kelvara$' 15 >/dev/null || fail "no main window after the splash"
sleep 2
shot 01-print-developing
eval "$(xdotool getwindowgeometry --shell "$print")"
convert "$artifacts/01-print-developing.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$artifacts/02-print-window.png"

echo "== the print window shows the frame"
# Without the frame the card is bare black wherever the photo is not: a band of some 37 x 150
# pixels at its foot and 9 x 182 at its side. The frame covers that band with its pale paper.
dark=$(convert "$artifacts/02-print-window.png" -colorspace gray -threshold 12% -negate \
  -format '%[fx:int(mean*w*h+0.5)]' info:)
pale=$(convert "$artifacts/02-print-window.png" -fx 'min(r,min(g,b)) > 0.8 ? 1 : 0' \
  -format '%[fx:int(mean*w*h+0.5)]' info:)
echo "dark pixels $dark, pale pixels $pale"
[ "$dark" -lt 1500 ] || fail "the card is bare ($dark dark pixels): no frame"
[ "$pale" -gt 6000 ] || fail "too little pale frame paper ($pale pixels)"

echo "== Develop now: the saved print is upright"
print_menu "$print"
xdotool key Down Return
print_file="$HOME/Pictures/sideways-vexa.jpg"
wait_file "$print_file" 30 || fail "no print file"
sleep 1
shot 03-developed
convert "$print_file" -resize 50% "$artifacts/04-print-file.png"
kill "$app"
wait_exit "$app" 20 || fail "still running after SIGTERM"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after SIGTERM"
print_upright "$print_file"

echo "== SIGTERM while the splash waits to be mapped"
e2e_home "$work/term"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<'PREFS'
<?xml version="1.0" encoding="UTF-8"?><root><BlurEffect>no</BlurEffect></root>
PREFS
cp "$prefs" "$work/prefs-before"
"$prefix/bin/kelvara" >"$artifacts/kelvara-term.log" 2>&1 &
app=$!
sleep 0.5
[ -z "$(window '^about$')" ] || fail "the splash was on screen already"
kill "$app"
wait_exit "$app" 10 || fail "still running after SIGTERM at the splash"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after SIGTERM at the splash"
cmp -s "$prefs" "$work/prefs-before" || fail "the preference file was rewritten before it was read: $(cat "$prefs")"
echo "photo during start-up: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session "$build"
