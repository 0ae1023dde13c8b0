#!/usr/bin/env bash
# The Preferences window used from the keyboard, on the installed program under Xvfb, with a
# destination path too long for its label: Tab walks each tab's controls in the layout's order
# (so the keys below change exactly the settings they aim at), Return and Escape press neither
# button, and Space on Save keeps the edits. Screenshots of the three tabs are kept.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"

e2e_session <<'SESSION'
e2e_home "$work"
long="$HOME/Pictures/Kelvara prints/a rather long folder name/with some more words in it/and then still more"
long+="/as people name folders/when they sort years of holiday photos/into the very end"
mkdir -p "$long" "$(dirname "$prefs")"
setting() { echo "<$1>$2</$1>"; }
{
  echo -n '<?xml version="1.0" encoding="UTF-8"?><root>'
  setting DefaultSaveState no; setting SavePath "$long"; setting ThumbRotation 40; setting soundEffect no
  setting NoisePhoto no; setting NoisePaper no; setting VignettingValue 1; setting BlurEffect yes
  echo -n '</root>'
} | tr -d '\n' >"$prefs"

xsetroot -solid '#5d6d7e'
xcompmgr -n >/dev/null 2>&1 &
"$prefix/bin/kelvara" >"$artifacts/kelvara.log" 2>&1 &
app=$!
main=$(wait_window '^kelvara$' 15) || fail "no main window"

echo "== open Preferences"
read -r mx my < <(centre_of "$main")
xdotool mousemove "$mx" "$my" click 3
sleep 0.5
xdotool key Down Right
sleep 0.3
xdotool key Down Down Return
wait_window '^Preferences$' 10 >/dev/null || fail "no Preferences window"
sleep 0.5
still_open() { sleep 0.4; [ -n "$(window '^Preferences$')" ] || fail "the Preferences window closed on $1"; }

# The window opens with the keyboard on the tabs.
echo "== first tab: Select..., then the radio pair"
shot 01-destination-tab
xdotool key Tab Tab Up # "Select...", the selected "Default folder", then "Save with the file"
shot 02-destination-tab-beside-photo
xdotool key Tab Tab Tab Right # Cancel, Save, the tabs; the second tab

echo "== second tab: three boxes, the tilt slider, the sound box"
xdotool key Tab Tab Tab Tab End Tab space
shot 03-image-tab
xdotool key Tab Tab Tab Tab Right # flash, Cancel, Save, the tabs; the third tab

echo "== third tab: the stripes boxes, the vignetting slider, the blur box"
xdotool key Tab space Tab Tab Home Tab space
shot 04-post-processing-tab

echo "== Return and Escape press nothing"
for key in Return Escape; do xdotool key "$key"; still_open "$key on the blur box"; done
xdotool key Tab # Cancel
for key in Return Escape; do xdotool key "$key"; still_open "$key on Cancel"; done
xdotool key Tab # Save
for key in Return Escape; do xdotool key "$key"; still_open "$key on Save"; done
shot 05-after-return-and-escape
xdotool key space
wait_gone '^Preferences$' 10 || fail "Space on Save did not save"

echo "== quit, and read the preference file"
xdotool mousemove "$mx" "$my" click 1
xdotool key ctrl+q
sleep 0.8
xdotool key Return
wait_exit "$app" 10 || fail "still running after quit"
expect() { grep -qF "<$1>$2</$1>" "$prefs" || fail "$1 is not $2: $(cat "$prefs")"; }
expect DefaultSaveState yes
expect SavePath "$long"
expect ThumbRotation 90
expect soundEffect yes
expect NoisePhoto yes
expect NoisePaper no
expect VignettingValue 0
expect BlurEffect no
echo "Preferences from the keyboard: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session
