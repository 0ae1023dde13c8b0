#!/usr/bin/env bash
# Installs what is missing, builds Kelvara and runs every test. With --sanitize: the unit tests
# of the sanitized build (./build-sanitize) instead; with --tsan, those of the thread-checked
# build (./build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh "$@"
case "${1:-}" in
  --sanitize) cd build-sanitize ;;
  --tsan) cd build-tsan ;;
  *) cd build ;;
esac
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
