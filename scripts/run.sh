#!/usr/bin/env bash
# Installs what is missing, builds Kelvara and launches it. Extra arguments are photos to open.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/Kelvara/bin/kelvara "$@"
