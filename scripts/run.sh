#!/usr/bin/env bash
# Installs what is missing, builds Kelvara, installs it for the current user (~/.local) so the
# desktop knows it, and launches it. Extra arguments are photos to open.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
prefix="${KELVARA_PREFIX:-$HOME/.local}"
cmake --install build --prefix "$prefix" >/dev/null
update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || true
update-desktop-database "$prefix/share/applications" >/dev/null 2>&1 || true
exec "$prefix/bin/kelvara" "$@"
