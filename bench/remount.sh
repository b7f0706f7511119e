#!/usr/bin/env bash
# Unmounts MNT (if mounted), waits for its ntfs-3g process to finish, and mounts IMAGE on it
# read-only again, so that the next scan starts with empty kernel caches for the mount (the
# image's own pages stay cached). Used by run.sh --fresh-mount as hyperfine's --prepare.
# Usage: bench/remount.sh IMAGE MNT
set -euo pipefail
img="$1" mnt="$2"
. "$(dirname "$0")/ntfs-mount.sh"
if mountpoint -q "$mnt"; then
  ntfs_pid="$(find_ntfs_pid "$img" "$mnt" || true)"
  umount "$mnt"
  wait_ntfs_exit 30 || true
fi
ntfs-3g -o ro "$img" "$mnt"
