#!/usr/bin/env bash
# Installs Kelvara and opens six photos at once, with the main window in the middle of the screen
# and then at its right edge, under Xvfb with a compositing manager: every print window must land
# on the screen, clear of the main window, with no card over another's place.
# Screenshots of both desktops are kept in the artifacts folder for a person to look at.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"

colours=(a54a3a 3a6ea5 5aa53a a5983a 7a3aa5 3aa5a0)
for i in 1 2 3 4 5 6; do
  convert -size 1400x1300 "gradient:#${colours[$((i - 1))]}-#f0e6d2" "$work/p$i.jpg"
done

e2e_session <<'SESSION'
e2e_home "$work"
screen_w=1280; screen_h=900
card_w=175; card_h=215 # what one print's card takes of its 250 x 250 window

xsetroot -solid '#808080'
xcompmgr -n >/dev/null 2>&1 &

session() { # name, main window's left, main window's top
  local name=$1 main_x=$2 main_y=$3
  rm -rf "$HOME/.config" "$HOME/Pictures"; mkdir -p "$HOME/.config" "$HOME/Pictures"
  printf '<?xml version="1.0"?><root><AlertWindowSmall>no</AlertWindowSmall><soundEffect>no</soundEffect><FlashEffect>no</FlashEffect><windPos>%s,%s,256,256</windPos></root>' \
    "$main_x" "$main_y" > "$prefs"

  echo "== six photos with the main window at $main_x,$main_y"
  "$prefix/bin/kelvara" "$work"/p{1,2,3,4,5,6}.jpg >"$artifacts/kelvara-$name.log" 2>&1 &
  app=$!
  main=$(wait_window '^kelvara$' 15) || fail "no main window"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$X,$Y" = "$main_x,$main_y" ] || fail "main window at $X,$Y"
  local ids=() id
  for i in 1 2 3 4 5 6; do
    id=$(wait_window "^p$i\\.jpg\$" 40) || fail "no print window for p$i.jpg"
    ids+=("$id")
  done
  sleep 1 # the last one has grown to its place
  shot "$name"

  local xs=() ys=()
  for id in "${ids[@]}"; do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 250 ] && [ "$HEIGHT" = 250 ] || fail "print window is ${WIDTH}x${HEIGHT}"
    (( X >= 0 && Y >= 0 && X + 250 <= screen_w && Y + 250 <= screen_h )) || fail "print at $X,$Y off the screen"
    (( X + 250 + 8 <= main_x || X >= main_x + 256 + 8 || Y + 250 + 8 <= main_y || Y >= main_y + 256 + 8 )) ||
      fail "print at $X,$Y over the main window"
    xs+=("$X"); ys+=("$Y")
  done
  for i in "${!xs[@]}"; do
    for j in "${!xs[@]}"; do
      (( i < j )) || continue
      local dx=$(( xs[i] - xs[j] )) dy=$(( ys[i] - ys[j] ))
      (( ${dx#-} >= card_w || ${dy#-} >= card_h )) ||
        fail "prints $((i + 1)) and $((j + 1)) at ${xs[i]},${ys[i]} and ${xs[j]},${ys[j]} overlap"
    done
  done
  echo "prints at: $(for i in "${!xs[@]}"; do printf '%s,%s ' "${xs[i]}" "${ys[i]}"; done)"
  kill "$app"; wait "$app" 2>/dev/null || true
}

session 01-main-in-the-middle 512 322
session 02-main-at-the-right-edge 1024 322
echo "print placement: all steps passed"
SESSION

step "run the sessions under Xvfb"
e2e_run_session
