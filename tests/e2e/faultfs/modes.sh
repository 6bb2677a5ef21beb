#!/usr/bin/env bash
# faultfs does what each of its modes says, as read(2) and stat(2) see it, so that the tests built
# on it fail for the program's faults and not the fixture's. A row's expectations after a ";" are
# those once the file system has taken SIGALRM (stop-stat's stop). Skipped (77) without FUSE.
# Usage: modes.sh FAULTFS
set -uo pipefail
faultfs="$(realpath "$1")"
[ -c /dev/fuse ] || { echo "modes.sh: no FUSE here"; exit 77; }
mnt=$(mktemp -d)
log=$(mktemp)
fs=""
trap '[ -n "$fs" ] && { kill -USR1 "$fs"; fusermount3 -u "$mnt" 2>/dev/null; wait "$fs"; }; rmdir "$mnt"; rm -f "$log"' EXIT

# What a reader sees: the status size, the size of the first read of 64 KiB, the bytes read until a
# read gives none, their MD5, or the error that ended it.
look() {
    timeout 5 python3 - "$mnt/file.bin" <<'PY' 2>&1
import hashlib, os, sys
try:
    size = os.stat(sys.argv[1]).st_size
    fd = os.open(sys.argv[1], os.O_RDONLY)
    digest, first, total = hashlib.md5(), None, 0
    while True:
        try:
            piece = os.read(fd, 65536)
        except OSError as e:
            print(size, first, total, "error", e.errno); sys.exit()
        if first is None: first = len(piece)
        if not piece: break
        digest.update(piece); total += len(piece)
    print(size, first, total, digest.hexdigest())
except OSError as e:
    print("error", e.errno)
PY
    [ "${PIPESTATUS[0]}" = 124 ] && echo hangs
}

whole=$(python3 -c 'import hashlib; print(hashlib.md5(bytes((i * 7 + i // 251) & 255 for i in range(1 << 20))).hexdigest())')
failed=0
stopped() { grep -qx stopped "$log"; }
while read -r mode expectations; do
    "$faultfs" "$mnt" ${mode//_/ } >"$log" 2>&1 &
    fs=$!
    for _ in $(seq 50); do mountpoint -q "$mnt" && break; sleep 0.1; done
    IFS=';' read -ra steps <<<"$expectations"
    for step in "${!steps[@]}"; do
        expected=$(echo ${steps[$step]})
        name=$mode
        if [ "$step" -gt 0 ]; then
            name="$mode after SIGALRM"
            kill -ALRM "$fs"
            for _ in $(seq 50); do stopped && break; sleep 0.1; done
        fi
        got=$(look)
        [ "$got" = "${expected//WHOLE/$whole}" ] && echo "ok: $name" || { echo "FAILED: $name gave '$got'"; failed=$((failed + 1)); }
    done
    kill -USR1 "$fs"
    fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt"
    wait "$fs"
    fs=""
done <<'EOF_TABLE'
plain               1048576 65536 1048576 WHOLE
short-reads_1000    1048576 1000 1048576 WHOLE
zero-size           0 65536 1048576 WHOLE
eio-after_100000    1048576 65536 100000 error 5
fail-open_13        error 13
fail-stat_5         error 5
hang-open           hangs
hang-stat           hangs
stall-stat          hangs
stop-stat           1048576 65536 1048576 WHOLE; hangs
EOF_TABLE
echo "faultfs modes: $failed failed"
[ "$failed" -eq 0 ]
