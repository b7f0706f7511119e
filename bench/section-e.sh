# Sourced by run.sh: (E) the file view in the real window (bench/FileViewBench.cpp, offscreen)
# on one scan of bench.MFT, against sort, grep and tarvelo-cli scan on the lines of
# tarvelo-cli files bench.MFT --max 0 --format tsv; everything with LC_ALL=en_US.UTF-8.
# Uses run.sh's variables (work, tmp, runs, repo, dump, cli, build) and functions (row,
# measure, tarvelo, skip_section, quote).

fvb="$repo/build-bench-gui/bench/file_view_bench"
why=""
if [ ! -f "$dump" ]; then
  why="bench.MFT missing (run bench/make-corpus.sh)"
elif [ -z "$cli" ]; then
  why="$cli_reason"
fi
if [ -z "$why" ] && [ $build -eq 1 ]; then
  echo "   building file_view_bench (Release, GUI) in build-bench-gui/"
  blog="$work/build-bench-gui.log"
  cmake -S "$repo" -B "$repo/build-bench-gui" -G Ninja -DCMAKE_BUILD_TYPE=Release >>"$blog" 2>&1 &&
    cmake --build "$repo/build-bench-gui" --target file_view_bench -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))" >>"$blog" 2>&1 ||
    why="file_view_bench did not build (log: $blog)"
fi
[ -z "$why" ] && [ ! -x "$fvb" ] && why="no file_view_bench at $fvb"
# Every side sorts and folds in the same locale.
if [ -z "$why" ] && ! locale -a 2>/dev/null | grep -qix 'en_US.utf-\{0,1\}8'; then
  if [ "$(id -u)" -eq 0 ] && command -v localedef >/dev/null; then
    localedef -i en_US -f UTF-8 en_US.UTF-8 2>/dev/null || why="localedef en_US.UTF-8 failed"
  else
    why="the locale en_US.UTF-8 is missing (Debian's locales: locale-gen en_US.UTF-8)"
  fi
fi

if [ -n "$why" ]; then
  skip_section E "$why"
else
  export LC_ALL=en_US.UTF-8
  lines="$tmp/files"
  "$cli" files "$dump" --max 0 --format tsv >"$lines.tsv"
  cut -f1,4 "$lines.tsv" >"$lines.size-path"
  cut -f2,4 "$lines.tsv" >"$lines.time-path"
  cut -f4 "$lines.tsv" >"$lines.paths"
  sed 's/.*\\//' "$lines.paths" >"$lines.names"
  total="$(wc -l <"$lines.paths")"
  # A plain text in about a tenth of the paths, and one in none.
  plain="$(for w in WinSxS Projects Music photo 'Program Files' Windows; do
             printf '%s\t%s\n' "$(grep -c -i -F -- "$w" "$lines.paths" || true)" "$w"; done |
           awk -F'\t' -v t="$total" '{d = $1 / t - 0.1; if (d < 0) d = -d; if (!n++ || d < best) { best = d; w = $2 } } END { print w }')"
  nowhere="no such text anywhere"
  echo "   $total files; the plain text \"$plain\" is in $(grep -c -i -F -- "$plain" "$lines.paths") paths"
  echo "   file_view_bench $(quote "$dump") (--runs $runs, after one warm-up)"
  fv="$tmp/file-view"
  if QT_QPA_PLATFORM=offscreen "$fvb" "$dump" "$fv" --runs "$runs" --plain "$plain" --nowhere "$nowhere" \
       >"$tmp/file-view.log" 2>&1; then
    grep -E '^ {3}' "$tmp/file-view.log" || true
    for f in "$fv"/*.json; do
      label="$(basename "$f" .json)"
      [ "$label" = memory ] || row E "$label" "file_view_bench: $label" ok "$f"
    done
    python3 - "$fv/memory.json" >>"$rows" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
print(json.dumps({"section": "E", "label": "bytes per listed file", "status": "ok",
                  "command": "file_view_bench: RSS with every file listed less with 1,000 listed, per file",
                  "value": m["bytes_per_listed_file"]}))
print(json.dumps({"section": "E", "label": "name-sort-peak", "status": "ok",
                  "command": "file_view_bench: what a File Name sort of every file adds to the peak RSS",
                  "rss_kb": int(m["name_sort_added_peak_kib"])}))
PY
  else
    echo "   file_view_bench failed: $(tail -n1 "$tmp/file-view.log")"
    row E all-by-size "file_view_bench" "failed: $(tail -n1 "$tmp/file-view.log")"
  fi
  tarvelo E scan scan "$dump" --depth 0 --format tsv
  # The first field (no blanks in it) is the key; hyperfine's own splitting of the command
  # takes no tab in an argument.
  measure E sort-size sort -k1,1nr "$lines.size-path"
  measure E sort-time sort -k1,1r "$lines.time-path"
  measure E sort-f sort -f "$lines.paths"
  # Into a pipe: GNU grep stops at the first match when it writes to /dev/null.
  hf_extra=(--output=pipe --ignore-failure)
  accept_status=1
  measure E grep-plain grep -c -i -F -- "$plain" "$lines.paths"
  measure E grep-nowhere grep -c -i -F -- "$nowhere" "$lines.paths"
  measure E grep-jpg grep -c -i '\.jpg$' "$lines.names"
  hf_extra=()
  accept_status=0
  unset LC_ALL
fi
