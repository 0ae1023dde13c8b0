#!/usr/bin/env bash
# The installed program started without its data package: the three start-up messages show one
# after the other over the splash ("Error during opening datas. Please make a new installation.",
# then the two missing-picture messages), and only then the program ends, with exit code 0, no
# quit question, and the user's preference file kept as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install, then take the data package away"
e2e_install "$build" "$prefix"
rm "$prefix/lib/kelvara/datas"

e2e_session <<'SESSION'
e2e_home "$work"
mkdir -p "$(dirname "$prefs")"
# A user who turned the blur off: the forced quit must not lose it.
cat > "$prefs" <<'PREFS'
<?xml version="1.0" encoding="UTF-8"?><root><BlurEffect>no</BlurEffect></root>
PREFS

xsetroot -solid '#5d6d7e'
xcompmgr -n >/dev/null 2>&1 &

echo "== launch without datas"
# A message box other than the one answered last.
next_box() { # previous
  local w
  for _ in $(seq 1 150); do
    w=$(window '^Kelvara$') || true
    [ -n "$w" ] && [ "$w" != "$1" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
"$prefix/bin/kelvara" >"$artifacts/kelvara.log" 2>&1 &
app=$!
box=
for n in 1 2 3; do
  box=$(next_box "$box") || fail "message $n never showed"
  kill -0 "$app" 2>/dev/null || fail "the program ended before message $n was answered"
  [ -n "$(window '^about$')" ] || fail "no splash behind message $n"
  shot "0$n-message"
  xdotool key Return
done
wait_exit "$app" 15 || fail "still running after the three messages"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
grep -q '<BlurEffect>no</BlurEffect>' "$prefs" || fail "preferences lost: $(cat "$prefs")"
echo "start without datas: three messages, then exit 0"
SESSION

step "run the session under Xvfb"
e2e_run_session
