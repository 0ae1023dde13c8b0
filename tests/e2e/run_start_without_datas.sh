#!/usr/bin/env bash
# The installed program started without its data package: the three start-up messages show one
# after the other over the splash ("Error during opening datas. Please make a new installation.",
# then the two missing-picture messages), and only then the program ends, with exit code 0, no
# quit question, and the user's preference file kept as it was. A session that ends (SIGTERM)
# while the first message waits for its answer ends the program then, with exit code 0, without
# the messages that would have followed and without touching the preference file, which start-up
# had not read yet.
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
next_box() { wait_until 15 other_box "$1"; } # previous
other_box() { # previous
  local w
  w=$(window '^Kelvara$') || true
  reading="on the screen and named /^Kelvara$/: ${w:-none} (the last one answered: ${1:-none})"
  [ -n "$w" ] && [ "$w" != "$1" ] && echo "$w"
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

echo "== SIGTERM while the first message waits"
cp "$prefs" "$work/prefs-before"
"$prefix/bin/kelvara" >"$artifacts/kelvara-term.log" 2>&1 &
app=$!
next_box "" >/dev/null || fail "no message"
shot 04-message-then-sigterm
kill -TERM "$app"
wait_exit "$app" 5 || fail "still running 5 s after SIGTERM: the message waits for its answer"
[ "$exit_code" = 0 ] || fail "SIGTERM: exit code $exit_code"
cmp -s "$prefs" "$work/prefs-before" || fail "the preference file was rewritten: $(cat "$prefs")"
echo "SIGTERM during a start-up message: exit 0 at once, preferences untouched"
SESSION

step "run the session under Xvfb"
e2e_run_session
