#!/bin/bash
# Checks make_synthetic_dump against what reads its dumps, and times it at scale.
#
#   bench/check-synthetic-dump.sh [--build DIR] [--small N] [--decode N] [--scale N,N,...] [--keep N]
#
# 1. A small dump (--small, 20,000 records) with its manifest: its records must be laid out as
#    NTFS writes them (update sequence, attribute chain, run lists, attribute lists);
#    tarvelo-cli's scan (every level) and file list must list every folder and file of the
#    manifest with its size, time, attributes and folder totals, and nothing else; fsntfsinfo
#    (package libfsntfs-utils, an independent reader; skipped when missing) must find every
#    name, size, time and attribute in the records, and every parent and base reference with
#    its sequence number.
# 2. A dump of --decode records (1,000,000) read the same way: the root's totals must be the
#    generator's figures and the whole scan must match the manifest. Its scan time and peak
#    RSS are shown beside those of the corpus dump bench.MFT when that exists.
# 3. With --scale: dumps of those sizes, timed as they are written and scanned (peak RSS per
#    entry), each removed afterwards except the one of --keep's size, which stays as
#    synthetic-<size>.MFT (10M, 30M, ...). A size that does not fit on the disk is skipped.
#
# Dumps go to $BENCH_WORK (default bench/work). Exits 1 if any check finds a difference.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
work="${BENCH_WORK:-$here/work}"
build="$root/build-bench"
small=20000 decode=1000000 scale="" keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="$(realpath -m "$2")"; shift 2 ;;
        --small) small="$2"; shift 2 ;;
        --decode) decode="$2"; shift 2 ;;
        --scale) scale="${2//,/ }"; shift 2 ;;
        --keep) keep="$2"; shift 2 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELO_GUI=OFF >/dev/null
fi
cmake --build "$build" --target make_synthetic_dump tarvelo-cli -j 4 >/dev/null
gen="$build/bench/make_synthetic_dump"
cli="$build/cli/tarvelo-cli"
compare="$here/compare-synthetic.py"

mkdir -p "$work"
tmp="$(mktemp -d "$work/synthetic-check.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
failed=0

# A figure of the generator's summary.
figure() { sed -n "s/^$2: \([0-9]*\).*/\1/p" "$1"; }
# Elapsed seconds and peak RSS (MiB) from /usr/bin/time -v's report.
timing() {
    awk -F': ' '/Elapsed/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                /Maximum resident/ { r = $2 }
                END { printf "%.2f s, %.0f MiB", s, r / 1024 }' "$1"
}
label() { awk -v n="$1" 'BEGIN { if (n % 1000000 == 0) print n / 1000000 "M"; else if (n % 1000 == 0) print n / 1000 "k"; else print n }'; }

check() {  # NAME COMMAND...: runs a comparison, counts a failure
    local name="$1"; shift
    echo "== $name"
    if "$@"; then :; else failed=1; fi
}

# 1. The small dump against the manifest, through the engine and through fsntfsinfo.
"$gen" "$tmp/small.MFT" --records "$small" --seed 1 --manifest "$tmp/small.tsv" >"$tmp/small.summary"
"$cli" scan "$tmp/small.MFT" --depth -1 --format tsv >"$tmp/small.scan.tsv"
"$cli" files "$tmp/small.MFT" --max 0 --format tsv >"$tmp/small.files.tsv"
check "record layout of $(label "$small") records" python3 "$compare" records "$tmp/small.MFT"
check "tarvelo-cli on $(label "$small") records" \
    python3 "$compare" scan "$tmp/small.tsv" "$tmp/small.scan.tsv" "$tmp/small.files.tsv"
if command -v fsntfsinfo >/dev/null; then
    fsntfsinfo -E all "$tmp/small.MFT" >"$tmp/small.fsntfsinfo.txt" 2>"$tmp/small.fsntfsinfo.err" ||
        { echo "fsntfsinfo cannot read the dump:"; tail -3 "$tmp/small.fsntfsinfo.err"; failed=1; }
    check "fsntfsinfo on $(label "$small") records" \
        python3 "$compare" fsntfsinfo "$tmp/small.tsv" "$tmp/small.fsntfsinfo.txt"
else
    echo "== fsntfsinfo: skipped (apt-get install libfsntfs-utils)"
fi
rm -f "$tmp"/small.*

# 2. A large dump through the decoder: the root's totals, then every entry.
"$gen" "$tmp/decode.MFT" --records "$decode" --manifest "$tmp/decode.tsv" >"$tmp/decode.summary"
"$cli" scan "$tmp/decode.MFT" --depth -1 --format tsv >"$tmp/decode.scan.tsv"
"$cli" files "$tmp/decode.MFT" --max 0 --format tsv >"$tmp/decode.files.tsv"
echo "== root totals of $(label "$decode") records"
want="$(figure "$tmp/decode.summary" "scan total size") $(figure "$tmp/decode.summary" "scan lists files") $(figure "$tmp/decode.summary" "scan lists folders")"
got="$(awk -F'\t' '$1 == 0 { print $4, $5, $6 }' "$tmp/decode.scan.tsv")"
echo "scan: size, files, folders $got; generator: $want"
[ "$got" = "$want" ] || { echo "differences: the root's totals"; failed=1; }
check "tarvelo-cli on $(label "$decode") records" \
    python3 "$compare" scan "$tmp/decode.tsv" "$tmp/decode.scan.tsv" "$tmp/decode.files.tsv"
rm -f "$tmp"/decode.*.tsv "$tmp/decode.tsv"

echo "== scan of $(label "$decode") records beside the corpus dump (warm, --depth 0)"
for dump in "$tmp/decode.MFT" "$work/bench.MFT"; do
    [ -f "$dump" ] || { echo "$(basename "$dump"): skipped (not there)"; continue; }
    cat "$dump" >/dev/null
    /usr/bin/time -v "$cli" scan "$dump" --depth 0 --format tsv >/dev/null 2>"$tmp/time"
    entries="$("$cli" scan "$dump" --depth 0 --format tsv | awk -F'\t' '{ print $5 + $6 + 1 }')"
    printf '%-14s %9d entries  %s\n' "$(basename "$dump")" "$entries" "$(timing "$tmp/time")"
done
rm -f "$tmp/decode.MFT"

# 3. At scale: writing and scanning.
for n in $scale; do
    name="synthetic-$(label "$n").MFT"
    out="$work/$name"
    need=$((n * 1024 + (1 << 30)))
    free=$(($(df -B1 --output=avail "$work" | tail -1)))
    if [ -e "$out" ]; then echo "== $name: skipped ($out exists)"; continue; fi
    if [ "$need" -gt "$free" ]; then echo "== $name: skipped (needs $((need >> 30)) GiB, $((free >> 30)) GiB free)"; continue; fi
    echo "== $name"
    if ! /usr/bin/time -v "$gen" "$out" --records "$n" >"$tmp/scale.summary" 2>"$tmp/time"; then
        echo "make_synthetic_dump failed: $(grep -m1 '^make_synthetic_dump' "$tmp/time")"; failed=1; continue
    fi
    echo "written: $(timing "$tmp/time") ($(figure "$tmp/scale.summary" "bytes written") bytes;" \
        "$(sed -n 's/^seconds: //p' "$tmp/scale.summary"))"
    if ! /usr/bin/time -v "$cli" scan "$out" --depth 0 --format tsv >"$tmp/scale.root" 2>"$tmp/time"; then
        echo "tarvelo-cli failed: $(grep -m1 -v '^\s' "$tmp/time")"; failed=1
        [ "$n" = "$keep" ] || rm -f "$out"; continue
    fi
    entries="$(awk -F'\t' '{ print $5 + $6 + 1 }' "$tmp/scale.root")"
    want="$(figure "$tmp/scale.summary" "scan lists files") $(figure "$tmp/scale.summary" "scan lists folders")"
    got="$(awk -F'\t' '{ print $5, $6 }' "$tmp/scale.root")"
    rss=$(awk -F': ' '/Maximum resident/ { print $2 }' "$tmp/time")
    echo "scanned: $(timing "$tmp/time"), $entries entries, $((rss * 1024 / entries)) bytes of peak RSS per entry"
    [ "$got" = "$want" ] || { echo "differences: files and folders $got, generator $want"; failed=1; }
    if [ "$n" != "$keep" ]; then rm -f "$out"; else echo "kept: $out"; fi
done

if [ "$failed" = 0 ]; then echo "all checks passed"; else echo "SOME CHECKS FAILED"; fi
exit "$failed"
