#!/usr/bin/env bash
# Makes the benchmark corpus in bench/work/ (git-ignored):
#   bench.img       sparse 1 TiB NTFS image (mkntfs quick format, default 4 KiB clusters) holding
#                   about 1,000,000 sparse files in about 5,000 folders, made from a fixed seed
#   bench.MFT       the image's MFT dump (the raw bytes of $MFT, as `icat bench.img 0` writes them)
#   bench-manifest.tsv  every planned folder and file (kind, logical size, path) for checks
#   usr-mirror/     /usr recreated with the same names, folders, logical sizes (sparse files),
#                   symbolic links, hard links, modes and times; no data copied
#   native-tree/    the tree of bench.img (same seed, same files and sizes) written natively on
#                   the local file system, for peers that scan folders (no root needed)
#   corpus.json     figures about all of the above
# A step whose output exists is skipped; --force rebuilds. Needs root and FUSE for the image.
#
# BENCH_WORK=DIR puts everything in DIR instead of bench/work.
#
# Usage: bench/make-corpus.sh [--force] [--only image,dump,mirror,native] [--files N] [--seed N]
#                             [--image-size SIZE] [--mirror-source DIR]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work="${BENCH_WORK:-$here/work}"
force=0
only="image,dump,mirror,native"
files=1000000
seed=20241222
image_size=1T
mirror_source=/usr

usage() { sed -n "2,16p" "$0" | sed 's/^# \{0,1\}//'; exit "${1:-0}"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --force) force=1 ;;
    --only) only="$2"; shift ;;
    --files) files="$2"; shift ;;
    --seed) seed="$2"; shift ;;
    --image-size) image_size="$2"; shift ;;
    --mirror-source) mirror_source="$2"; shift ;;
    -h|--help) usage 0 ;;
    *) echo "make-corpus.sh: unknown option $1" >&2; usage 2 >&2 ;;
  esac
  shift
done
want() { [[ ",$only," == *",$1,"* ]]; }

mkdir -p "$work"
stats="$work/corpus.json"
img="$work/bench.img"
dump="$work/bench.MFT"
mirror="$work/usr-mirror"
native="$work/native-tree"

need() {
  local missing=()
  for c in "$@"; do command -v "$c" >/dev/null 2>&1 || missing+=("$c"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "make-corpus.sh: missing commands: ${missing[*]} (scripts/deps.sh bench installs them)" >&2
    exit 1
  fi
}
need python3
if [ -x "$here/../scripts/deps.sh" ] && [ "$(id -u)" -eq 0 ]; then
  "$here/../scripts/deps.sh" bench || true
fi

mnt=""
ntfs_pid=""
cleanup() {
  if [ -n "$mnt" ]; then
    if mountpoint -q "$mnt"; then umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true; fi
    wait_ntfs_exit 120
    rmdir "$mnt" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$here/ntfs-mount.sh"

step_start() { step_t0=$(date +%s.%N); echo "== $1"; }
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
step_end() { echo "   done in $(since "$step_t0") s"; }

t_all=$(date +%s.%N)

# ---------------------------------------------------------------- NTFS image
if want image; then
  if [ -e "$img" ] && [ $force -eq 0 ]; then
    echo "== image: $img exists, skipped (--force rebuilds)"
  else
    [ "$(id -u)" -eq 0 ] || { echo "make-corpus.sh: the image step needs root (mount)" >&2; exit 1; }
    [ -c /dev/fuse ] || { echo "make-corpus.sh: /dev/fuse is missing" >&2; exit 1; }
    need mkntfs ntfs-3g
    step_start "image: $files files, seed $seed, $image_size sparse image"
    part="$img.part"
    rm -f "$part" "$dump"
    truncate -s "$image_size" "$part"
    mkntfs --quiet --quick --force --label TarveloBench "$part" >"$work/mkntfs.log" 2>&1 ||
      { cat "$work/mkntfs.log" >&2; exit 1; }
    mnt="$(mktemp -d "$work/mnt-corpus.XXXXXX")"
    ntfs-3g "$part" "$mnt"
    ntfs_pid="$(find_ntfs_pid "$part" "$mnt" || true)"
    python3 "$here/corpus.py" ntfs-tree "$mnt" --files "$files" --seed "$seed" \
      --stats "$stats.part" --manifest "$work/bench-manifest.tsv"
    sync -f "$mnt" 2>/dev/null || true
    umount "$mnt"
    wait_ntfs_exit 120
    rmdir "$mnt"; mnt=""
    mv -f "$part" "$img"
    python3 - "$stats" "$stats.part" "$img" <<'EOF'
import json, os, sys
out, part, img = sys.argv[1:]
data = json.load(open(out)) if os.path.exists(out) else {}
data.update(json.load(open(part)))
st = os.stat(img)
data["image"]["image_logical_bytes"] = st.st_size
data["image"]["image_bytes_on_disk"] = st.st_blocks * 512
json.dump(data, open(out, "w"), indent=1, ensure_ascii=False)
EOF
    rm -f "$stats.part"
    step_end
  fi
fi

# ---------------------------------------------------------------- MFT dump
if want dump; then
  if [ -e "$dump" ] && [ $force -eq 0 ] && [ "$dump" -nt "$img" ]; then
    echo "== dump: $dump exists, skipped (--force rebuilds)"
  elif [ ! -e "$img" ]; then
    echo "== dump: skipped, $img is missing (make it with --only image)"
  else
    need icat
    step_start "dump: icat bench.img 0 > bench.MFT"
    icat "$img" 0 >"$dump.part"
    mv -f "$dump.part" "$dump"
    python3 "$here/corpus.py" mft-stats "$dump" --stats "$stats"
    step_end
  fi
fi

# ---------------------------------------------------------------- /usr mirror
if want mirror; then
  if [ -e "$mirror" ] && [ $force -eq 0 ]; then
    echo "== mirror: $mirror exists, skipped (--force rebuilds)"
  else
    step_start "mirror: $mirror_source -> $mirror"
    rm -rf "$mirror.part"
    python3 "$here/corpus.py" mirror "$mirror_source" "$mirror.part" --stats "$stats"
    rm -rf "$mirror"
    mv "$mirror.part" "$mirror"
    step_end
  fi
fi

# ---------------------------------------------------------------- native copy of the tree
if want native; then
  if [ -e "$native" ] && [ $force -eq 0 ]; then
    echo "== native: $native exists, skipped (--force rebuilds)"
  else
    step_start "native: $files files, seed $seed, on the local file system"
    rm -rf "$native.part" && mkdir -p "$native.part"
    python3 "$here/corpus.py" ntfs-tree "$native.part" --files "$files" --seed "$seed" \
      --stats "$stats" --stats-key native_tree
    rm -rf "$native"
    mv "$native.part" "$native"
    step_end
  fi
fi

echo "== all done in $(since "$t_all") s; figures in $stats"
[ -e "$stats" ] && cat "$stats"
exit 0
