# Sourced by the bench scripts: the ntfs-3g process behind a mount, so that a script can wait
# for it to write everything back after umount.

# find_ntfs_pid IMAGE MNT: the pid of the ntfs-3g process serving IMAGE on MNT, found by its
# exact arguments.
find_ntfs_pid() {
  local p args first
  for p in /proc/[0-9]*; do
    args="$( { tr '\0' '\n' <"$p/cmdline"; } 2>/dev/null )" || continue
    first="$(printf '%s\n' "$args" | head -n1)"
    [ "${first##*/}" = ntfs-3g ] || continue
    if printf '%s\n' "$args" | grep -qxF "$1" && printf '%s\n' "$args" | grep -qxF "$2"; then
      echo "${p#/proc/}"; return 0
    fi
  done
  return 1
}

# wait_ntfs_exit SECONDS: waits until the process in $ntfs_pid has ended (then clears it);
# fails after SECONDS.
wait_ntfs_exit() {
  [ -n "${ntfs_pid:-}" ] || return 0
  local i state
  for i in $(seq 1 "$(( $1 * 10 ))"); do
    state="$(awk '{print $3}' "/proc/$ntfs_pid/stat" 2>/dev/null || true)"
    if [ -z "$state" ] || [ "$state" = Z ]; then ntfs_pid=""; return 0; fi
    sleep 0.1
  done
  echo "$(basename "$0"): ntfs-3g ($ntfs_pid) still running $1 s after umount" >&2
  return 1
}
