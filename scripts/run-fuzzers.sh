#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, all at once, seeded from the shared sample records
# and dumps and from the fixture images. Fails when a target finds a crash, a sanitizer report,
# a leak, an input that takes longer than a few seconds or memory beyond the limit.
# Usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
here="$(cd "$(dirname "$0")/.." && pwd)"
shared="${TARVELO_SHARED_FIXTURES:-$here/../shared/fixtures}/real"
work="$build/fuzz-work"
images="$build/fixtures/ntfs"
targets=(DecodeRecordFuzzer ScanDumpFuzzer ScanVolumeFuzzer NcduImportFuzzer)
for target in "${targets[@]}"; do mkdir -p "$work/$target"; done

# Seeds: single records with a layout byte in front, and the start of each real dump.
i=0
for f in "$shared"/mft-crate-records/entry_* ; do
  [ -f "$f" ] || continue
  { printf '\030'; cat "$f"; } > "$work/DecodeRecordFuzzer/seed-$i"; i=$((i + 1))
done
for f in "$shared"/museum-mft/*.MFT; do
  [ -f "$f" ] || continue
  for r in 0 5 34 485 432; do
    { printf '\030'; dd if="$f" bs=1024 skip=$r count=1 status=none; } > "$work/DecodeRecordFuzzer/seed-$i"; i=$((i + 1))
  done
  head -c 65536 "$f" > "$work/ScanDumpFuzzer/seed-$(basename "$f")"
done
# The start of each fixture image: its boot sector and the first records of its MFT.
for f in "$images"/*.img; do
  head -c 65536 "$f" > "$work/ScanVolumeFuzzer/seed-$(basename "$f")"
done
cp "$here"/fuzz/ncdu-seeds/*.json "$work/NcduImportFuzzer/"

status=0
pids=()
for target in "${targets[@]}"; do
  options=(-max_len=4097)
  [ "$target" = ScanDumpFuzzer ] && options=(-max_len=65536)
  [ "$target" = ScanVolumeFuzzer ] && options=(-max_len=65536)
  [ "$target" = NcduImportFuzzer ] && options=(-max_len=16384 -dict="$here/fuzz/ncdu.dict")
  ( cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$target" \
      -max_total_time="$seconds" "${options[@]}" -timeout=5 -rss_limit_mb=1024 \
      -print_final_stats=1 "$target" >"$target.log" 2>&1 ) &
  pids+=($!)
done
for idx in "${!pids[@]}"; do
  target=${targets[$idx]}
  if wait "${pids[$idx]}"; then
    echo "$target: no findings ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" || true))"
  else
    echo "$target: FINDING, see $work/$target.log"; tail -n 40 "$work/$target.log"; status=1
  fi
done
exit $status
