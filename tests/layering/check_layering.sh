#!/usr/bin/env bash
# Builds each layering probe: an allowed include must compile, an upward one must fail because
# the compiler cannot find that very header (not for any other reason).
#   check_layering.sh <build folder> <target|library|header|yes-or-no>...
set -uo pipefail
build=$1; shift
failed=0
for probe in "$@"; do
  IFS='|' read -r target library header allowed <<<"$probe"
  output=$(cmake --build "$build" --target "$target" 2>&1); status=$?
  if [ "$allowed" = yes ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL: $library cannot include $header:"; echo "$output" | grep -m5 -E 'error|fatal'; failed=1
    else
      echo "ok: $library includes $header"
    fi
  elif [ $status -eq 0 ]; then
    echo "FAIL: $library reaches up to $header and compiles"; failed=1
  # GCC: "<header>: No such file or directory"; clang: "'<header>' file not found".
  elif ! grep -qF -e "$header: No such file or directory" -e "'$header' file not found" <<<"$output"; then
    echo "FAIL: $library including $header failed for another reason:"; echo "$output" | grep -m5 -E 'error|fatal'
    failed=1
  else
    echo "ok: $library cannot reach $header"
  fi
done
exit $failed
