#!/usr/bin/env bash
# Installs the Debian packages a build needs, but only those that are missing.
# Usage: scripts/deps.sh build|test|bench|fixtures
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
       qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev xz-utils adwaita-icon-theme
       libglib2.0-dev xdg-utils libpng-dev)
# The Windows build: mingw-w64 (posix threads), GoogleTest's sources, wine to run the tests.
windows=(g++-mingw-w64-x86-64-posix googletest wine64)
test=("${build[@]}" clang-14 libclang-rt-14-dev xvfb xauth ntfs-3g ncdu gdu desktop-file-utils
      libglib2.0-bin trash-cli "${windows[@]}")
bench=("${build[@]}" ntfs-3g sleuthkit libfsntfs-utils gdu ncdu hyperfine time rsync qdirstat xvfb locales python3-pil "${windows[@]}")
fixtures=(ntfs-3g sleuthkit xz-utils)

case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${test[@]}") ;;
  bench) wanted=("${bench[@]}") ;;
  fixtures) wanted=("${fixtures[@]}") ;;
  *) echo "usage: $0 build|test|bench|fixtures" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
