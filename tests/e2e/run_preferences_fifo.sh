#!/usr/bin/env bash
# The installed program with a FIFO where its preference file belongs: it starts with the
# defaults (the splash goes, the main window comes), a second launch hands it a photo that it
# prints, and SIGTERM ends it with exit code 0 after the message that the preferences could not
# be saved. The FIFO is still a FIFO, never opened by the program. Without a window manager, then
# under openbox.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1800x1200 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"

e2e_session <<'SESSION'
wm=${5:-none}
e2e_home "$work/$wm"
mkdir -p "$(dirname "$prefs")"
mkfifo "$prefs"
e2e_desktop
[ "$wm" = none ] || e2e_window_manager "$wm"

"$prefix/bin/kelvara" >"$artifacts/kelvara-$wm.log" 2>&1 &
app=$!
# A program that waits on the FIFO ignores SIGTERM: it must not outlive a failed check.
trap 'kill -KILL "$app" 2>/dev/null || true' EXIT

echo "== start-up with a FIFO as the preference file"
main=$(wait_window '^kelvara$' 15) || fail "no main window: start-up did not end"
[ -z "$(window '^about$')" ] || fail "the splash is still up"
shot "$wm-01-main-window"

echo "== a second launch hands its photo over"
second=0
timeout 30 "$prefix/bin/kelvara" "$work/photo.jpg" >"$artifacts/kelvara-$wm-second.log" 2>&1 || second=$?
[ "$second" = 0 ] || fail "second launch: exit code $second"
wait_window '^photo\.jpg$' 30 >/dev/null || fail "the photo handed over was not printed"
kill -0 "$app" 2>/dev/null || fail "the first program ended"
sleep 1
shot "$wm-02-print"

echo "== SIGTERM"
kill -TERM "$app"
# The message: titled as the main window (names match without regard to case), but not it.
box=
message_or_end() {
  message_shown "$main" >/dev/null
  box=$(head -n 1 <<<"$found")
  [ -n "$box" ] || ! kill -0 "$app" 2>/dev/null
}
wait_until 15 message_or_end || fail "no message after SIGTERM"
[ -n "$box" ] || fail "ended without saying that the preferences were not saved"
shot "$wm-03-not-saved"
xdotool key Return
wait_exit "$app" 15 || fail "still running after SIGTERM"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
[ -p "$prefs" ] || fail "the FIFO was replaced: $(ls -l "$prefs")"
echo "preference FIFO ($wm): started, printed, ended with exit 0; the FIFO is left as it was"
SESSION

step "run the session under Xvfb, no window manager"
e2e_run_session none
step "run the session under Xvfb, openbox"
e2e_run_session openbox || { status=$?; [ "$status" = 77 ] || exit "$status"; echo "openbox pass skipped"; }
