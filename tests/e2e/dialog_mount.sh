#!/usr/bin/env bash
# The Open dialog on a file system that does not answer (faultfs): a path typed into it, and Enter,
# leave the program's windows answering the window manager's ping, and the dialog and then the
# program close at a close request (hang-stat). Where the file system answers after a while
# (stall-stat), the typed path is then taken and the file analysed, as its saved report shows.
# Needs FUSE (/dev/fuse and the right to mount), Xvfb and xdotool; skipped (77) without them.
# Usage: dialog_mount.sh PROGRAM FAULTFS ARTIFACT_DIR
set -uo pipefail
program="$(realpath "$1")"
faultfs="$(realpath "$2")"
artifacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

if [ ! -c /dev/fuse ] || { [ "$(id -u)" != 0 ] && ! command -v fusermount3 >/dev/null; }; then
    echo "dialog_mount.sh: no FUSE here"
    exit 77
fi
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "dialog_mount.sh: no Xvfb or xdotool"; exit 77; }
# An X server of its own.
if [ -z "${DIALOG_MOUNT_IN_X:-}" ]; then
    DIALOG_MOUNT_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

unset QUINTARROW_VIEW QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
pid=""
fs_pid=""
mnt=""

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}

unmount() {
    [ -n "$fs_pid" ] && kill -USR1 "$fs_pid" 2>/dev/null
    if [ -n "$mnt" ] && mountpoint -q "$mnt"; then
        fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    fi
    [ -n "$fs_pid" ] && { kill "$fs_pid" 2>/dev/null; wait "$fs_pid" 2>/dev/null; }
    fs_pid=""
}
trap 'unmount; [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

mount_fs() {  # mount_fs MODE: faultfs in that mode at $work/MODE, waited for up to 10 s
    mnt="$work/$1"
    mkdir -p "$mnt"
    "$faultfs" "$mnt" "$1" >>"$artifacts/dialog-mount-faultfs.log" 2>&1 &
    fs_pid=$!
    for _ in $(seq 100); do
        mountpoint -q "$mnt" && return 0
        sleep 0.1
    done
    return 1
}

window_named() {  # window_named REGEX [TENTHS]: the program's shown window of that name, waited for
    local w
    for _ in $(seq "${2:-100}"); do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

gone() {  # gone WINDOW: no longer shown, within 10 s
    for _ in $(seq 100); do
        xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

ended() {  # ended: the program has ended, within 10 s, with code 0
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            local code=$?
            pid=""
            return $((code != 0))
        fi
        sleep 0.1
    done
    return 1
}

shown() { window_named "$1" 1 >/dev/null; }  # shown REGEX: the window is up now
ping() { /usr/bin/python3 "$here/wmclient.py" ping "$1"; }
close() { /usr/bin/python3 "$here/wmclient.py" close "$1"; }

# type_into DIALOG TEXT: TEXT typed into the dialog's name field, as a person clicks and types.
type_into() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 57)) click 1 2>/dev/null
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a BackSpace 2>/dev/null
    xdotool type --delay 10 "$2" 2>/dev/null
    xdotool key Return 2>/dev/null
}

start_program() {
    (cd "$work" && exec "$program") >>"$artifacts/dialog-mount-program.log" 2>&1 &
    pid=$!
    main=$(window_named '^Free Quintarrow$' 200) || main=""
    [ -n "$main" ]
}

open_dialog() {  # open_dialog KEY TITLE: the dialog that KEY in the main window opens
    xdotool key --window "$main" "$1" 2>/dev/null
    window_named "$2" 100
}

# 1. A mount whose lookups never return.
if check "faultfs mounts (hang-stat)" mount_fs hang-stat; then
    timeout 1 stat "$mnt/file.bin" >/dev/null 2>&1
    check "looking the file up hangs" test $? = 124
    if check "the main dialog appears" start_program; then
        dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
        check "Ctrl+O opens the Open dialog" test -n "$dialog"
        if [ -n "$dialog" ]; then
            type_into "$dialog" "$mnt/file.bin"
            sleep 0.5
            import -window root "$artifacts/dialog-hung-mount.png" 2>/dev/null || true
            check "with the path typed, the main window answers a ping" ping "$main"
            check "with the path typed, the Open dialog answers a ping" ping "$dialog"
            check "the Open dialog stays, waiting for the file system" shown '^Open$'
            close "$dialog"
            check "the Open dialog closes at a close request" gone "$dialog"
            check "then the main window answers a ping" ping "$main"
        fi
        close "$main"
        check "the program ends with code 0 at a close request" ended
    fi
fi
unmount

# 2. A mount that answers after a while: the path typed meanwhile is taken then.
if check "faultfs mounts (stall-stat)" mount_fs stall-stat; then
    if check "the main dialog appears" start_program; then
        dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
        check "Ctrl+O opens the Open dialog" test -n "$dialog"
        if [ -n "$dialog" ]; then
            type_into "$dialog" "$mnt/file.bin"
            sleep 0.5
            check "while the file system is silent, the main window answers a ping" ping "$main"
            check "and the Open dialog waits" shown '^Open$'
            kill -USR1 "$fs_pid"
            check "once it answers, the Open dialog takes the path and closes" gone "$dialog"
            sleep 1
            report="$work/report.txt"
            save=$(open_dialog ctrl+s '^Save As$') || save=""
            check "Ctrl+S opens the Save As dialog" test -n "$save"
            [ -n "$save" ] && type_into "$save" "$report"
            for _ in $(seq 100); do
                [ -s "$report" ] && break
                sleep 0.1
            done
            expected=$(md5sum "$mnt/file.bin" | cut -d' ' -f1)
            check "the file was analysed: its report has its MD5" grep -qx "MD5: $expected" "$report"
            cp "$report" "$artifacts/dialog-mount-report.txt" 2>/dev/null || true
        fi
        close "$main"
        check "the program ends with code 0 at a close request" ended
    fi
fi
unmount

echo "dialog_mount.sh: $failures failed"
[ "$failures" -eq 0 ]
