#!/usr/bin/env bash
# A photo whose orientation sits in IFD0 with no EXIF sub-directory, as many editors and exporters
# write it, printed by the installed program under Xvfb: the saved print must come out upright.
# The photo is stored on its side (bright half left, dark half right) with Orientation 6, so
# upright it is bright at the top and dark at the bottom; tint and contrast keep that order.
set -euo pipefail
build=$1
artifacts=$2
source "$(dirname "$0")/lib.sh"
rm -rf "$artifacts"; mkdir -p "$artifacts"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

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

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
prefix=$1; artifacts=$2; work=$3
source "$4"
e2e_home "$work"

e2e_desktop

echo "== launch with the photo"
"$prefix/bin/kelvara" "$work/edited.jpg" >"$artifacts/kelvara.log" 2>&1 &
app=$!
print=$(wait_window '^edited\.jpg$' 40) || fail "no print window"
# The print can come out while the splash is still up; the main window shown at its end would
# close a menu opened on the print just before.
wait_window '^kelvara$' 15 >/dev/null || fail "no main window"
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
# The photo window of the print: 1216x1252 at (92, 96); its halves' mean brightness.
mean() { convert "$print_file" -crop "$1" +repage -colorspace gray -format '%[fx:mean]' info:; }
top=$(mean 1216x626+92+96); bottom=$(mean 1216x626+92+722)
left=$(mean 608x1252+92+96); right=$(mean 608x1252+700+96)
echo "top $top bottom $bottom left $left right $right"
awk -v t="$top" -v b="$bottom" -v l="$left" -v r="$right" \
  'BEGIN { d = l - r; if (d < 0) d = -d; exit !(t - b > 0.25 && d < 0.1) }' ||
  fail "print not upright: top $top bottom $bottom left $left right $right"
echo "exif orientation: all steps passed"
SESSION
chmod +x "$work/session.sh"

step "run the session under Xvfb"
e2e_xvfb "$work/session.sh" "$prefix" "$artifacts" "$work" "$e2e_lib"
