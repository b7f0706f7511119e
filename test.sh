#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit and integration tests (GCC build),
# every test again under AddressSanitizer + UndefinedBehaviorSanitizer (clang), the change
# notifier's core under ThreadSanitizer (clang), and each fuzz target for a bounded time.
# Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

jobs=$(nproc)
fuzz_seconds=${TARVELO_FUZZ_SECONDS:-60}

echo "== build (gcc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests (gcc)"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build (clang, ASan+UBSan, fuzz targets)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVELO_GUI=ON -DTARVELO_SANITIZE=ON -DTARVELO_FUZZ=ON >/dev/null
cmake --build build-san -j "$jobs"
echo "== tests (ASan+UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j "$jobs"

echo "== change notifier under ThreadSanitizer (clang)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVELO_GUI=OFF -DTARVELO_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target ChangeNotifyTest
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/system/ChangeNotifyTest

echo "== fuzzing, ${fuzz_seconds}s per target"
scripts/run-fuzzers.sh build-san "$fuzz_seconds"
echo "== all tests passed"
