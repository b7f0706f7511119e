#!/usr/bin/env bash
# Unmounts MNT (if mounted), waits for its ntfs-3g process to finish, and mounts IMAGE on it
# read-only again, so that the next scan starts with empty kernel caches for the mount (the
# image's own pages stay cached). Used by run.sh --fresh-mount as hyperfine's --prepare.
# Usage: bench/remount.sh IMAGE MNT
set -euo pipefail
img="$1" mnt="$2"
pid_of() {  # the ntfs-3g process serving $img on $mnt, by its arguments
  local p args first
  for p in /proc/[0-9]*; do
    args="$( { tr '\0' '\n' <"$p/cmdline"; } 2>/dev/null )" || continue
    first="$(printf '%s\n' "$args" | head -n1)"
    [ "${first##*/}" = ntfs-3g ] || continue
    if printf '%s\n' "$args" | grep -qxF "$img" && printf '%s\n' "$args" | grep -qxF "$mnt"; then
      echo "${p#/proc/}"; return 0
    fi
  done
  return 1
}
if mountpoint -q "$mnt"; then
  pid="$(pid_of || true)"
  umount "$mnt"
  if [ -n "$pid" ]; then
    for _ in $(seq 1 600); do
      state="$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)"
      { [ -z "$state" ] || [ "$state" = Z ]; } && break
      sleep 0.05
    done
  fi
fi
ntfs-3g -o ro "$img" "$mnt"
