#!/usr/bin/env bash
# Checks that every C++ file matches the checked-in .clang-format; lists those that don't.
# With --fix, formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run for every file (starting clang-format costs far more than checking a file); it names
# each file that differs in its warnings.
status=0
output=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) || status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$output" | sort -u)
if [ "$status" != 0 ] && ((${#bad[@]} == 0)); then
  printf '%s\n' "$output" >&2
  echo "clang-format failed" >&2
  exit 1
fi
if ((${#bad[@]})); then
  printf 'Not formatted as .clang-format says (./scripts/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
