#!/usr/bin/env bash
# File Details and Select on a file whose file system stops answering (faultfs: its open, or its
# lookup and status, never return): the dialog still shows, the program's windows answer the
# window manager's ping while the call hangs, and the dialog and then the program close at a close
# request. Select's pass waits for the open with its progress dialog, whose Cancel ends the wait.
# Needs FUSE (/dev/fuse and the right to mount); skipped (77) without it.
# Usage: hung_mount.sh PROGRAM FAULTFS ARTIFACT_DIR
set -uo pipefail
program="$(realpath "$1")"
faultfs="$(realpath "$2")"
artifacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"


source "$here/common.sh"
need_fuse
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'unmount_faultfs; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# The path typed into the path field, as a person would, then File Details.
ask_details() {
    click_main IDC_PATH
    wait_until 100 has_focus "$win"
    xdotool key --clearmodifiers ctrl+a BackSpace 2>/dev/null || true
    xdotool type --delay 5 "$1" 2>/dev/null || true
    click_main IDC_DETAILS
}

# Cancel on the progress dialog.
cancel_progress() {
    click_control "$1" IDD_PROGRESS IDCANCEL && window_gone "$1"
}

# closes_then_ends WINDOW MODE ENDING: a close request to the main window takes every window of the
# program down at once; the process then ends. Should it not end while the mount holds a call of
# it, the threads that wait are shown (their state and kernel wait channel), the mount lets its
# calls go, and the process must end then. Says which of the two it saw.
closes_then_ends() {
    local window="$1" what="$2"
    /usr/bin/python3 "$here/wmclient.py" close "$window"
    check "a close request takes the program's windows down ($what)" wait_until 100 no_windows_shown
    if wait_until 50 ended "$pid"; then
        echo "  (seen: the process ended at the close request: the mount gave up the call the kernel interrupted)"
    else
        echo "  (seen: the windows went; the process waits on the mount:"
        for task in /proc/"$pid"/task/*; do
            echo "    thread $(cat "$task/comm" 2>/dev/null): state $(awk '{ print $3 }' "$task/stat" 2>/dev/null)," \
                 "waits in $(cat "$task/wchan" 2>/dev/null)"
        done
        echo "   then the mount lets its calls go)"
        kill -USR1 "$fs" 2>/dev/null
        released=1
    fi
    finish
    check "the program then ends with code 0 ($what; it gave $code)" test "$code" = 0
    pid=""
}
no_windows_shown() { [ -z "$(shown_windows "$pid")" ]; }

# hung_again MODE: a mount that let its calls go (closes_then_ends) is mounted afresh, so that the
# next case meets a file system that hangs again. (A sanitized build's leak check stops every
# thread as the process ends, and cannot stop one that waits, uninterruptibly, for another's
# lookup on the mount: such a process ends only once the mount lets go.)
released=0
hung_again() {
    [ "$released" = 1 ] || return 0
    released=0
    unmount_faultfs
    mount_faultfs "$faultfs" "$work/mnt" "$artifacts/faultfs.log" "$1"
}

for mode in hang-open hang-stat; do
    echo "-- $mode"
    if ! mount_faultfs "$faultfs" "$work/mnt" "$artifacts/faultfs.log" "$mode"; then
        check "faultfs mounts ($mode)" false
        unmount_faultfs
        continue
    fi
    # The file's open (hang-open) or its lookup (hang-stat) really does not return.
    timeout 1 cat "$mnt/file.bin" >/dev/null 2>&1
    check "reading the file hangs ($mode)" test $? = 124
    launch "$artifacts/hung-mount-program.log" env -C "$work" "$program"
    check "the main dialog appears" test -n "$win"
    if [ -z "$win" ]; then
        unmount_faultfs
        continue
    fi
    ask_details "$mnt/file.bin"
    details=$(program_window '^Quintarrow - File Details$' 200)
    check "File Details shows its dialog while the file system hangs ($mode)" test -n "$details"
    [ -n "$details" ] && ready "$details"
    import -window root "$artifacts/hung-$mode.png" 2>/dev/null || true
    check "the main window answers a ping while the call hangs ($mode)" /usr/bin/python3 "$here/wmclient.py" ping "$win"
    if [ -n "$details" ]; then
        check "the details dialog answers a ping while the call hangs ($mode)" \
            /usr/bin/python3 "$here/wmclient.py" ping "$details"
        /usr/bin/python3 "$here/wmclient.py" close "$details"
        check "a close request takes the details dialog down ($mode)" window_gone "$details"
    fi
    closes_then_ends "$win" "$mode, details"

    # The file named on the command line, analysed as Select does once a file is chosen (the
    # file dialog itself would ask the hung file system about the file). Cancel, then a close
    # request, each while the open hangs.
    for ending in cancel close; do
        hung_again "$mode"
        launch "$artifacts/hung-mount-program.log" env -C "$work" "$program" "$mnt/file.bin"
        check "the main dialog appears with the file named ($mode, $ending)" test -n "$win" || continue
        progress=$(program_window '^Quintarrow - Analysing$' 200)
        check "the pass shows its progress dialog while the open hangs ($mode, $ending)" test -n "$progress"
        check "the main window answers a ping while the open hangs ($mode, $ending)" \
            /usr/bin/python3 "$here/wmclient.py" ping "$win"
        [ "$ending" = close ] && import -window root "$artifacts/hung-select-$mode.png" 2>/dev/null
        if [ "$ending" = cancel ] && [ -n "$progress" ]; then
            check "the progress dialog answers a ping ($mode)" /usr/bin/python3 "$here/wmclient.py" ping "$progress"
            check "Cancel takes the progress dialog down while the open hangs ($mode)" cancel_progress "$progress"
            check "no box follows a cancelled pass ($mode)" \
                test -z "$(shown_windows "$pid" '^Quintarrow$')"
            check "the main window still answers ($mode)" /usr/bin/python3 "$here/wmclient.py" ping "$win"
        fi
        closes_then_ends "$win" "$mode, $ending"
    done
    unmount_faultfs
done

echo "e2e hung mount: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
