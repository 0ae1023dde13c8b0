#!/bin/bash
# Builds the EXIF reader's fuzz target with clang (libFuzzer + AddressSanitizer + UBSan) and runs
# it, seeded with the sample photos. Crashing inputs land in bench/fuzz/metadata_crashes/; copy
# each into tests/metadata/regressions/ so the regression test replays it.
#   bench/fuzz/metadata_fuzz.sh [seconds]   (default 300)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-/tmp/kelvara-metadata-fuzz}
seconds=${1:-300}
mkdir -p "$out/corpus" "$out/seeds" "$here/metadata_crashes"

clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" $(pkg-config --cflags Qt6Core) \
  "$here/metadata_fuzz.cpp" "$root"/src/metadata/*.cpp \
  $(pkg-config --libs Qt6Core) -o "$out/metadata_fuzz"

# Seeds: every sample photo as it is (way 0) and each regression input.
samples="$root/../shared/corpus/exif"
if [ -d "$samples" ]; then
  find "$samples" -type f \( -name '*.jp*g' -o -name '*.tif*' \) | while read -r f; do
    { printf '\x00'; head -c 70000 "$f"; } > "$out/seeds/$(basename "$f").0"
  done
fi
cp "$root"/tests/metadata/regressions/* "$out/seeds/" 2>/dev/null || true
rm -f "$out/seeds/"*.md

cd "$out"
./metadata_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=140000 \
  -artifact_prefix="$here/metadata_crashes/" -print_final_stats=1 corpus seeds
