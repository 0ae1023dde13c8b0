#!/usr/bin/env bash
# Installs what is missing, configures and builds Kelvara into ./build. With --sanitize: a separate
# clang debug build into ./build-sanitize, checked by AddressSanitizer and UBSan, for the unit tests
# and the fuzz targets; with --tsan, one into ./build-tsan checked by ThreadSanitizer. Further
# arguments name the targets to build (all by default).
#   scripts/build.sh [--sanitize | --tsan] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
case "${1:-}" in
  --sanitize)
    build=build-sanitize; deps=(--fuzz); shift
    options=(-DCMAKE_BUILD_TYPE=Debug "${clang[@]}" -DKELVARA_SANITIZE=ON -DKELVARA_FUZZ=ON -DKELVARA_BUILD_BENCHMARKS=OFF) ;;
  --tsan)
    build=build-tsan; deps=(--fuzz); shift
    options=(-DCMAKE_BUILD_TYPE=Debug "${clang[@]}" -DKELVARA_SANITIZE=thread -DKELVARA_BUILD_BENCHMARKS=OFF) ;;
  -*) echo "usage: $0 [--sanitize | --tsan] [target...]" >&2; exit 2 ;;
  *) build=build; deps=(); options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
esac
targets=()
for t in "$@"; do targets+=(--target "$t"); done
./scripts/install-deps.sh "${deps[@]}"
cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
