#!/usr/bin/env bash
# Builds what is missing and starts Tarvelo. With a first argument of scan, files, export,
# dump-mft or drives it runs the command-line client instead, e.g. ./run.sh scan /path/to/dump.MFT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/deps.sh" build
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j "$(nproc)" >/dev/null
case "${1:-}" in
  scan|files|export|dump-mft|drives) exec "$here/build/cli/tarvelo-cli" "$@" ;;
esac
exec "$here/build/app/tarvelo" "$@"
