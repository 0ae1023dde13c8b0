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
  "$here/metadata_fuzz.cpp" "$root"/src/metadata/*.cpp "$root/src/platform/base/swallowed.cpp" \
  $(pkg-config --libs Qt6Core) -o "$out/metadata_fuzz"

# Seeds: every sample photo as it is (way 0) and each regression input.
samples="$root/../shared/corpus/exif"
if [ -d "$samples" ]; then
  find "$samples" -type f \( -name '*.jp*g' -o -name '*.tif*' \) | while read -r f; do
    { printf '\x00'; head -c 70000 "$f"; } > "$out/seeds/$(basename "$f").0"
  done
fi
# Each sample's TIFF block also goes in by the other ways: TIFF, Photoshop resource 1058, EPS hex
# records and resource fork.
python3 - "$samples" "$out/seeds" <<'PY'
import pathlib, struct, sys
src, dst = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
if not src.is_dir():
    sys.exit(0)
for f in sorted(src.rglob('*.jpg'))[:16]:
    d = f.read_bytes()
    at = d.find(b'Exif\x00\x00', 0, 65536)
    if at < 4:
        continue
    block = d[at + 6:at - 2 + struct.unpack('>H', d[at - 2:at])[0]]
    order = b'\x01' if block[:2] == b'II' else b'\x00'
    (dst / (f.name + '.tiff')).write_bytes(b'\x02' + order + block[4:])
    rec = b'8BIM' + struct.pack('>H', 1058) + b'\x00\x00' + struct.pack('>I', len(block)) + block + b'\x00' * (len(block) % 2)
    psd = b'\x00\x01' + b'\x00' * 6 + struct.pack('>HIIHH', 3, 1, 1, 8, 3) + struct.pack('>I', 0) + struct.pack('>I', len(rec)) + rec
    (dst / (f.name + '.psd')).write_bytes(b'\x03' + psd)
    hexrec = rec.hex().upper().encode()
    lines = b''.join(b'% ' + hexrec[i:i + 64] + b'\r' for i in range(0, len(hexrec), 64))
    eps = b'\x00-3.0 EPSF-3.0\r%BeginPhotoshop: 1\r' + lines + b'%EndPhotoshop\r'
    (dst / (f.name + '.eps')).write_bytes(b'\x04' + eps)
    data = struct.pack('>I', len(block)) + block
    mp = b'\x00' * 24 + struct.pack('>HH', 28, 50) + struct.pack('>H', 0) + b'8BIM' + struct.pack('>HH', 0, 10) + struct.pack('>hHII', 1058, 0xFFFF, 0, 0)
    fork = struct.pack('>IIII', 256, 256 + len(data), len(data), len(mp)) + b'\x00' * 240 + data + mp
    (dst / (f.name + '.fork')).write_bytes(b'\x05' + fork)
PY
cp "$root"/tests/metadata/regressions/* "$out/seeds/" 2>/dev/null || true
rm -f "$out/seeds/"*.md

cd "$out"
./metadata_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=140000 \
  -artifact_prefix="$here/metadata_crashes/" -print_final_stats=1 corpus seeds
