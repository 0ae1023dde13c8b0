#!/usr/bin/env bash
# Builds the libFuzzer targets into ./build-sanitize (the clang build of the sanitized unit tests: the
# program's own libraries, checked by AddressSanitizer and UBSan) and runs them side by side from
# their seeds.
#   scripts/fuzz.sh [seconds [target...]]     default: 25 seconds, every target
#   scripts/fuzz.sh --build                    builds them and runs nothing
# Targets: metadata_fuzz, package_fuzz, preferences_fuzz, picture_fuzz. Each keeps what it found in
# build-sanitize/corpus/<target>/ for the next run. A crash, a hang, a leak or running out of
# memory fails the run and leaves the input that did it in build-sanitize/artifacts/
# (<target>-crash-...); the full output is in build-sanitize/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(metadata_fuzz package_fuzz preferences_fuzz picture_fuzz)
build=build-sanitize

./scripts/build.sh --sanitize fuzz
[ "$seconds" = --build ] && exit 0

# Seeds made afresh from the repository, with the sample photos beside the clone when there are.
rm -rf "$build/seeds"
samples=()
[ -d ../shared/corpus/exif ] && samples=(../shared/corpus/exif)
"$build/bench/fuzz/fuzz_seeds" "$build/seeds" "${samples[@]}"

# The targets' temporary files in memory: on a disk, creating and syncing them takes most of the
# time (the preference writer syncs every file it commits).
tmp=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/kelvara-fuzz.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# AddressSanitizer records the call stack of every allocation; through Qt, built without frame
# pointers, the fast unwinder returns ever new stacks, and their store grows without end. Two
# frames keep it bounded (a report's own stack is unwound in full). A smaller quarantine still
# catches a use after free within one input, and keeps each target that decodes no pictures near
# 200 MB.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=2:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

mkdir -p "$build/artifacts" "$build/logs"
declare -A pids
for t in "${targets[@]}"; do
  timeout=10 rss=2048
  case "$t" in
    metadata_fuzz) options=(-max_len=140000) ;;
    package_fuzz) options=(-max_len=4096) ;;
    preferences_fuzz) options=(-max_len=4096 -dict=bench/fuzz/preferences.dict) ;;
    # The longest seed puts the decoder's 64 KiB read chunk inside a JPEG. A small file may rightly
    # claim the largest picture allowed (120 M pixels): with its damage repaired that takes up to
    # half a minute here under the sanitizers, and 1.5 GB (a progressive CMYK picture: libjpeg's
    # coefficients, 960 MB, and the picture, 480 MB). Such inputs run to their end, but are
    # scheduled by their running time, so that they do not take the run over.
    picture_fuzz) options=(-max_len=70000 -entropic_scale_per_exec_time=1) timeout=120 rss=3072 ;;
    *) echo "unknown target: $t" >&2; exit 2 ;;
  esac
  mkdir -p "$build/corpus/$t" "$tmp/$t"
  TMPDIR="$tmp/$t" "$build/bench/fuzz/$t" "${options[@]}" -max_total_time="$seconds" -timeout="$timeout" \
    -rss_limit_mb="$rss" -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "$t: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$t.log" | tail -1)"
  else
    failed=1
    echo "$t FAILED: input in $build/artifacts/, output in $build/logs/$t.log" >&2
    grep -E -B8 -A40 '^==[0-9]+==|runtime error|ERROR: libFuzzer' "$build/logs/$t.log" | head -70 >&2 || true
  fi
done
exit "$failed"
