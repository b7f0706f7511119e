#!/usr/bin/env bash
# Runs a Windows program under wine in a private prefix, made on first use.
#   scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]   the program's exit status
#   scripts/wine-run.sh --check PREFIX                       0 when wine starts programs here
#   scripts/wine-run.sh --stop PREFIX                        stops the prefix's wineserver
# Debian's wine64 puts its loader in /usr/lib/wine, off PATH; the wine package has /usr/bin/wine.
set -euo pipefail

mode=run
case "${1:-}" in
  --check|--stop) mode=${1#--}; shift ;;
esac
[ $# -ge 1 ] || { echo "usage: $0 [--check|--stop] PREFIX [PROGRAM ARGS...]" >&2; exit 2; }

prefix=$(realpath -m "$1"); shift
loader=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then loader=$candidate; break; fi
done
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver || true)

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

if [ "$mode" = stop ]; then
  [ -d "$prefix" ] && [ -n "$server" ] && "$server" -k 2>/dev/null || true
  exit 0
fi
if [ -z "$loader" ]; then
  [ "$mode" = check ] && { echo "wine is not installed" >&2; exit 1; }
  echo "$0: no wine loader found" >&2; exit 127
fi

# The first program made the prefix; tests that start at once wait for it.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/system.reg" ]; then
  "$loader" wineboot --init >/dev/null 2>&1 || true
  [ -n "$server" ] && "$server" -w 2>/dev/null || true
fi
# The wineserver stays for the next program (it is what makes later starts quick). The first
# program of a new server starts wine's own services, which keep the standard streams they
# were given open as long as the server runs: they get /dev/null, not a caller's pipe.
if [ -n "$server" ] && "$server" -p 2>/dev/null; then
  "$loader" cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
flock -u 9
exec 9>&-

if [ "$mode" = check ]; then
  out=$("$loader" cmd /c echo wine-ok 2>/dev/null | tr -d '\r') || true
  [ "$out" = wine-ok ] && exit 0
  echo "wine cannot start programs here" >&2
  exit 1
fi
exec "$loader" "$@"
