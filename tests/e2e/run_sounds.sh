#!/usr/bin/env bash
# The two sounds of the installed program under Xvfb, heard by a real sound server: a PulseAudio
# daemon of the check's own (its runtime folder inside the check's), whose only output is a null
# sink, and that sink's monitor recorded. A print plays its sound when it shows and the chime
# after "Develop now" has saved it, each once; with "Sound effects" off the recording stays
# silent; without a sound server the prints are silent and the program writes nothing at all on
# the terminal. Once both sounds have played, no library of a media framework is mapped. The
# program's output and each recording are kept in the artifacts folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "$@"
for need in pulseaudio pacat parec; do
  command -v "$need" >/dev/null || { echo "SKIP: $need is not installed (pulseaudio, pulseaudio-utils)"; exit 77; }
done

step "install into a temporary prefix"
e2e_install "$build" "$prefix"
convert -size 1800x1300 gradient:'#f2a65a'-'#3a6ea5' "$work/photo.jpg"

e2e_session <<'SESSION'
e2e_home "$work"
e2e_desktop
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
server=; hum=; recorder=
trap 'kill $server $hum $recorder 2>/dev/null || true' EXIT

# The recording is 8000 samples a second, mono, 16 bits. The null sink's monitor leaves silence
# out of a recording; a faint hum (a constant level of 257, -42 dBFS) keeps it going, so that
# its position is the time since it started.
rate=8000
start_server() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --no-cpu-limit \
    --realtime=no --high-priority=no --load="module-null-sink sink_name=e2e" \
    --load=module-native-protocol-unix --log-target="file:$artifacts/pulseaudio.log" &
  server=$!
  wait_until 10 pactl info >/dev/null 2>&1 || fail "the sound server did not start"
  tr '\0' '\1' </dev/zero | pacat --raw --format=s16le --rate=44100 --channels=2 --stream-name=hum &
  hum=$!
}
stop_server() {
  kill "$hum" "$server"; wait "$server" 2>/dev/null || true; server=; hum=
  wait_until 10 bash -c '! pactl info' >/dev/null 2>&1 || fail "the sound server is still there"
}
# Starts recording; t0 is the moment its first sample was taken (in seconds, as `now` says).
now() { date +%s.%N; }
since() { awk -v a="$(now)" -v b="$t0" 'BEGIN { printf "%.2f", a - b }'; }
record() { # file
  recording=$1
  parec -d e2e.monitor --raw --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$recording" &
  recorder=$!
  wait_file "$recording" 10 || fail "nothing recorded"
  t0=$(awk -v t="$(now)" -v n="$(stat -c %s "$recording")" -v r=$rate 'BEGIN { printf "%.3f", t - n / 2 / r }')
}
stop_recording() { kill -INT "$recorder"; wait "$recorder" 2>/dev/null || true; recorder=; }
# The sounds in the recording: "start end" in seconds for each stretch of tenths of a second whose
# level (root mean square, the hum taken away) is above 400 (-38 dBFS); a tenth or two quieter
# within a sound do not end it.
sounds() {
  od -An -v -td2 -w2 "$recording" | awk -v w=$((rate / 10)) '
    NR == 1 { hum = $1 }
    { d = $1 - hum; s += d * d; n++ }
    n == w { loud[k++] = sqrt(s / n) > 400; s = 0; n = 0 }
    END {
      for (i = 0; i < k; i++) {
        if (!loud[i]) continue
        if (on && i - last <= 3) { last = i; continue }
        if (on) printf "%.1f %.1f\n", first / 10, (last + 1) / 10
        on = 1; first = i; last = i
      }
      if (on) printf "%.1f %.1f\n", first / 10, (last + 1) / 10
    }'
}
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }

# A print shows and is then developed and saved with "Develop now"; shown and saved are the
# moments the print window was seen and the print file was there, clicked when the menu was used.
print_and_save() { # name
  local out=$artifacts/kelvara-$1.out
  rm -f "$HOME/Pictures/photo-vexa.jpg"
  "$prefix/bin/kelvara" "$work/photo.jpg" >"$out" 2>&1 &
  app=$!
  print=$(wait_window '^photo\.jpg$' 40) || fail "$1: no print window"
  shown=$(since)
  sleep 4 # the print sound is over
  shot "$1-print"
  clicked=$(since)
  print_menu "$print"
  xdotool key Down Return
  wait_file "$HOME/Pictures/photo-vexa.jpg" 30 || fail "$1: no print file"
  saved=$(since)
  sleep 3 # the chime is over
  # No media framework was started for them: nothing of GStreamer, FFmpeg, LLVM or Vulkan mapped.
  if grep -E -i 'gstreamer|libgst|libav(codec|format|util)|libLLVM|vulkan' "/proc/$app/maps" >"$work/mapped"; then
    fail "$1: mapped: $(awk '{ print $6 }' "$work/mapped" | sort -u | head -n 20)"
  fi
  kill "$app"; wait_exit "$app" 10 || fail "$1: still running"
  [ ! -s "$out" ] || fail "$1: the program wrote on the terminal: $(head -c 2000 "$out")"
}

echo "== with a sound server: the print's sound, then the chime"
start_server
record "$artifacts/sounds-on.raw"
print_and_save sounds-on
stop_recording
heard=$(sounds)
echo "print shown at $shown s, menu used at $clicked s, file saved at $saved s; sounds (start end): $(echo $heard)"
[ "$(echo "$heard" | grep -c .)" = 2 ] || fail "not two sounds: $(echo $heard)"
read -r start1 end1 < <(echo "$heard" | sed -n 1p)
read -r start2 end2 < <(echo "$heard" | sed -n 2p)
# The sound is asked for as the window begins to show; the window is seen once it has (a tenth
# of a second's polling later); half a second either way allows for a busy machine. The motor
# sound lasts 1.5 s at volume 60, the chime 1 s.
plus() { awk -v t="$1" -v d="$2" 'BEGIN { print t + d }'; }
within "$start1" "$(plus "$shown" -1.5)" "$(plus "$shown" 0.5)" ||
  fail "the print's sound at $start1 s, the print shown at $shown s"
within "$(plus "$end1" "-$start1")" 1.0 2.0 || fail "the print's sound from $start1 s to $end1 s"
within "$start2" "$clicked" "$(plus "$saved" 1.5)" ||
  fail "the chime at $start2 s, the menu used at $clicked s and the file saved at $saved s"
within "$(plus "$end2" "-$start2")" 0.3 1.5 || fail "the chime from $start2 s to $end2 s"

echo "== sound effects off: silence"
setting() { echo "<$1>$2</$1>"; }
{
  echo -n '<?xml version="1.0" encoding="UTF-8"?><root>'
  setting soundEffect no
  echo -n '</root>'
} >"$prefs"
record "$artifacts/sounds-off.raw"
print_and_save sounds-off
stop_recording
heard=$(sounds)
[ -z "$heard" ] || fail "sounds with sound effects off: $(echo $heard)"
grep -q '<soundEffect>no</soundEffect>' "$prefs" || fail "sound effects not off: $(cat "$prefs")"

echo "== without a sound server: silence, and nothing on the terminal"
stop_server
# A server that the client library would start on demand would be one: none is.
printf 'autospawn = no\n' >"$work/client.conf"
export PULSE_CLIENTCONFIG=$work/client.conf
rm -f "$prefs" # sound effects on again, the default
print_and_save no-server
grep -q '<soundEffect>yes</soundEffect>' "$prefs" || fail "sound effects not on: $(cat "$prefs")"
echo "sounds: all steps passed"
SESSION

step "run the session under Xvfb"
e2e_run_session
