# Sourced by run.sh: (D) the folder tree in the real window (bench/GuiTreeBench.cpp, offscreen)
# on bench.MFT and on synthetic tables, and the time to a browsable tree against QDirStat under
# Xvfb: a folder scan of native-tree and the MFT read of bench.img against QDirStat on its
# read-only ntfs-3g mount. QDirStat is timed to its log line "Reading finished after N sec";
# each run is a new process, and the peak RSS is the process's VmHWM when it has finished.
# Uses run.sh's variables (work, tmp, runs, warmup, repo, img, dump) and functions (row).

native="$work/native-tree"
gui_bench=""

build_gui_bench() {
  local blog="$work/build-bench-gui.log"
  echo "== building gui_tree_bench (Release, GUI) in build-bench-gui/"
  if cmake -S "$repo" -B "$repo/build-bench-gui" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$blog" 2>&1 &&
     cmake --build "$repo/build-bench-gui" --target gui_tree_bench -j "$(( $(nproc) > 8 ? 8 : $(nproc) ))" >>"$blog" 2>&1; then
    gui_bench="$repo/build-bench-gui/bench/gui_tree_bench"
  else
    echo "   gui_tree_bench did not build (log: $blog)"
  fi
}

# harness_rows LABEL-PREFIX COMMAND-TEXT FILE: the harness's JSON lines as rows of section D.
harness_rows() {
  python3 - "$1" "$2" "$3" >>"$rows" <<'EOF'
import json, sys
prefix, command, path = sys.argv[1:]
for line in open(path, encoding="utf-8"):
    line = line.strip()
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    r.update(section="D", label=prefix + r["label"], command=command, status="ok")
    print(json.dumps(r))
EOF
}

# times_row LABEL COMMAND RSS-KB SECONDS...: one row from runs timed here.
times_row() {
  python3 -c 'import json, sys
l, c, rss = sys.argv[1:4]
print(json.dumps({"section": "D", "label": l, "command": c, "status": "ok",
                  "times": [float(t) for t in sys.argv[4:]], "rss_kb": int(rss) if rss else None}))' "$@" >>"$rows"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

xvfb_pid=""
display=""
start_xvfb() {
  local n
  for n in $(seq 90 140); do [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  display=":$n"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  return 1
}
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=""
}

# qdirstat_read DIR: QDirStat reads DIR; prints "SECONDS PEAK-RSS-KB" (nothing if it failed).
qdirstat_read() {
  local home="$tmp/qdirstat-home" log="/tmp/qdirstat-$(id -un)/qdirstat.log" line="" pid i rss
  rm -rf "$home" && mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" USER="$(id -un)" DISPLAY="$display" \
    qdirstat "$1" >/dev/null 2>&1 &
  pid=$!
  for i in $(seq 1 6000); do  # at most 10 minutes
    line="$(grep -a "\[$pid\].*Reading finished after" "$log" 2>/dev/null | tail -n1 || true)"
    [ -n "$line" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  rss="$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # "after 3.912 sec", or "after 00:01:10" from a minute on
  [ -n "$line" ] && python3 -c 'import re, sys
t = sys.argv[1].split("Reading finished after", 1)[1]
m = re.search(r"([0-9.]+) sec", t)
h = re.search(r"(\d+):(\d+):([0-9.]+)", t)
print(float(m.group(1)) if m else int(h.group(1)) * 3600 + int(h.group(2)) * 60 + float(h.group(3)), sys.argv[2])' "$line" "$rss"
}

# tarvelo_click SOURCE: one click to a browsable tree in a new process on the Xvfb display;
# prints "SECONDS PEAK-RSS-KB".
tarvelo_click() {
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "$gui_bench" click "$1" 2>/dev/null | python3 -c 'import json, sys
v = {}
for line in sys.stdin:
    if line.startswith("{"):
        r = json.loads(line); v[r["label"]] = r.get("times", [r.get("value")])[0]
print(v["click to browsable"], int(v["peak RSS KiB"]))'
}

# peer_pair LABEL-TARVELO LABEL-QDIRSTAT TARVELO-SOURCE QDIRSTAT-DIR: warm-up, then runs of each.
peer_pair() {
  local i out t_times=() q_times=() t_rss=() q_rss=()
  echo "   $1: gui_tree_bench click $3; $2: qdirstat $4 (each run a new process)"
  for i in $(seq 1 $((warmup + runs))); do
    out="$(tarvelo_click "$3" || true)"
    if [ -n "$out" ] && [ "$i" -gt "$warmup" ]; then t_times+=("${out% *}"); t_rss+=("${out#* }"); fi
    out="$(qdirstat_read "$4" || true)"
    if [ -n "$out" ] && [ "$i" -gt "$warmup" ]; then q_times+=("${out% *}"); q_rss+=("${out#* }"); fi
  done
  if [ ${#t_times[@]} -gt 0 ]; then
    times_row "$1" "gui_tree_bench click $3 (Xvfb)" "$(median "${t_rss[@]}")" "${t_times[@]}"
    echo "            $1 median $(median "${t_times[@]}") s, peak RSS $(median "${t_rss[@]}") KiB"
  else
    row D "$1" "gui_tree_bench click $3" "failed: no result"
  fi
  if [ ${#q_times[@]} -gt 0 ]; then
    times_row "$2" "qdirstat $4 (Xvfb, log line)" "$(median "${q_rss[@]}")" "${q_times[@]}"
    echo "            $2 median $(median "${q_times[@]}") s, peak RSS $(median "${q_rss[@]}") KiB"
  else
    row D "$2" "qdirstat $4" "failed: no \"Reading finished\" line"
  fi
}

section_d() {
  echo "== (D) GUI tree"
  build_gui_bench
  if [ -z "$gui_bench" ]; then
    skip_section D "gui_tree_bench did not build"; return 0
  fi
  if [ -f "$dump" ]; then
    echo "   gui_tree_bench mft bench.MFT --runs $runs (offscreen)"
    QT_QPA_PLATFORM=offscreen "$gui_bench" mft "$dump" --runs "$runs" >"$tmp/d-mft.jsonl" 2>"$tmp/d-mft.err" || true
    harness_rows "" "gui_tree_bench mft bench.MFT --runs $runs (offscreen)" "$tmp/d-mft.jsonl"
  else
    row D "click to browsable" "gui_tree_bench mft bench.MFT" "skipped: bench.MFT missing"
  fi
  echo "   gui_tree_bench synthetic --runs $runs (offscreen)"
  QT_QPA_PLATFORM=offscreen "$gui_bench" synthetic --runs "$runs" >"$tmp/d-syn.jsonl" 2>"$tmp/d-syn.err" || true
  harness_rows "" "gui_tree_bench synthetic --runs $runs (offscreen)" "$tmp/d-syn.jsonl"

  local why=""
  command -v qdirstat >/dev/null || why="qdirstat is missing (scripts/deps.sh bench installs it)"
  command -v Xvfb >/dev/null || why="Xvfb is missing"
  if [ -n "$why" ] || ! start_xvfb; then
    row D "tarvelo folder" "" "skipped: ${why:-Xvfb did not start}"
    return 0
  fi
  echo "   peers on Xvfb $display"
  if [ -d "$native" ]; then
    peer_pair "tarvelo folder" "qdirstat folder" "$native" "$native"
  else
    row D "tarvelo folder" "" "skipped: native-tree missing (bench/make-corpus.sh --only native)"
  fi
  if [ -f "$img" ] && [ "$(id -u)" -eq 0 ] && [ -c /dev/fuse ] && command -v ntfs-3g >/dev/null; then
    mnt="$(mktemp -d "$work/mnt-bench.XXXXXX")"
    if ntfs-3g -o ro "$img" "$mnt" 2>"$tmp/mount-d.err"; then
      ntfs_pid="$(find_ntfs_pid "$img" "$mnt" || true)"
      peer_pair "tarvelo volume" "qdirstat ntfs-3g" "$img" "$mnt"
      ntfs_pid="$(find_ntfs_pid "$img" "$mnt" || true)"
      umount "$mnt"; wait_ntfs_exit 60 || true
    else
      row D "tarvelo volume" "" "skipped: ntfs-3g mount failed: $(head -n1 "$tmp/mount-d.err")"
    fi
    rmdir "$mnt"; mnt=""
  else
    row D "tarvelo volume" "" "skipped: bench.img, root, FUSE or ntfs-3g missing"
  fi
  stop_xvfb
}
