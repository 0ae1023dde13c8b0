#!/usr/bin/env bash
# The developer's log of the installed program under Xvfb. One session prints a photo and refuses
# a text file named like a JPEG: under the default rules none of Kelvara's own log lines appear on
# the console; with QT_LOGGING_RULES="kelvara.*.debug=true" the refusal is logged with the file and
# the reasons, the PNG decoder's as libpng gives it. Either way the user sees the same print and
# the same "Picture file invalid !". Text files named like a JPEG and like a PNG, refused, leave
# nothing at all on standard error.
set -euo pipefail
build=$1
artifacts=$2
source "$(dirname "$0")/lib.sh"
rm -rf "$artifacts"; mkdir -p "$artifacts"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1800x1300 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"
printf 'just text\n' > "$work/notes.jpg"
printf 'just text\n' > "$work/notes.png"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
prefix=$1; artifacts=$2; work=$3
source "$4"
e2e_home "$work"
e2e_desktop

# The main window, titled "kelvara": a search for it finds the messages' "Kelvara" as well, and a
# refused file's message may be up as soon as the main window is.
main_window() { wait_until 15 main_shown; }
main_shown() {
  local w name seen=""
  for w in $(xdotool search --onlyvisible --name '^kelvara$' 2>/dev/null); do
    name=$(xdotool getwindowname "$w")
    [ "$name" = kelvara ] && { echo "$w"; return 0; }
    seen+=" $w \"$name\""
  done
  reading="on the screen and named /^kelvara$/ without regard to case:${seen:- none}"
  return 1
}
refused() { # screenshot name: waits for the refusal's message, photographs it, answers it
  local box
  box=$(wait_until 30 message_shown "$main") || fail "$1: no message for the refused file"
  shot "$1"
  xdotool key Return
  # The next refused file may show its own message at once: this one has to go.
  wait_until 10 message_gone "$box" "$main" || fail "$1: the message is still shown"
}
session() { # name, then the logging rules ("" for the default ones)
  app_err=$artifacts/kelvara-$1.log
  QT_LOGGING_RULES=$2 "$prefix/bin/kelvara" "$work/photo.jpg" "$work/notes.jpg" >"$app_err" 2>&1 &
  app=$!
  main=$(main_window) || fail "$1: no main window"
  wait_window '^photo\.jpg$' 40 >/dev/null || fail "$1: no print of the photo"
  # The refused file comes after the photo, from the queue.
  refused "$1-refused"
  kill "$app"; wait_exit "$app" 10 || fail "$1: still running"
  [ "$exit_code" = 0 ] || fail "$1: exit code $exit_code after SIGTERM"
}

# Refused files only: what a print leaves on the terminal (nothing, with or without a sound
# server) is the sounds' own check (run_sounds.sh).
echo "== refused files: their messages, and nothing on standard error"
unset QT_LOGGING_RULES
app_err=$artifacts/kelvara-quiet.err
"$prefix/bin/kelvara" "$work/notes.jpg" "$work/notes.png" >"$artifacts/kelvara-quiet.out" 2>"$app_err" &
app=$!
main=$(main_window) || fail "quiet: no main window"
refused quiet-refused-jpg
refused quiet-refused-png
kill "$app"; wait_exit "$app" 10 || fail "quiet: still running"
[ "$exit_code" = 0 ] || fail "quiet: exit code $exit_code after SIGTERM"
[ ! -s "$artifacts/kelvara-quiet.err" ] || fail "on standard error: $(cat "$artifacts/kelvara-quiet.err")"
[ ! -s "$artifacts/kelvara-quiet.out" ] || fail "on standard output: $(cat "$artifacts/kelvara-quiet.out")"

echo "== default rules"
unset QT_LOGGING_RULES
session default ""
if grep '^kelvara\.' "$artifacts/kelvara-default.log"; then fail "log lines under the default rules"; fi

echo "== debug lines on"
session debug 'kelvara.*.debug=true'
grep -F "kelvara.picture: JPEG refused: $work/notes.jpg (10 bytes): no JPEG start marker" \
  "$artifacts/kelvara-debug.log" || fail "no decoder line: $(cat "$artifacts/kelvara-debug.log")"
grep -F "kelvara.picture: PNG refused: $work/notes.jpg (10 bytes): no image size: libpng: Not a PNG file" \
  "$artifacts/kelvara-debug.log" || fail "no PNG decoder line: $(cat "$artifacts/kelvara-debug.log")"
grep -F "kelvara.engine: picture refused: $work/notes.jpg: unreadable" "$artifacts/kelvara-debug.log" ||
  fail "no engine line: $(cat "$artifacts/kelvara-debug.log")"
echo "developer log: quiet by default, the refusal logged when asked"
SESSION
chmod +x "$work/session.sh"

step "run the session under Xvfb"
e2e_xvfb "$work/session.sh" "$prefix" "$artifacts" "$work" "$e2e_lib"
