#!/usr/bin/env bash
# A photo whose orientation sits in IFD0 with no EXIF sub-directory, as many editors and exporters
# write it, printed by the installed program under Xvfb: the saved print must come out upright.
# The photo is stored on its side (bright half left, dark half right) with Orientation 6, so
# upright it is bright at the top and dark at the bottom; tint and contrast keep that order.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"

step "make the photo: stored 1800x1300 on its side, Orientation 6 in an IFD0 of its own"
convert -size 900x1300 xc:'#f0f0f0' -size 900x1300 xc:'#202020' +append "$work/stored.jpg"
# APP1 "Exif": MM header, IFD0 at 8 with one entry (Orientation, SHORT, 1, value 6), no next IFD.
{
  head -c 2 "$work/stored.jpg"
  printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
  printf '\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$work/stored.jpg"
} > "$work/edited.jpg"

e2e_session <<'SESSION'
e2e_home "$work"

e2e_desktop

echo "== launch with the photo"
"$prefix/bin/kelvara" "$work/edited.jpg" >"$artifacts/kelvara.log" 2>&1 &
app=$!
print=$(wait_window '^edited\.jpg$' 40) || fail "no print window"
# The splash ends with the main window coming up, which would close a menu opened just before.
wait_window '^kelvara$' 15 >/dev/null || fail "no main window after the splash"
sleep 2
shot 01-print-developing

echo "== Develop now through the context menu"
print_menu "$print"
xdotool key Down Return
print_file="$HOME/Pictures/edited-vexa.jpg"
wait_file "$print_file" 30 || fail "no print file"
sleep 1
shot 02-developed
convert "$print_file" -resize 50% "$artifacts/03-print-file.png"
kill "$app"; wait "$app" 2>/dev/null || true

echo "== the photo in the print is upright"
print_upright "$print_file"
echo "exif orientation: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session
