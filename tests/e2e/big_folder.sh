#!/usr/bin/env bash
# A file in a folder of 100,000 names beside a SHA256SUMS that gives its digest: a worker lists the
# folder to find the list, and the main window answers the window manager's ping all the while,
# until the verdict line reads "SHA-256 matches SHA256SUMS" (or says that the listing's time ran
# out before the list, on a slow machine). The line is read as a screen reader
# reads it (the status line's name on an accessibility bus of the test's own, started and ended
# here; skipped (77) without one). Ctrl+Q after the verdict, and a close request as soon as the
# window is up, while the listing may still run, each end the program with code 0.
# Usage: big_folder.sh PROGRAM ARTIFACT_DIR
set -uo pipefail
program="$(realpath "$1")"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"

need_a11y_tools
run_in_x_server "$0" "$@"
a11y_workspace
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; end_a11y_buses; rm -rf "$work"' EXIT

# The folder: 100,000 empty files, the file and the list that names it with its digest.
folder="$work/folder"
mkdir "$folder"
/usr/bin/python3 -c 'import os, sys
for i in range(100000):
    open(os.path.join(sys.argv[1], "name-%06d.bin" % i), "w").close()' "$folder"
head -c 65536 /dev/urandom >"$folder/data.bin"
(cd "$folder" && sha256sum data.bin >SHA256SUMS)
check "the folder holds 100,002 files" test "$(find "$folder" -type f | wc -l)" = 100002

start_a11y_buses "$work" "$artifacts/big-folder-bus.log"

verdict="SHA-256 matches SHA256SUMS"
# The listing is bounded in time as well as in names: on a slow machine (a debug build beside
# other tests on two cores) it stops before it reaches the list, and the line says so. Either way
# the listing has ended; how soon is measured in bench/verdict_folder, not here.
bounded="the folder has more names than were looked at"
line=""
# read_line: the verdict line's text now, as a screen reader reads it, in $line (each read is
# kept in big-folder-lines.log); false when the status line is not on the bus.
read_line() {
    local status=0
    line=$("$python" "$here/atspi.py" name "$pid" "Free Quintarrow" "status bar" 2>>"$artifacts/big-folder-atspi.log") \
        || { status=1; line="(the status line is not on the bus)"; }
    echo "after $answered pings answered: $line" >>"$artifacts/big-folder-lines.log"
    return "$status"
}

listing_ended() { [ "$line" = "$verdict" ] || [ "$line" = "$bounded" ]; }

# ping_then_read: the window is pinged, the answer counted, then the line read; true once it gives
# the verdict. A ping answered before a read that does not give the verdict yet was answered before
# the line came.
answered=0 unanswered=0 before_line=0
ping_then_read() {
    if /usr/bin/python3 "$here/wmclient.py" ping "$win"; then
        answered=$((answered + 1))
    else
        unanswered=$((unanswered + 1))
    fi
    read_line || return 1
    listing_ended && return 0
    before_line=$answered
    return 1
}

# 1. The file named on the command line: the pass starts at once, and the folder's listing with it.
launch "$artifacts/big-folder-program.log" env -C "$work" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$folder/data.bin"
check "the main dialog appears, and answers a ping" test -n "$win" || exit 1
# launch's own ping was answered; the first read tells whether that was before the line came.
answered=1
: >"$artifacts/big-folder-lines.log"
read_line && ! listing_ended && before_line=1
listing_ended || wait_until 600 ping_then_read
check "the verdict line comes: \"$verdict\" (or \"$bounded\" where the listing's time ran out)" listing_ended ||
    echo "  (it reads: \"$line\")"
[ "$line" = "$bounded" ] && echo "  (the listing's time ran out before it reached the list)"
check "every ping was answered ($answered answered, $unanswered not)" test "$unanswered" -eq 0
# The listing begins with the pass, which on a small file is over at once, and it is bounded (its
# entries, and 800 ms): on an idle machine it may well be over before the window first answers
# launch's ping, the window then having nothing left to wait on. So a ping answered before the
# line is reported, not required; on a loaded machine the listing lasts longer and it comes.
echo "  (pings answered before the line came: $before_line)"
import -window root "$artifacts/big-folder-verdict.png" 2>/dev/null || true
ready "$win" && send_keys "$win" ctrl+q
finish
check "Ctrl+Q ends the program with code 0 (it gave $code)" test "$code" = 0
pid=""

# 2. A close request as soon as the window takes input, while the listing may still run.
launch "$artifacts/big-folder-program.log" env -C "$work" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$folder/data.bin"
check "the main dialog appears again" test -n "$win" || exit 1
/usr/bin/python3 "$here/wmclient.py" close "$win"
finish
check "a close request ends the program with code 0 (it gave $code)" test "$code" = 0
pid=""

echo "e2e big folder: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
