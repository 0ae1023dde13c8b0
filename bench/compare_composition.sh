#!/bin/sh
# The 24 MP road of a print beside two general image tools on the same photo: our decode +
# composition + export (bench_composition), vipsthumbnail (libvips-tools), and an ImageMagick
# pipeline, each taking a 6000 x 4000 q90 JPEG to a 1216 x 1252 cover-crop at quality 90 (the
# tools do less: no tint, vignetting, frame or 1400 x 1700 print). Wall times, best of N runs.
# Given a photo, all three work on that JPEG instead.
#
#   bench/compare_composition.sh <build-dir> [runs] [photo.jpg]
set -eu
build=${1:?usage: compare_composition.sh <build-dir> [runs] [photo.jpg]}
runs=${2:-7}
bench="$build/bench/bench_composition"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$bench" ${3:+"--photo=$3"} --write-photo="$work/photo.jpg"
echo "photo: $(identify -format '%wx%h q%Q' "$work/photo.jpg" 2>/dev/null || echo '6000x4000')"

# best wall time in ms of a command over $runs runs
best() {
    b=
    i=0
    while [ "$i" -lt "$runs" ]; do
        s=$(date +%s%N)
        "$@" >/dev/null 2>&1
        e=$(date +%s%N)
        t=$(( (e - s) / 1000000 ))
        if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
        i=$((i + 1))
    done
    echo "$b"
}

echo "kelvara decode + compose + export (one core):"
taskset -c 0 "$bench" ${3:+"--photo=$3"} --benchmark_filter='BM_Decode24Mp' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'BM_|mean|median' || true

if command -v vipsthumbnail >/dev/null 2>&1; then
    echo "vipsthumbnail start-up alone (--vips-version): $(best taskset -c 0 vipsthumbnail --vips-version) ms"
    echo "vipsthumbnail cover-crop to 1216x1252, q90 (one core): $(VIPS_CONCURRENCY=1 best taskset -c 0 vipsthumbnail "$work/photo.jpg" --size 1216x1252 --smartcrop centre -o "$work/vips.jpg[Q=90]") ms"
else
    echo "vipsthumbnail: not installed (apt-get install libvips-tools)"
fi

if command -v convert >/dev/null 2>&1; then
    echo "ImageMagick start-up alone (-version): $(best taskset -c 0 convert -version) ms"
    echo "ImageMagick jpeg:size hint + cover-resize + crop, q90 (one core): $(MAGICK_THREAD_LIMIT=1 best taskset -c 0 convert -define jpeg:size=2432x2504 "$work/photo.jpg" -resize '1216x1252^' -gravity center -extent 1216x1252 -quality 90 "$work/im.jpg") ms"
    echo "ImageMagick full decode + cover-resize + crop, q90 (one core): $(MAGICK_THREAD_LIMIT=1 best taskset -c 0 convert "$work/photo.jpg" -resize '1216x1252^' -gravity center -extent 1216x1252 -quality 90 "$work/im2.jpg") ms"
fi
