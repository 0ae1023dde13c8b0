#!/usr/bin/env bash
# Installs Kelvara into a temporary prefix and uses it as a new user would, under Xvfb with a
# compositing manager: launch (splash, main window), open a photo, develop it through the real
# context menu, find the print, change a preference, quit, relaunch with Shift held.
# Screenshots of every step are kept in the artifacts folder for a person to look at.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
[ -f "$prefix/lib/kelvara/datas" ] || fail "no data package"
[ -f "$prefix/lib/kelvara/Kelvara/Resources/zorvik-icone256.jpg" ] || fail "no resources"
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/kelvara.png
  [ "$(identify -format '%wx%h %A' "$icon" 2>/dev/null)" = "${size}x$size True" ] || fail "no ${size}-pixel icon with alpha"
done
desktop-file-validate "$prefix/share/applications/kelvara.desktop" || fail "desktop entry rejected"
xmllint --noout "$prefix/share/mime/packages/kelvara.xml" || fail "MIME type file rejected"
update-mime-database "$prefix/share/mime" || fail "MIME database not built"
[ -f "$prefix/share/mime/application/x-kelvara-cartridge.xml" ] || fail "cartridge type not registered"
grep -q 'bxki' "$prefix/share/mime/globs2" || fail "no .bxki glob"

convert -size 1800x1200 gradient:'#f2a65a'-'#3a6ea5' -fill '#2b2b2b' -draw 'circle 900,600 900,900' \
  "$work/photo.jpg"

e2e_session <<'SESSION'
e2e_home "$work"

e2e_desktop

echo "== launch with a photo"
"$prefix/bin/kelvara" "$work/photo.jpg" >"$artifacts/kelvara-1.log" 2>&1 &
app=$!
wait_window '^about$' 10 >/dev/null || fail "no splash"
shot 01-splash
main=$(wait_window '^kelvara$' 15) || fail "no main window after the splash"
[ -z "$(window '^about$')" ] || fail "splash still shown"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 256 ] && [ "$HEIGHT" = 256 ] || fail "main window is ${WIDTH}x${HEIGHT}"
print=$(wait_window '^photo\.jpg$' 30) || fail "no print window"
sleep 2
shot 02-print-developing
eval "$(xdotool getwindowgeometry --shell "$print")"
[ "$WIDTH" = 250 ] && [ "$HEIGHT" = 250 ] || fail "print window is ${WIDTH}x${HEIGHT}"

echo "== Develop now through the context menu"
print_menu "$print"
shot 03-context-menu
xdotool key Down Return
print_file="$HOME/Pictures/photo-vexa.jpg"
wait_file "$print_file" 30 || fail "no print file"
sleep 1
shot 04-developed
read -r w h x y unit < <(identify -format '%w %h %x %y %U\n' "$print_file")
[ "$w $h" = "1400 1700" ] || fail "print is ${w}x${h}"
[ "${x%.*} ${y%.*}" = "402 402" ] || fail "density is $x x $y $unit"
[ "$unit" = PixelsPerInch ] || fail "density unit $unit"
convert "$print_file" -resize 50% "$artifacts/05-print-file.png"

echo "== Preferences through the main window's menu"
read -r mx my < <(centre_of "$main")
xdotool mousemove "$mx" "$my" click 3
sleep 0.5
xdotool key Down Right
sleep 0.3
shot 06-file-menu
xdotool key Down Down Return
prefs_window=$(wait_window '^Preferences$' 10) || fail "no Preferences window"
shot 07-preferences
eval "$(xdotool getwindowgeometry --shell "$prefs_window")"
xdotool mousemove $((X + 96)) $((Y + 68)) click 1   # "Save with the file"
sleep 0.3
shot 08-preferences-changed
xdotool mousemove $((X + 330)) $((Y + 287)) click 1 # Save
wait_gone '^Preferences$' 10 || fail "Preferences window still open"

echo "== quit"
xdotool mousemove "$mx" "$my" click 1
xdotool key ctrl+q
sleep 0.8
shot 09-quit-question
xdotool key Return
wait_exit "$app" 10 || fail "still running after quit"
grep -q '<DefaultSaveState>yes</DefaultSaveState>' "$prefs" || fail "preference not saved: $(cat "$prefs")"
grep -q '<windPos>' "$prefs" || fail "no windPos"

echo "== relaunch with Shift held"
xdotool keydown shift
"$prefix/bin/kelvara" >"$artifacts/kelvara-2.log" 2>&1 &
app=$!
message=$(wait_window '^Kelvara$' 15) || { xdotool keyup shift; fail "no message with Shift held"; }
xdotool keyup shift
shot 10-clean-preferences
xdotool key Return
wait_window '^kelvara$' 15 >/dev/null || fail "no main window after relaunch"
grep -q '<DefaultSaveState>no</DefaultSaveState>' "$prefs" || fail "defaults not restored: $(cat "$prefs")"
shot 11-relaunched
kill "$app"; wait "$app" 2>/dev/null || true
echo "end-to-end: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session
