#!/usr/bin/env bash
# Builds everything and runs the whole test suite: unit and integration tests (GCC build),
# every test again under AddressSanitizer + UndefinedBehaviorSanitizer (clang), the tests that
# run without Qt under ThreadSanitizer (clang), the Windows build (mingw-w64) with its tests
# under wine, and each fuzz target for a bounded time. A compiler warning fails the builds.
# Installs missing Debian packages first.
#   TARVELO_BUILD_PREFIX=P  builds in P, Psan, Ptsan and Pwin instead of build, build-san, ...
#   TARVELO_JOBS=N          parallel jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

jobs=${TARVELO_JOBS:-$(nproc)}
if [ -n "${TARVELO_BUILD_PREFIX:-}" ]; then
  gcc_dir=$TARVELO_BUILD_PREFIX other=$TARVELO_BUILD_PREFIX
else
  gcc_dir=build other=build-
fi
san_dir=${other}san tsan_dir=${other}tsan win_dir=${other}win
fuzz_seconds=${TARVELO_FUZZ_SECONDS:-60}
# Line tables are all that test failures and sanitizer reports need; full debug information
# would take a third of the build time.
gcc_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DTARVELO_WERROR=ON)
clang_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
             -DTARVELO_WERROR=ON)

echo "== build (gcc)"
cmake -S . -B "$gcc_dir" -G Ninja "${gcc_flags[@]}" >/dev/null
cmake --build "$gcc_dir" -j "$jobs"
echo "== tests (gcc)"
ctest --test-dir "$gcc_dir" --output-on-failure -j "$jobs"

echo "== build (clang, ASan+UBSan, fuzz targets)"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$san_dir" -G Ninja "${clang_flags[@]}" \
  -DTARVELO_GUI=ON -DTARVELO_SANITIZE=ON -DTARVELO_FUZZ=ON >/dev/null
cmake --build "$san_dir" -j "$jobs"
echo "== tests (ASan+UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$san_dir" --output-on-failure -j "$jobs"

# Without Qt, which is not built with ThreadSanitizer: the engine tests (the scan's worker, the
# folder scan's helpers, the tree's and the table's sorts, the ncdu export's writers), the
# change notifier and the file actions.
echo "== build (clang, ThreadSanitizer, no GUI)"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$tsan_dir" -G Ninja "${clang_flags[@]}" \
  -DTARVELO_GUI=OFF -DTARVELO_TSAN=ON >/dev/null
cmake --build "$tsan_dir" -j "$jobs"
echo "== tests (ThreadSanitizer)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan_dir" --output-on-failure -j "$jobs"

echo "== build (mingw-w64, Windows: engine, tarvelo-cli, engine tests)"
# Release: mingw's debug information more than doubles the build's time.
cmake -S . -B "$win_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARVELO_GUI=OFF \
  -DCMAKE_BUILD_TYPE=Release -DTARVELO_WERROR=ON -DTARVELO_LINUX_CLI="$(cd "$gcc_dir" && pwd)/cli/tarvelo-cli" >/dev/null
cmake --build "$win_dir" -j "$jobs"
if scripts/wine-run.sh --check "$win_dir/wineprefix"; then
  echo "== tests (Windows, under wine)"
  status=0
  ctest --test-dir "$win_dir" --output-on-failure -j "$jobs" || status=$?
  scripts/wine-run.sh --stop "$win_dir/wineprefix"
  [ "$status" = 0 ]
else
  scripts/wine-run.sh --stop "$win_dir/wineprefix"
  echo "== skipped the Windows tests: wine cannot start programs on this machine"
fi

echo "== fuzzing, ${fuzz_seconds}s per target"
scripts/run-fuzzers.sh "$san_dir" "$fuzz_seconds"
echo "== all tests passed"
