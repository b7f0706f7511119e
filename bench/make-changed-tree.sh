#!/bin/bash
# make-changed-tree.sh TREE COPY: COPY becomes TREE with 5 % of its files changed (section K):
# made with cp -al (hard links, so it costs little room), then of every 20 files one is
# removed, one is given another size and one gets a new file beside it, in turn. A changed
# file is a new file in its place (unlinked, then made sparse), so TREE itself is never written.
set -euo pipefail
tree=$1 copy=$2
[[ -d $tree && ! -e $copy ]] || { echo "usage: $0 TREE NEW-COPY" >&2; exit 2; }
cp -al "$tree" "$copy"
python3 - "$copy" <<'PY'
import os, sys
n = 0
for folder, _, files in os.walk(sys.argv[1].encode()):
    for name in sorted(files):
        n += 1
        if n % 20:
            continue
        path = os.path.join(folder, name)
        what = (n // 20) % 3
        size = os.lstat(path).st_size
        if what == 0:
            os.unlink(path)
        elif what == 1:
            os.unlink(path)
            with open(path, "wb") as f:
                f.truncate(size * 2 + 4096)
        else:
            with open(path + b".new", "wb") as f:
                f.truncate(size + 1000)
PY
