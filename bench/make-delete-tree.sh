#!/usr/bin/env bash
# Makes the tree that the deletion benchmark removes: 100,000 files of 0 to 2,000 bytes in 100
# folders, the same sizes each time (fixed seed). DIR is removed first if it exists, so the
# script serves as hyperfine's --prepare before each timed deletion.
#   Usage: bench/make-delete-tree.sh DIR [FILES [FOLDERS]]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 DIR [FILES [FOLDERS]]" >&2; exit 2; }
dir="$1"
files="${2:-100000}"
folders="${3:-100}"
rm -rf -- "$dir"
python3 - "$dir" "$files" "$folders" <<'PY'
import os, random, sys
root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20250101)
data = b"x" * 2000
os.makedirs(root)
for f in range(folders):
    folder = os.path.join(root, "folder-%03d" % f)
    os.mkdir(folder)
    for i in range(files // folders + (1 if f < files % folders else 0)):
        fd = os.open(os.path.join(folder, "file-%05d.dat" % i), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        os.write(fd, data[:rng.randint(0, 2000)])
        os.close(fd)
PY
