#!/bin/bash
# diff-oracle.sh OLD NEW: the lines `tarvelo-cli diff OLD NEW --depth -1 --format tsv` prints for
# two folders, found without Tarvelo: find lists both trees, awk adds each file's size to every
# folder above it, join pairs the two lists by path and kind. Folders that are listed only for
# changes below them that cancel out ("same") are not among them; nor are names with a tab, a
# line break or a backslash, which the program escapes.
set -euo pipefail
export LC_ALL=C
old=$1 new=$2

# Lines "PATH\001KIND<TAB>TOTAL" of a tree, PATH relative ("" for the root), sorted for join.
totals() {
  (cd "$1" && find . -mindepth 1 \( -type f -o -type d \) -printf '%y\t%s\t%P\n') | awk -F'\t' '
    {
      size = ($1 == "f") ? $2 : 0
      total[$3 "\001" $1] += size
      if ($1 == "f") {
        total["\001d"] += size
        for (p = $3; (i = match(p, /\/[^\/]*$/)) > 0;) {
          p = substr(p, 1, i - 1)
          total[p "\001d"] += size
        }
      }
    }
    END {
      total["\001d"] += 0
      for (k in total) printf "%s\t%.0f\n", k, total[k]
    }' | sort -t$'\t' -k1,1
}

join -t$'\t' -a1 -a2 -e none -o 0,1.2,2.2 <(totals "$old") <(totals "$new") | awk -F'\t' -v root="$new" '
  {
    split($1, key, "\001")
    path = key[1] == "" ? root : root "/" key[1]
    if ($2 == "none") printf "%.0f\t0\t%.0f\tnew\t%s\n", $3, $3, path
    else if ($3 == "none") printf "%s%.0f\t%.0f\t0\tgone\t%s\n", ($2 > 0 ? "-" : ""), $2, $2, path
    else if ($3 > $2) printf "%.0f\t%.0f\t%.0f\tgrown\t%s\n", $3 - $2, $2, $3, path
    else if ($3 < $2) printf "-%.0f\t%.0f\t%.0f\tshrunk\t%s\n", $2 - $3, $2, $3, path
  }'
