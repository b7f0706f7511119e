#!/usr/bin/env bash
# Side-by-side benchmarks of tarvelo-cli against other tools on the corpus of make-corpus.sh,
# warm cache: for each command one validation run under /usr/bin/time -v (peak RSS, exit
# status), then hyperfine with a warm-up run and N timed runs (median reported).
#   (A) MFT dump:  tarvelo-cli on bench.MFT vs fls -r -p / ils -a on bench.img, and a plain read
#   (B) volume:    tarvelo-cli on bench.img as a volume vs du / gdu on its read-only ntfs-3g mount
#   (C) folder:    tarvelo-cli on usr-mirror vs du -sb, gdu and ncdu on the same folder
#   (D) GUI tree:  the window (offscreen) on bench.MFT and synthetic tables; click to browsable
#                  against QDirStat under Xvfb on native-tree and on bench.img's ntfs-3g mount
#   (R) deleting:  delete_bench (removal for good as the delete actions do it) vs rm -rf, each
#                  on a fresh tree from make-delete-tree.sh (hyperfine's --prepare); then the
#                  window's marks, refresh and repaint after deleting that tree against its scan
#   (N) ncdu JSON: tarvelo-cli's export of bench.MFT vs ncdu -o / gdu -o of the mounted image and
#                  cat of the same bytes; the import of that export vs gdu -f and ncdu -f
#   (W) Windows:   tarvelo-cli.exe (mingw-w64, Release) under wine vs the Linux build, on
#                  bench.MFT and on bench.img as a volume
#   (L) live updates: the window (offscreen) follows the deletion of 100,000 files of a copy of
#                  native-tree (live-tree, restored afterwards) against a rescan of it, with
#                  inotify and (as root) fanotify; the notifications' set-up on usr-mirror
#   (E) file view: the window's file list (offscreen) on one scan of bench.MFT, its builds,
#                  searches and re-sorts, vs sort, grep and tarvelo-cli scan on the lines of
#                  tarvelo-cli files bench.MFT --max 0 --format tsv, all in en_US.UTF-8
#   (S) scale:     tarvelo-cli on synthetic MFT dumps of 1M, 10M and 30M records
#                  (make_synthetic_dump, made when missing; not in the default list: the 30M
#                  dump takes 31 GB for the run): time and peak RSS per entry and their growth
# A section whose inputs or commands are missing prints "skipped: ...". Results go to
# bench/work/results-<date>.md and to standard output.
#
# Usage: bench/run.sh [--runs N] [--warmup N] [--rss-runs N] [--only A|B|C|D|R|N|W|L|E|S[,...]]
#                     [--cli PATH | --no-build] [--fresh-mount]
#   --runs N      timed runs per command (default 5)
#   --warmup N    warm-up runs per command before timing (default 1)
#   --rss-runs N  /usr/bin/time -v runs per command, median peak RSS (default 1)
#   --only LIST   sections to run, e.g. --only A or --only B,C (default A,B,C,D,R,N,W,L,E)
#   --cli PATH    measure this tarvelo-cli instead of building one
#   --no-build    use build-bench/cli/tarvelo-cli (and build-bench-gui/bench/delete_bench) as they are
#   --fresh-mount (B) mount the image afresh before every du/gdu run (bench/remount.sh), so
#                 that each scan starts with empty kernel caches for the mount; by default
#                 the image is mounted once and the warm-up run fills those caches
# BENCH_WORK=DIR reads the corpus from DIR instead of bench/work.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
work="${BENCH_WORK:-$here/work}"
runs=5
warmup=1
rss_runs=1
only="A,B,C,D,R,N,W,L,E"
cli=""
build=1
fresh_mount=0
prepare=()

usage() { sed -n '2,40p' "$0" | sed 's/^# \{0,1\}//'; exit "${1:-0}"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift ;;
    --warmup) warmup="$2"; shift ;;
    --rss-runs) rss_runs="$2"; shift ;;
    --only) only="$(echo "$2" | tr 'abcdrnwles' 'ABCDRNWLES')"; shift ;;
    --cli) cli="$2"; build=0; shift ;;
    --no-build) build=0 ;;
    --fresh-mount) fresh_mount=1 ;;
    -h|--help) usage 0 ;;
    *) echo "run.sh: unknown option $1" >&2; usage 2 >&2 ;;
  esac
  shift
done
want() { [[ ",$only," == *",$1,"* ]]; }
[[ "$runs" =~ ^[0-9]+$ && "$runs" -ge 2 ]] || { echo "run.sh: --runs needs a number >= 2" >&2; exit 2; }

img="$work/bench.img"
dump="$work/bench.MFT"
mirror="$work/usr-mirror"
mkdir -p "$work"
stamp="$(date +%Y-%m-%d-%H%M%S)"
results="$work/results-$stamp.md"
tmp="$(mktemp -d "$work/run-$stamp.XXXXXX")"
rows="$tmp/rows.jsonl"
: >"$rows"

for c in hyperfine python3; do
  command -v "$c" >/dev/null || { echo "run.sh: $c is missing (scripts/deps.sh bench installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is missing (package time)" >&2; exit 1; }

mnt=""
ntfs_pid=""
win_mnt=""
cleanup() {
  # The read-only bind of usr-mirror in section R: unmounted before anything is removed.
  if [ -n "$win_mnt" ] && mountpoint -q "$win_mnt"; then umount "$win_mnt" || umount -l "$win_mnt" || true; fi
  if [ -n "$mnt" ]; then
    if mountpoint -q "$mnt"; then
      ntfs_pid="$(find_ntfs_pid "$img" "$mnt" || true)"
      umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    fi
    wait_ntfs_exit 60 || true
    rmdir "$mnt" 2>/dev/null || true
    mnt=""
  fi
  [ -z "${xvfb_pid:-}" ] || stop_xvfb
  [ -n "${keep_tmp:-}" ] || rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$here/ntfs-mount.sh"
. "$here/section-d.sh"

# mount_image: mounts bench.img read-only with ntfs-3g on a new folder in $mnt; else says why
# not in $why and fails.
mount_image() {
  why=""
  [ "$(id -u)" -eq 0 ] || why="the ntfs-3g mount needs root"
  [ -c /dev/fuse ] || why="/dev/fuse is missing"
  command -v ntfs-3g >/dev/null || why="ntfs-3g is missing"
  [ -z "$why" ] || return 1
  mnt="$(mktemp -d "$work/mnt-bench.XXXXXX")"
  if ntfs-3g -o ro "$img" "$mnt" 2>"$tmp/mount.err"; then
    ntfs_pid="$(find_ntfs_pid "$img" "$mnt" || true)"
    echo "   mounted read-only on $mnt (ntfs-3g pid ${ntfs_pid:-?})"
    return 0
  fi
  why="ntfs-3g mount failed: $(head -n1 "$tmp/mount.err")"
  rmdir "$mnt"; mnt=""
  return 1
}
unmount_image() {
  ntfs_pid="$(find_ntfs_pid "$img" "$mnt" || true)"
  umount "$mnt"; wait_ntfs_exit 60 || true; rmdir "$mnt"; mnt=""
}

row() {  # section label command status [hyperfine-json] [rss-kb]
  python3 -c 'import json, sys
s, l, c, st, h, r = sys.argv[1:7]
print(json.dumps({"section": s, "label": l, "command": c, "status": st, "hyperfine": h or None,
                  "rss_kb": int(r) if r else None}))' "$1" "$2" "$3" "$4" "${5:-}" "${6:-}" >>"$rows"
}
skip_section() { echo "($1) skipped: $2"; row "$1" _section "" "skipped: $2"; }

quote() { local s="" a; for a in "$@"; do s+="${s:+ }$(printf '%q' "$a")"; done; printf '%s' "$s"; }

n=0
hf_extra=()       # more hyperfine options for the next measure calls
accept_status=0   # an exit status besides 0 that counts as success (grep -c: 1 for no match)
measure() {  # section label command...   (the command's output is discarded)
  local sec="$1" label="$2"; shift 2
  local cmd; cmd="$(quote "$@")"
  n=$((n + 1))
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "   $label: skipped: $1 not found"
    row "$sec" "$label" "$cmd" "skipped: $1 not found"; return 0
  fi
  local prep=() shown="$cmd"
  if [ ${#prepare[@]} -gt 0 ]; then
    prep=(--prepare "$(quote "${prepare[@]}")")
    shown="$cmd   (each run after: $(quote "${prepare[@]}"))"
  fi
  printf '   %-8s %s\n' "$label" "$shown"
  local i status rss=() err="$tmp/err-$n.txt"
  for i in $(seq 1 "$rss_runs"); do
    status=0
    if [ ${#prepare[@]} -gt 0 ]; then "${prepare[@]}" >/dev/null 2>&1 || true; fi
    /usr/bin/time -v -o "$tmp/time-$n.txt" "$@" >/dev/null 2>"$err" || status=$?
    if [ $status -ne 0 ] && [ $status -ne "$accept_status" ]; then
      local msg; msg="$(grep -v '^Command exited with non-zero status' "$err" | head -n1 | cut -c1-160)"
      echo "            failed: exit $status${msg:+: $msg}"
      row "$sec" "$label" "$shown" "failed: exit $status${msg:+: $msg}"; return 0
    fi
    rss+=("$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time-$n.txt")")
  done
  local rss_med; rss_med="$(printf '%s\n' "${rss[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')"
  if ! hyperfine -N --warmup "$warmup" --runs "$runs" --style basic "${prep[@]}" ${hf_extra[@]+"${hf_extra[@]}"} \
      --export-json "$tmp/hf-$n.json" -n "$label" "$cmd" >"$tmp/hf-$n.log" 2>&1; then
    echo "            failed: hyperfine ($(tail -n1 "$tmp/hf-$n.log"))"
    row "$sec" "$label" "$shown" "failed: hyperfine: $(tail -n1 "$tmp/hf-$n.log")"; return 0
  fi
  python3 -c 'import json, statistics, sys
t = json.load(open(sys.argv[1]))["results"][0]["times"]
print("            median %.3f s, min %.3f s, max %.3f s; peak RSS %.1f MiB" % (
    statistics.median(t), min(t), max(t), int(sys.argv[2]) / 1024))' "$tmp/hf-$n.json" "$rss_med"
  row "$sec" "$label" "$shown" ok "$tmp/hf-$n.json" "$rss_med"
}

# ---------------------------------------------------------------- tarvelo-cli
cli_reason=""
if [ $build -eq 1 ]; then
  echo "== building tarvelo-cli (Release) in build-bench/"
  blog="$work/build-bench.log"
  if cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTARVELO_GUI=OFF >"$blog" 2>&1 &&
     cmake --build "$repo/build-bench" --target tarvelo-cli -j "$(nproc)" >>"$blog" 2>&1; then
    cli="$repo/build-bench/cli/tarvelo-cli"
  else
    cli_reason="tarvelo-cli did not build (log: $blog)"
    echo "   $cli_reason: $(grep -m1 -iE 'error|unknown target' "$blog" | cut -c1-200)"
  fi
elif [ -z "$cli" ]; then
  cli="$repo/build-bench/cli/tarvelo-cli"
fi
if [ -z "$cli_reason" ] && [ ! -x "$cli" ]; then
  cli_reason="no tarvelo-cli at $cli"
fi
if [ -n "$cli_reason" ]; then
  echo "   tarvelo rows will be skipped: $cli_reason"
  cli=""
fi
tarvelo() {  # section label args...
  local sec="$1" label="$2"; shift 2
  if [ -z "$cli" ]; then
    row "$sec" "$label" "tarvelo-cli $(quote "$@")" "skipped: $cli_reason"
    echo "   $label: skipped: $cli_reason"
  else
    measure "$sec" "$label" "$cli" "$@"
  fi
}

# ---------------------------------------------------------------- facts about this run
entries=""
if want A && [ -n "$cli" ] && [ -f "$dump" ]; then
  echo "== counting entries: tarvelo-cli scan bench.MFT --depth -1 --format tsv | wc -l"
  if entries="$("$cli" scan "$dump" --depth -1 --format tsv 2>"$tmp/entries.err" | wc -l)" &&
     [ "$entries" -gt 0 ]; then
    echo "   $entries entries"
  else
    echo "   could not count: $(head -n1 "$tmp/entries.err")"; entries=""
  fi
fi
python3 - "$tmp/meta.json" "$work/corpus.json" "$stamp" "$runs" "$warmup" "$rss_runs" "$repo" \
  "${cli:-none ($cli_reason)}" "$entries" "$fresh_mount" <<'EOF'
import json, os, platform, subprocess, sys
out, corpus, stamp, runs, warmup, rss_runs, repo, cli, entries, fresh = sys.argv[1:]
def sh(*cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, timeout=20).stdout.strip().splitlines()[0]
    except Exception:
        return "?"
cpu = "?"
for line in open("/proc/cpuinfo"):
    if line.startswith("model name"):
        cpu = line.split(":", 1)[1].strip(); break
mem = int(open("/proc/meminfo").readline().split()[1]) // 1024
head = sh("git", "-C", repo, "rev-parse", "--short", "HEAD")
dirty = sh("git", "-C", repo, "status", "--porcelain", "--untracked-files=no") not in ("", "?")
m = {"date": stamp, "runs": runs, "warmup": warmup, "rss_runs": rss_runs,
     "machine": "%s, %d CPUs, %d MiB, Linux %s" % (cpu, os.cpu_count(), mem, platform.release()),
     "tarvelo commit": head + (" (with uncommitted changes)" if dirty else ""), "tarvelo-cli": cli,
     "hyperfine": sh("hyperfine", "--version"), "fls": sh("fls", "-V"), "gdu": " ".join(sh("gdu", "--version").split()),
     "(B) mount": "mounted afresh before every run (cold mount caches)" if fresh == "1" else
                  "mounted once, warm-up run first (warm mount caches)",
     "ncdu": sh("ncdu", "-v"), "du": sh("du", "--version"), "ntfs-3g": sh("dpkg-query", "-W", "-f=${Version}", "ntfs-3g")}
if entries:
    m["entries (tarvelo-cli scan DUMP --depth -1 lines)"] = int(entries)
if os.path.exists(corpus):
    c = json.load(open(corpus))
    i, f, u = c.get("image", {}), c.get("mft", {}), c.get("usr_mirror", {})
    if i:
        m["corpus image"] = "%s files, %s folders (planned), %.1f GB logical, %.1f MB on disk" % (
            i.get("files"), i.get("folders"), i.get("planned_logical_bytes", 0) / 1e9,
            i.get("image_bytes_on_disk", 0) / 1e6)
    if f:
        m["corpus MFT dump"] = "%d records (%d in use), %d bytes" % (
            f["records"], f["records_in_use"], f["dump_bytes"])
    if u:
        m["corpus usr-mirror"] = "%d entries (%d folders, %d files, %d symbolic links, %d hard links)" % (
            u["entries"], u["folders"], u["files"], u["symlinks"], u["hardlinks"])
json.dump(m, open(out, "w"), indent=1, ensure_ascii=False)
EOF

# ---------------------------------------------------------------- (A) MFT dump
if want A; then
  echo "== (A) MFT dump"
  if [ ! -f "$dump" ] || [ ! -f "$img" ]; then
    skip_section A "bench.MFT or bench.img missing (run bench/make-corpus.sh)"
  else
    if [ -n "$cli" ]; then
      root_line="$("$cli" scan "$dump" --depth 0 --format tsv 2>/dev/null | head -n1 || true)"
      [ -n "$root_line" ] && echo "   tarvelo root line: $(printf '%s' "$root_line" | cut -f1-6 | tr '\t' ' ')"
    fi
    tarvelo A tarvelo scan "$dump" --depth 0 --format tsv
    measure A fls fls -r -p "$img"
    measure A ils ils -a "$img"
    measure A read dd if="$dump" of=/dev/null bs=1M status=none
  fi
fi

# ---------------------------------------------------------------- (B) volume
if want B; then
  echo "== (B) NTFS volume"
  if [ ! -f "$img" ]; then
    skip_section B "bench.img missing (run bench/make-corpus.sh)"
  else
    tarvelo B tarvelo scan "$img" --source-kind volume --depth 0 --format tsv
    if mount_image; then
      [ $fresh_mount -eq 1 ] && prepare=("$here/remount.sh" "$img" "$mnt")
      measure B du du -sb "$mnt"
      measure B gdu gdu --non-interactive --no-progress "$mnt"
      prepare=()
      unmount_image
    fi
    if [ -n "$why" ]; then
      echo "   du, gdu skipped: $why"
      row B du "du -sb MNT" "skipped: $why"
      row B gdu "gdu --non-interactive --no-progress MNT" "skipped: $why"
    fi
  fi
fi

# ---------------------------------------------------------------- (C) folder
if want C; then
  echo "== (C) folder scan"
  if [ ! -d "$mirror" ]; then
    skip_section C "usr-mirror missing (run bench/make-corpus.sh)"
  else
    tarvelo C tarvelo scan "$mirror" --depth 0 --format tsv
    measure C du du -sb "$mirror"
    measure C gdu gdu --non-interactive --no-progress "$mirror"
    measure C ncdu ncdu -0 -x -o /dev/null "$mirror"
  fi
fi

# ---------------------------------------------------------------- (R) deleting for good
if want R; then
  echo "== (R) deleting a tree for good"
  delete_bench="$repo/build-bench-gui/bench/delete_bench"
  if [ $build -eq 1 ]; then
    echo "   building delete_bench (Release) in build-bench-gui/"
    blog="$work/build-bench-gui.log"
    cmake -S "$repo" -B "$repo/build-bench-gui" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$blog" 2>&1 &&
      cmake --build "$repo/build-bench-gui" --target delete_bench delete_bench_window -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >>"$blog" 2>&1 ||
      delete_bench=""
  fi
  if [ -z "$delete_bench" ] || [ ! -x "$delete_bench" ]; then
    skip_section R "delete_bench did not build (log: $work/build-bench-gui.log)"
  else
    tree="$work/delete-tree"
    prepare=("$here/make-delete-tree.sh" "$tree")
    measure R rm rm -rf "$tree"
    measure R tarvelo "$delete_bench" "$tree"
    prepare=()
    rm -rf "$tree"
    # The window: usr-mirror (bound read-only, not copied) and a fresh tree in one folder, scanned;
    # the tree deleted by the action; the marks, the refresh and the repaint against the scan.
    win="$work/delete-window"
    if [ "$(id -u)" -ne 0 ] || [ ! -d "$mirror" ]; then
      echo "   window: skipped: needs root (a bind mount of usr-mirror) and usr-mirror"
      row R window "delete_bench --window ROOT" "skipped: needs root and usr-mirror"
    else
      mkdir -p "$win/usr-mirror"
      mountpoint -q "$win/usr-mirror" || mount --bind -o ro "$mirror" "$win/usr-mirror"
      win_mnt="$win/usr-mirror"
      figures=()
      for i in $(seq 1 "$runs"); do
        "$here/make-delete-tree.sh" "$win/delete-tree"
        line="$("$delete_bench" --window "$win" 2>/dev/null || true)"
        echo "   window   $line"
        figures+=("$line")
      done
      umount "$win/usr-mirror"; win_mnt=""
      rmdir "$win/usr-mirror"; rm -rf "$win"
      summary="$(printf '%s\n' "${figures[@]}" | python3 -c 'import re, statistics, sys
r = [float(m.group(1)) for m in (re.search(r"= 1/(\d+)", l) for l in sys.stdin) if m]
print("median 1/%d of the scan (runs: %s); target at most 1/20: %s" % (statistics.median(r), ", ".join("1/%d" % x for x in r),
      "met" if r and statistics.median(r) >= 20 else "NOT met") if r else "failed")')"
      echo "   window   $summary"
      row R window "delete_bench --window ROOT (marks + refresh + repaint / scan)" "$summary"
    fi
  fi
fi

# ---------------------------------------------------------------- (N) ncdu JSON
if want N; then
  echo "== (N) ncdu JSON export and import"
  json="$tmp/tarvelo.json"
  if [ ! -f "$dump" ] || [ ! -f "$img" ]; then
    skip_section N "bench.MFT or bench.img missing (run bench/make-corpus.sh)"
  elif [ -z "$cli" ]; then
    skip_section N "$cli_reason"
  elif ! "$cli" export "$dump" --format ncdu -o "$json" 2>"$tmp/export.err"; then
    skip_section N "tarvelo-cli export --format ncdu failed: $(head -n1 "$tmp/export.err")"
  else
    echo "   the export: $(wc -c <"$json") bytes, $(($(wc -l <"$json") - 1)) entries"
    # The export step is what the export takes beyond the scan (both sort the table).
    tarvelo N scan scan "$dump" --depth 0 --format tsv
    measure N export sh -c '"$0" export "$1" --format ncdu > "$2"' "$cli" "$dump" "$tmp/again.json"
    measure N cat sh -c 'cat "$0" > "$1"' "$json" "$tmp/copy.json"
    if mount_image; then
      [ $fresh_mount -eq 1 ] && prepare=("$here/remount.sh" "$img" "$mnt")
      measure N ncdu-o ncdu -0 -o "$tmp/ncdu.json" "$mnt"
      measure N gdu-o gdu --non-interactive --no-progress -o "$tmp/gdu.json" "$mnt"
      prepare=()
      unmount_image
    else
      echo "   ncdu -o, gdu -o skipped: $why"
      row N ncdu-o "ncdu -0 -o FILE MNT" "skipped: $why"
      row N gdu-o "gdu --non-interactive --no-progress -o FILE MNT" "skipped: $why"
    fi
    rm -f "$tmp/again.json" "$tmp/copy.json" "$tmp/ncdu.json" "$tmp/gdu.json"
    tarvelo N import scan "$json" --depth 0 --format tsv
    measure N gdu-f gdu --non-interactive --no-progress -f "$json"
    measure N ncdu-f ncdu -0 -f "$json" -o /dev/null
  fi
fi

# ---------------------------------------------------------------- (W) Windows build
if want W; then
  echo "== (W) tarvelo-cli.exe under wine"
  wreason=""
  exe="$repo/build-bench-win/cli/tarvelo-cli.exe"
  wprefix="$repo/build-bench-win/wineprefix"
  wrun="$repo/scripts/wine-run.sh"
  if [ ! -f "$dump" ] || [ ! -f "$img" ]; then
    wreason="bench.MFT or bench.img missing (run bench/make-corpus.sh)"
  elif [ -z "$cli" ]; then
    wreason="no Linux tarvelo-cli to compare with"
  elif ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    wreason="mingw-w64 is missing (scripts/deps.sh bench installs it)"
  else
    echo "   building tarvelo-cli.exe (Release) in build-bench-win/"
    wlog="$work/build-bench-win.log"
    if ! { cmake -S "$repo" -B "$repo/build-bench-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" >"$wlog" 2>&1 &&
           cmake --build "$repo/build-bench-win" --target tarvelo-cli -j "$(nproc)" >>"$wlog" 2>&1; }; then
      wreason="tarvelo-cli.exe did not build (log: $wlog)"
    elif ! "$wrun" --check "$wprefix" 2>/dev/null; then
      wreason="wine cannot start programs here"
    fi
  fi
  if [ -n "$wreason" ]; then
    skip_section W "$wreason"
  else
    # The wineserver stays up between runs, as it does between programs of a session.
    winpath() { printf 'Z:%s' "${1//\//\\}"; }
    measure W linux-dump "$cli" scan "$dump" --depth 0 --format tsv
    measure W wine-dump "$wrun" "$wprefix" "$exe" scan "$(winpath "$dump")" --depth 0 --format tsv
    measure W linux-vol "$cli" scan "$img" --source-kind volume --depth 0 --format tsv
    measure W wine-vol "$wrun" "$wprefix" "$exe" scan "$(winpath "$img")" --source-kind volume \
      --depth 0 --format tsv
    "$wrun" --stop "$wprefix"
  fi
fi

# ---------------------------------------------------------------- (D) GUI tree
if want D; then
  section_d
fi

# ---------------------------------------------------------------- (L) live updates
if want L; then
  echo "== (L) live updates"
  . "$here/section-l.sh"
fi

# ---------------------------------------------------------------- (E) file view
if want E; then
  echo "== (E) file view"
  . "$here/section-e.sh"
fi

# ---------------------------------------------------------------- (S) scale
if want S; then
  echo "== (S) scale"
  . "$here/section-s.sh"
fi

echo
echo "== results ($results)"
python3 "$here/results.py" "$rows" --meta "$tmp/meta.json" --out "$results"
