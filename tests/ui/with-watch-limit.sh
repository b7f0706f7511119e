#!/bin/sh
# Runs a command as root of a new user namespace whose inotify watch limit is $1.
# Exits with 77 (a skipped test) where user namespaces are off.
limit=$1
shift
unshare -U -r true 2>/dev/null || { echo "user namespaces are off here: skipped"; exit 77; }
exec unshare -U -r sh -c 'echo "$0" > /proc/sys/user/max_inotify_watches || exit 77; exec "$@"' "$limit" "$@"
