#!/bin/sh
# Builds and runs the libFuzzer target of the data package reader (not part of CI).
#   bench/fuzz/package_fuzz.sh [seconds]     default 60
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_OUT:-$root/build-fuzz}
seconds=${1:-60}
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Core Qt6Gui) \
    "$root/bench/fuzz/package_fuzz.cpp" "$root/bench/fuzz/package_fuzz_stubs.cpp" \
    "$root/src/engine/data_package.cpp" "$root/src/engine/engine_log.cpp" "$root/src/platform/desktop/folder_item.cpp" \
    $(pkg-config --libs Qt6Core Qt6Gui) -o "$out/package_fuzz"
# Seeds: an empty package and one with two small entries.
printf 'DTCC\000\000\000\000' > "$out/corpus/empty"
python3 - "$out/corpus/two" <<'PY'
import base64, struct, sys
def entry(name, value):
    key = base64.b64encode(name)
    return struct.pack(">Qb", len(value), len(key)) + key + value
data = b"DTCC" + struct.pack(">i", 2) + entry(b"model-04.png", b"\x89PNG....") + entry(b"vignettage-01.png", b"xy")
open(sys.argv[1], "wb").write(data)
PY
"$out/package_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$out/corpus"
