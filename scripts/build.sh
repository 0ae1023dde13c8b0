#!/usr/bin/env bash
# Installs what is missing, configures and builds Kelvara into ./build. With --sanitize: a
# separate debug build into ./build-sanitize, checked by AddressSanitizer and UBSan, for the tests;
# with --tsan, one into ./build-tsan checked by ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") build=build; options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  --sanitize) build=build-sanitize; options=(-DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON -DKELVARA_BUILD_BENCHMARKS=OFF) ;;
  --tsan) build=build-tsan; options=(-DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=thread -DKELVARA_BUILD_BENCHMARKS=OFF) ;;
  *) echo "usage: $0 [--sanitize | --tsan]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
