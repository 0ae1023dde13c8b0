#!/usr/bin/env bash
# Times libjpeg-turbo's own djpeg and cjpeg on the files bench_picture decodes and encodes, so the
# decoder and exporter figures can be read beside them.
#   bench/compare_jpeg.sh [build-dir]
set -euo pipefail
build=${1:-build}
bench="$build/bench/bench_picture"
runs=${RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for tool in djpeg cjpeg; do
  command -v "$tool" >/dev/null || { echo "$tool not found (package libjpeg-turbo-progs)"; exit 1; }
done
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first"; exit 1; }

echo "== bench_picture (generates the files in $dir)"
KELVARA_BENCH_DIR="$dir" "$bench" --benchmark_filter='Decode|Export' --benchmark_min_time=1

photo="$dir/photo-6000x4000-q90.jpg"
ppm="$dir/print-1400x1700.ppm"

# Best wall time of $runs runs, in milliseconds.
best() {
  local best_ms=""
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
  done
  echo "$best_ms"
}

echo
echo "== libjpeg-turbo tools, best of $runs (ms, including process start and writing the output)"
printf '%-34s %6s\n' "djpeg 24 MP full" "$(best djpeg -outfile /dev/null "$photo")"
printf '%-34s %6s\n' "djpeg 24 MP -scale 1/2" "$(best djpeg -scale 1/2 -outfile /dev/null "$photo")"
printf '%-34s %6s\n' "djpeg 24 MP -scale 1/4" "$(best djpeg -scale 1/4 -outfile /dev/null "$photo")"
printf '%-34s %6s\n' "cjpeg 1400x1700 -quality 90" "$(best cjpeg -quality 90 -outfile /dev/null "$ppm")"
ls -l "$photo" | awk '{print "24 MP file size: " $5 " bytes"}'
