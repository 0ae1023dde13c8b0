#!/usr/bin/env bash
# The CMake builds that users and packagers run besides ours, checked cheaply:
#  - CMake's default generator (Make), which, unlike Ninja, makes no output folders of its own:
#    one test program, with its moc step, is enough to see that every step has its folder;
#  - the packagers' switch -DBUILD_TESTING=OFF configures the program alone, without Qt's Test
#    module, with no tests and no warning from CMake (the end-to-end check of the update offer
#    builds so).
# Build folders: build-make and build-packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# No optimiser and no debug information: only whether every step can write its output counts.
cmake -S . -B build-make -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build build-make --parallel "$(nproc)" --target platform_test_timer >/dev/null

log=$(cmake -S . -B build-packaged -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF 2>&1)
if grep -q 'CMake Warning' <<<"$log"; then
  echo "$log" >&2
  echo "check-cmake: CMake warns when the tests are off" >&2
  exit 1
fi
if grep -q '^Qt6Test_DIR:' build-packaged/CMakeCache.txt; then
  echo "check-cmake: Qt's Test module is looked for when the tests are off" >&2
  exit 1
fi
tests=$(ctest --test-dir build-packaged -N | sed -n 's/^Total Tests: //p')
if [ "${tests:-0}" != 0 ]; then
  echo "check-cmake: $tests tests with the tests off" >&2
  exit 1
fi
if cmake --build build-packaged --target help 2>/dev/null | grep -Eq '_test_|bench_'; then
  echo "check-cmake: test or benchmark targets with the tests off" >&2
  exit 1
fi
echo "check-cmake: Make builds a test program; BUILD_TESTING=OFF configures the program alone"
