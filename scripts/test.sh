#!/usr/bin/env bash
# Installs what is missing, builds Kelvara and runs every test. With --sanitize: the unit tests
# of the sanitized build (./build-sanitize) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh "$@"
cd "$([ "${1:-}" = --sanitize ] && echo build-sanitize || echo build)"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
