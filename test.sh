#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit and integration tests (GCC build),
# every test again under AddressSanitizer + UndefinedBehaviorSanitizer (clang), the change
# notifier's core under ThreadSanitizer (clang), the Windows build (mingw-w64) with its tests
# under wine, and each fuzz target for a bounded time. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

jobs=$(nproc)
fuzz_seconds=${TARVELO_FUZZ_SECONDS:-60}
# Line tables are all that test failures and sanitizer reports need; full debug information
# would take a third of the build time.
gcc_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
clang_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG")

echo "== build (gcc)"
cmake -S . -B build -G Ninja "${gcc_flags[@]}" >/dev/null
cmake --build build -j "$jobs"
echo "== tests (gcc)"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build (clang, ASan+UBSan, fuzz targets)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-san -G Ninja "${clang_flags[@]}" \
  -DTARVELO_GUI=ON -DTARVELO_SANITIZE=ON -DTARVELO_FUZZ=ON >/dev/null
cmake --build build-san -j "$jobs"
echo "== tests (ASan+UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j "$jobs"

echo "== change notifier under ThreadSanitizer (clang)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-tsan -G Ninja "${clang_flags[@]}" \
  -DTARVELO_GUI=OFF -DTARVELO_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target ChangeNotifyTest
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/system/ChangeNotifyTest

echo "== build (mingw-w64, Windows: engine, tarvelo-cli, engine tests)"
# Release: mingw's debug information more than doubles the build's time.
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARVELO_GUI=OFF \
  -DCMAKE_BUILD_TYPE=Release -DTARVELO_LINUX_CLI="$PWD/build/cli/tarvelo-cli" >/dev/null
cmake --build build-win -j "$jobs"
if scripts/wine-run.sh --check build-win/wineprefix; then
  echo "== tests (Windows, under wine)"
  status=0
  ctest --test-dir build-win --output-on-failure -j "$jobs" || status=$?
  scripts/wine-run.sh --stop build-win/wineprefix
  [ "$status" = 0 ]
else
  scripts/wine-run.sh --stop build-win/wineprefix
  echo "== skipped the Windows tests: wine cannot start programs on this machine"
fi

echo "== fuzzing, ${fuzz_seconds}s per target"
scripts/run-fuzzers.sh build-san "$fuzz_seconds"
echo "== all tests passed"
