# Sourced by run.sh: (L) live updates. live_updates_bench (bench/LiveUpdatesBench.cpp) runs the
# window offscreen on live-tree, a copy of native-tree made here once: N rescans of it (the
# peer), then the deletion of its two folders with the most files (60,000 and 35,000) and 5,000
# files spread over the rest, followed live; what was removed is copied back from native-tree
# afterwards. Once with inotify, once with fanotify (root only). Then the set-up of the
# notifications after a scan of usr-mirror (nothing is deleted there).
# Uses run.sh's variables (work, tmp, runs, repo, build, mirror, rows) and functions (skip_section).

native="$work/native-tree"
live="$work/live-tree"
live_bench="$repo/build-bench-gui/bench/live_updates_bench"

# live_rows PREFIX COMMAND FILE: the bench's JSON lines as rows of section L.
live_rows() {
  python3 - "$1" "$2" "$3" >>"$rows" <<'PY'
import json, sys
prefix, command, path = sys.argv[1:]
for line in open(path, encoding="utf-8"):
    line = line.strip()
    if line.startswith("{"):
        r = json.loads(line)
        r.update(section="L", label=prefix + r["label"], command=command, status="ok")
        print(json.dumps(r))
PY
}

if [ $build -eq 1 ]; then
  echo "   building live_updates_bench (Release, GUI) in build-bench-gui/"
  blog="$work/build-bench-gui.log"
  cmake -S "$repo" -B "$repo/build-bench-gui" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$blog" 2>&1 &&
    cmake --build "$repo/build-bench-gui" --target live_updates_bench -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >>"$blog" 2>&1 ||
    live_bench=""
fi
if [ -z "$live_bench" ] || [ ! -x "$live_bench" ]; then
  skip_section L "live_updates_bench did not build (log: $work/build-bench-gui.log)"
elif [ ! -d "$native" ]; then
  skip_section L "native-tree missing (run bench/make-corpus.sh)"
else
  if [ ! -d "$live" ]; then
    echo "   copying native-tree to live-tree (once)"
    rm -rf "$live.part" && cp -a "$native" "$live.part" && mv "$live.part" "$live"
  fi
  backends=(inotify)
  if [ "$(id -u)" -eq 0 ]; then backends+=(fanotify); else echo "   fanotify skipped: it needs root"; fi
  for backend in "${backends[@]}"; do
    flag=(); [ "$backend" = fanotify ] && flag=(--fanotify)
    out="$tmp/live-$backend.jsonl" removed="$tmp/removed-$backend"
    echo "   $backend: live_updates_bench delete live-tree ${flag[*]} --runs $runs"
    QT_QPA_PLATFORM=offscreen "$live_bench" delete "$live" --removed "$removed" "${flag[@]}" --runs "$runs" \
      >"$out" 2>"$tmp/live-$backend.err" || echo "   failed: $(tail -n1 "$tmp/live-$backend.err")"
    if [ -s "$removed" ]; then
      (cd "$native" && xargs -0 -a "$removed" cp -a --parents -t "$live")
    else
      echo "   nothing was removed: live-tree made again from native-tree"
      rm -rf "$live" && cp -a "$native" "$live"
    fi
    live_rows "$backend " "live_updates_bench delete live-tree ${flag[*]} --runs $runs" "$out"
    grep -h '"label"' "$out" | sed 's/^/      /'
    if [ -d "$mirror" ]; then
      out="$tmp/live-setup-$backend.jsonl"
      QT_QPA_PLATFORM=offscreen "$live_bench" setup "$mirror" "${flag[@]}" --runs "$runs" >"$out" 2>/dev/null || true
      live_rows "usr-mirror $backend " "live_updates_bench setup usr-mirror ${flag[*]} --runs $runs" "$out"
      grep -h '"label"' "$out" | sed 's/^/      usr-mirror /'
    fi
  done
fi
