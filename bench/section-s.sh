# Sourced by run.sh: (S) scale. tarvelo-cli scan --depth 0 --format tsv of synthetic MFT dumps
# of 1M, 10M and 30M records (make_synthetic_dump, bench/synthetic/; SCALE_SIZES="N ..." for
# others), each made in $work as synthetic-<size>.MFT when it is missing. Dumps of up to 10M
# records stay for later runs; a larger one made by this run is removed at its end. A size that
# does not fit on the disk is skipped. Reports time and peak RSS of each scan, the bytes of peak
# RSS and the microseconds per entry, and their growth against the smallest size.
# Uses run.sh's variables (work, tmp, repo, cli, cli_reason, build, rows, n) and functions (row,
# measure, skip_section).

# The generator of the build that made tarvelo-cli (build-bench/ unless --cli names another).
gen="$repo/build-bench/bench/make_synthetic_dump"
if [ $build -eq 0 ] && [ -n "$cli" ] && [ -x "$(dirname "$(dirname "$cli")")/bench/make_synthetic_dump" ]; then
  gen="$(dirname "$(dirname "$cli")")/bench/make_synthetic_dump"
fi
why=""
[ -n "$cli" ] || why="$cli_reason"
if [ -z "$why" ] && [ $build -eq 1 ]; then
  echo "   building make_synthetic_dump in build-bench/"
  cmake --build "$repo/build-bench" --target make_synthetic_dump -j "$(nproc)" >>"$work/build-bench.log" 2>&1 ||
    why="make_synthetic_dump did not build (log: $work/build-bench.log)"
fi
[ -z "$why" ] && [ ! -x "$gen" ] && why="no make_synthetic_dump at $gen"

scale_label() { awk -v n="$1" 'BEGIN { if (n % 1000000 == 0) print n / 1000000 "M"; else print n }'; }
scale_value() {  # label value command
  python3 -c 'import json, sys
print(json.dumps({"section": "S", "label": sys.argv[1], "command": sys.argv[3], "status": "ok",
                  "value": round(float(sys.argv[2]), 2)}))' "$1" "$2" "$3" >>"$rows"
}

if [ -n "$why" ]; then
  skip_section S "$why"
else
  first_bytes="" first_us="" first_label=""
  for size in ${SCALE_SIZES:-1000000 10000000 30000000}; do
    label="$(scale_label "$size")"
    dump_s="$work/synthetic-$label.MFT"
    made=0
    if [ ! -f "$dump_s" ]; then
      need=$((size * 1024 + (1 << 30)))
      free=$(($(df -B1 --output=avail "$work" | tail -1)))
      if [ "$need" -gt "$free" ]; then
        echo "   $label: skipped: needs $((need >> 30)) GiB, $((free >> 30)) GiB free"
        row S "$label" "tarvelo-cli scan $dump_s --depth 0 --format tsv" "skipped: not enough disk space"
        continue
      fi
      echo "   making $(basename "$dump_s"): $gen $dump_s --records $size"
      if ! "$gen" "$dump_s" --records "$size" >"$tmp/scale-$label.summary" 2>"$tmp/scale-$label.err"; then
        echo "   $label: skipped: make_synthetic_dump failed: $(head -n1 "$tmp/scale-$label.err")"
        row S "$label" "$gen $dump_s --records $size" "failed: $(head -n1 "$tmp/scale-$label.err")"
        continue
      fi
      sed -n 's/^seconds: /   written in /p' "$tmp/scale-$label.summary"
      made=1
    fi
    entries_s="$("$cli" scan "$dump_s" --depth 0 --format tsv | awk -F'\t' '{ print $5 + $6 + 1 }')"
    echo "   $label: $entries_s entries"
    before=$n
    measure S "$label" "$cli" scan "$dump_s" --depth 0 --format tsv
    if [ "$n" != "$before" ] && [ -f "$tmp/hf-$n.json" ]; then
      read -r bytes us < <(python3 -c 'import json, statistics, sys
t = statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"])
rss = int(open(sys.argv[2]).read().split("Maximum resident set size (kbytes): ")[1].split()[0])
e = int(sys.argv[3])
print(rss * 1024 / e, t * 1e6 / e)' "$tmp/hf-$n.json" "$tmp/time-$n.txt" "$entries_s")
      scale_value "$label bytes per entry" "$bytes" "peak RSS / $entries_s entries"
      scale_value "$label us per entry" "$us" "median time / $entries_s entries"
      if [ -z "$first_label" ]; then
        first_label="$label" first_bytes="$bytes" first_us="$us"
      else
        scale_value "$label/$first_label bytes per entry" "$(awk -v a="$bytes" -v b="$first_bytes" 'BEGIN { print a / b }')" "growth"
        scale_value "$label/$first_label time per entry" "$(awk -v a="$us" -v b="$first_us" 'BEGIN { print a / b }')" "growth"
      fi
    fi
    if [ $made -eq 1 ] && [ "$size" -gt 10000000 ]; then rm -f "$dump_s"; fi
  done
fi
