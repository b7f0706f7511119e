#!/usr/bin/env bash
# tarvelo-cli.exe under wine against the Linux build's tarvelo-cli on the same input.
#   wine-cli-test.sh dumps|folder|drive|arguments|drives|writes
# Environment: LINUX_CLI, WIN_CLI (the two programs), WINE_RUN and WINE_PREFIX (the runner and
# its prefix), FIXTURES (the extracted NTFS fixture images and dumps), UNPACKED (the unpacked
# shared dumps), SHARED_FIXTURES (../shared/fixtures). Exit status 77: skipped.
set -uo pipefail
set -f  # arguments are split on blanks below, never globbed

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-wine.XXXXXX")
cleanup=("rm -rf '$work'")
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
passed=0
failed=0

# The path as a Windows program on wine names it: Z: is the Linux root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
win() { "$WINE_RUN" "$WINE_PREFIX" "$WIN_CLI" "$@" 2>>"$work/wine.err"; }
linux() { "$LINUX_CLI" "$@" 2>>"$work/linux.err"; }

report() {
  if [ "$2" = 0 ]; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1"
  fi
}

# Runs both, compares their exit statuses and standard output byte for byte.
# same NAME "LINUX ARGS" "WINDOWS ARGS" (word-split: no blanks inside arguments)
same() {
  local name=$1 lx=$2 wx=$3 ls ws
  # shellcheck disable=SC2086
  linux $lx >"$work/l.out"
  ls=$?
  # shellcheck disable=SC2086
  win $wx >"$work/w.out"
  ws=$?
  if [ "$ls" = "$ws" ] && cmp -s "$work/l.out" "$work/w.out"; then
    report "$name" 0
  else
    report "$name" 1
    echo "     exit $ls / $ws, $(wc -l <"$work/l.out") / $(wc -l <"$work/w.out") lines"
    diff "$work/l.out" "$work/w.out" | head -5 | sed 's/^/     /'
  fi
}

check_dumps() {
  local sources=()
  for f in basic fragmented c512; do
    [ -f "$FIXTURES/$f.mft" ] && [ -f "$FIXTURES/$f.img" ] || { echo "no fixture $f in '$FIXTURES'"; exit 1; }
    sources+=("$FIXTURES/$f.mft" "$FIXTURES/$f.img")
  done
  for f in "$UNPACKED/tdungan.MFT" "$SHARED_FIXTURES/real/museum-mft/xw.MFT" \
           "$SHARED_FIXTURES/real/museum-mft/nist-dfr-16.MFT"; do
    [ -f "$f" ] && sources+=("$f")
  done
  local commands=("scan --depth -1 --format tsv" "scan --depth 2 --top 5 --units kb"
                  "files --format tsv --max 0" "files --search *.sys;*.dll --max 50"
                  "export --format lines")
  for s in "${sources[@]}"; do
    for c in "${commands[@]}"; do
      same "$(basename "$s"): $c" "${c/ / $s }" "${c/ / $(winpath "$s") }"
    done
  done
  # ncdu exports: the .exe writes what Linux writes (but for the time stamp) and reads them alike.
  local json="$work/basic.json"
  linux export "$FIXTURES/basic.mft" --format ncdu -o "$json"
  same "basic.json (an ncdu export): scan --depth -1 --format tsv" "scan $json --depth -1 --format tsv" \
    "scan $(winpath "$json") --depth -1 --format tsv"
  linux export "$FIXTURES/basic.mft" --format ncdu | tail -n +2 >"$work/l.json"
  win export "$(winpath "$FIXTURES/basic.mft")" --format ncdu | tail -n +2 >"$work/w.json"
  [ -s "$work/l.json" ] && cmp -s "$work/l.json" "$work/w.json"
  report "basic.mft: export --format ncdu" $?
  same "a missing dump" "scan $work/none.MFT --source-kind dump" \
    "scan $(winpath "$work/none.MFT") --source-kind dump"
  same "bad usage" "scan" "scan"
}

# A tree made here, scanned through the mount table's root on Linux and through Z: on wine:
# the same kinds, sizes and counts at the same places.
check_folder() {
  local t="$work/tree" long
  mkdir -p "$t/a/b" "$t/empty" "$t/caf$(printf '\xc3\xa9') $(printf '\xe6\x97\xa5')"
  head -c 3000 /dev/zero >"$t/a/one.bin"
  head -c 12345 /dev/zero >"$t/a/b/two.bin"
  head -c 70 /dev/zero >"$t/caf$(printf '\xc3\xa9') $(printf '\xe6\x97\xa5')/n$(printf '\xc3\xbc')tz.txt"
  : >"$t/zero.txt"
  head -c 5 /dev/zero >"$t/.hidden"
  # Wine shows a link to a folder as a reparse point (0x410), recorded and not entered.
  ln -s "$t/a" "$t/link"
  # Beyond MAX_PATH (260) below the root.
  long="$t"
  for i in 1 2 3 4 5 6; do long="$long/level$i-$(printf '%040d' 0)"; done
  mkdir -p "$long"
  head -c 999 /dev/zero >"$long/deep.bin"

  linux scan "$t" --depth -1 --format tsv >"$work/l.tsv"
  win scan "$(winpath "$t")" --depth -1 --format tsv >"$work/w.tsv"
  # depth, kind, size, total size, files, folders and the path below the root, "/" between names.
  local root_l="$t" root_w
  root_w=$(winpath "$t")
  # (The roots through the environment: awk -v would take their backslashes for escapes.)
  root="$root_l" awk -F'\t' '{ p = substr($9, length(ENVIRON["root"]) + 1); print $1, $2, $3, $4, $5, $6, p }' \
    "$work/l.tsv" >"$work/l.cmp"
  root="$root_w" awk -F'\t' '{ p = substr($9, length(ENVIRON["root"]) + 1); gsub(/\\/, "/", p); print $1, $2, $3, $4, $5, $6, p }' \
    "$work/w.tsv" >"$work/w.cmp"
  if [ -s "$work/l.cmp" ] && cmp -s "$work/l.cmp" "$work/w.cmp"; then report "folder tree: sizes and counts" 0
  else
    report "folder tree: sizes and counts" 1
    diff "$work/l.cmp" "$work/w.cmp" | head -10 | sed 's/^/     /'
  fi
  local link_line
  link_line=$(awk -F'\t' '$9 ~ /\\link$/ { print $2, $5, $8 }' "$work/w.tsv")
  [ "$link_line" = "d 0 0x410" ]
  report "folder tree: the link is a folder not entered ($link_line)" $?
  grep -q "deep.bin" "$work/w.tsv" && [ "$(awk -F'\t' '/deep.bin/ { print length($9) }' "$work/w.tsv")" -gt 260 ]
  report "folder tree: a path beyond MAX_PATH" $?
}

# A fixture image as a raw drive: attached read-only to a loop device that wine's D: device
# names, read as \\.\D: like a volume of a Windows machine.
check_drive() {
  if [ "$(id -u)" != 0 ] || ! command -v losetup >/dev/null; then
    echo "skipped: needs root and losetup"
    exit 77
  fi
  local letter=d image
  for image in basic fragmented; do
    local dev
    if ! dev=$(losetup -r -f --show "$FIXTURES/$image.img" 2>/dev/null); then
      echo "skipped: no loop device"
      exit 77
    fi
    cleanup+=("losetup -d '$dev'" "rm -f '$WINE_PREFIX/dosdevices/$letter::'")
    ln -sfn "$dev" "$WINE_PREFIX/dosdevices/$letter::"
    local upper=${letter^^}
    linux scan "$FIXTURES/$image.img" --depth -1 --format tsv |
      sed "s/\tC:\\\\/\t$upper:\\\\/" >"$work/l.out"
    win scan "\\\\.\\$upper:" --depth -1 --format tsv >"$work/w.out"
    if [ -s "$work/l.out" ] && cmp -s "$work/l.out" "$work/w.out"; then report "$image.img as \\\\.\\$upper:" 0
    else
      report "$image.img as \\\\.\\$upper:" 1
      diff "$work/l.out" "$work/w.out" | head -5 | sed 's/^/     /'
      sed 's/^/     /' "$work/wine.err" | tail -3
    fi
    win scan "$upper:" --source-kind volume --depth -1 --format tsv >"$work/w2.out"
    cmp -s "$work/w.out" "$work/w2.out"
    report "$upper: as a volume is \\\\.\\$upper:" $?
    win dump-mft "\\\\.\\$upper:" -o "$(winpath "$work/$image.MFT")"
    cmp -s "$work/$image.MFT" "$FIXTURES/$image.mft"
    report "dump-mft \\\\.\\$upper: equals icat's \$MFT of $image.img" $?
    letter=e
  done
}

# Arguments beyond the code page reach the program whole; so does output of such names.
check_arguments() {
  local folder="$work/$(printf 'Ungew\xc3\xb6hnlich \xe6\x97\xa5\xe6\x9c\xac')"
  mkdir -p "$folder"
  cp "$FIXTURES/c512.mft" "$folder/dump file.MFT"
  linux scan "$folder/dump file.MFT" --depth -1 --format tsv >"$work/l.out"
  "$WINE_RUN" "$WINE_PREFIX" "$WIN_CLI" scan "$(winpath "$folder/dump file.MFT")" --depth -1 --format tsv \
    >"$work/w.out" 2>>"$work/wine.err"
  [ -s "$work/l.out" ] && cmp -s "$work/l.out" "$work/w.out"
  report "a dump at a path with non-ASCII names" $?
  mkdir -p "$folder/sub"
  head -c 10 /dev/zero >"$folder/sub/$(printf '\xc3\xa9t\xc3\xa9').txt"
  win files "$(winpath "$folder")" --format tsv >"$work/w.out"
  grep -q "$(printf '\\\\sub\\\\\xc3\xa9t\xc3\xa9.txt')\$" "$work/w.out"
  report "names listed in UTF-8 on standard output" $?
}

check_drives() {
  win drives >"$work/w.out"
  # wine's own C: and Z: (the Linux root), five fields each.
  grep -q "^C:\\\\	fixed	" "$work/w.out" && grep -q "^Z:\\\\	" "$work/w.out" &&
    awk -F'\t' 'NF != 5 { exit 1 }' "$work/w.out"
  report "drives on wine" $?
  linux drives >"$work/l.out"
  grep -q "^/	" "$work/l.out" && awk -F'\t' 'NF != 5 { exit 1 }' "$work/l.out"
  report "drives on Linux" $?
}

# The files the .exe writes: Ctrl+C (wine turns SIGINT into CTRL_C_EVENT) during an export
# leaves the old target and no temporary file; a full disk (a small tmpfs, root only) says so.
check_writes() {
  local out="$work/out" big="$work/big.json" list
  mkdir -p "$out"
  # 300,000 files: the list takes long enough to write that Ctrl+C comes while it does.
  { printf '[1,2,{"progname":"test","progver":"1","timestamp":0},[{"name":"/big"}'
    seq -f ',{"name":"file%07g","asize":1}' 0 299999
    printf ']]'; } >"$big"
  local caught=1 tries
  for tries in 1 2 3; do
    echo "old list" >"$out/list.txt"
    # Started as it is (wine-run.sh ends in exec), so that the signal reaches the program.
    "$WINE_RUN" "$WINE_PREFIX" "$WIN_CLI" export "$(winpath "$big")" -o "$(winpath "$out/list.txt")" \
      >/dev/null 2>>"$work/wine.err" &
    local pid=$! temp=""
    for _ in $(seq 1 5000); do
      temp=$(find "$out" -name '.list.txt.*.tmp' -size +0 | head -1)
      [ -n "$temp" ] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.002
    done
    [ -n "$temp" ] && kill -INT "$pid"
    wait "$pid"
    [ -n "$temp" ] || continue
    [ "$(cat "$out/list.txt")" = "old list" ] && [ "$(ls -A "$out")" = list.txt ]
    caught=$?
    break
  done
  report "Ctrl+C during an export: the old file and no temporary one ($(ls -A "$out" | tr '\n' ' '))" $caught

  if [ "$(id -u)" != 0 ]; then
    echo "skipped the full disk: needs root"
    return
  fi
  local full="$work/full"
  mkdir -p "$full"
  if ! mount -t tmpfs -o size=64k tmpfs "$full"; then
    echo "skipped the full disk: cannot mount a tmpfs"
    return
  fi
  cleanup=("umount -l '$full'" "${cleanup[@]}")  # before the folder is removed
  # "Disk full." is wine's text for ERROR_DISK_FULL.
  local args
  for args in "export $(winpath "$FIXTURES/basic.mft") -o" "dump-mft $(winpath "$FIXTURES/basic.img") -o"; do
    echo old >"$full/old"
    # shellcheck disable=SC2086
    "$WINE_RUN" "$WINE_PREFIX" "$WIN_CLI" $args "$(winpath "$full/old")" 2>&1 >/dev/null |
      tr -d '\r' >"$work/full.err"
    local status=${PIPESTATUS[0]}
    [ "$status" = 1 ] && grep -q ': Disk full\.$' "$work/full.err" && [ "$(cat "$full/old")" = old ] &&
      [ "$(ls -A "$full")" = old ]
    status=$?
    report "${args%% *} onto a full disk: $(cat "$work/full.err")" $status
  done
}

case "${1:-}" in
  dumps) check_dumps ;;
  folder) check_folder ;;
  drive) check_drive ;;
  arguments) check_arguments ;;
  drives) check_drives ;;
  writes) check_writes ;;
  *) echo "usage: $0 dumps|folder|drive|arguments|drives|writes" >&2; exit 2 ;;
esac
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
