# Shared by the end-to-end scripts, which source it: a display of their own, checks counted by
# name, and the program's main window and its end waited for as a person would.

# run_in_x_server SCRIPT ARGS...: runs the script again inside an Xvfb of its own, unless it runs in
# one already. Several runs may start at once: each looks for a free display from its own number up.
# The server never resets: by default it does so each time its last client goes, and a program
# started just then, as the scripts start one after another, finds no server to connect to.
run_in_x_server() {
    [ -n "${E2E_INSIDE_X:-}" ] && return 0
    export E2E_INSIDE_X=1
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -noreset" bash "$@"
}

# send_keys WINDOW KEY...: the keys, as xdotool names them, to the window, each then let go of
# once more. xdotool presses a key through the server's test extension when the window has the
# focus, but sends the release to it as an event of its own when the focus has gone meanwhile, as
# it does when the window goes at the key (Esc on a progress dialog, Enter on a file dialog, Alt+F4
# on the program): the server then holds the key down and repeats it into whatever window has the
# focus next, which cancels that window's work or closes it.
send_keys() {
    local window="$1" k
    shift
    xdotool key --window "$window" "$@" 2>/dev/null || true
    for k in "$@"; do xdotool keyup ${k//+/ } 2>/dev/null || true; done
}

# shown_windows PID [PATTERN]: the process's visible windows whose name matches (any by default),
# an X window id a line.
shown_windows() {
    xdotool search --all --pid "$1" --onlyvisible --name "${2:-.}" 2>/dev/null || true
}

# check NAME CONDITION...: runs the condition and counts it as passed or failed under its name. It
# returns the condition's status, so that a step the rest depends on can end its part of the run
# (`check ... || return 0`); a script that goes on after a failed check runs its checks without
# set -e.
passed=0
failed=0
check() {
    local name="$1"
    shift
    if "$@"; then
        echo "ok: $name"
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        failed=$((failed + 1))
        return 1
    fi
}

# main_window PID: prints the X window of the program's main dialog once it is there (10 s at most).
main_window() {
    local win
    for _ in $(seq 100); do
        win=$(xdotool search --all --pid "$1" --name '^Free Quintarrow$' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && { echo "$win"; return 0; }
        sleep 0.1
    done
    return 1
}

# finish: waits for the program ($pid) to end, 10 s at most; sets code, "timeout" when it had to be
# killed.
finish() {
    code=timeout
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && code=0 || code=$?
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# program_window PATTERN [TENTHS]: the program's ($pid) visible window of this name, waited for up
# to TENTHS tenths of a second (10 s); empty when there is none.
program_window() {
    local found=""
    for _ in $(seq "${2:-100}"); do
        found=$(shown_windows "$pid" "$1" | head -n 1)
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

# click_main_units X Y: a click at a point in the 309 x 256 dialog units of the main dialog ($win).
click_main_units() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" $((WIDTH * $1 / 309)) $((HEIGHT * $2 / 256)) click 1
}

# field_text WINDOW X Y: the text of the field whose middle is at X, Y in dialog units of the
# 309 x 256 main dialog WINDOW, through the clipboard.
field_text() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    printf '' | xclip -selection clipboard
    xdotool mousemove --window "$1" $((WIDTH * $2 / 309)) $((HEIGHT * $3 / 256)) click 1
    sleep 0.2
    send_keys "$1" ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null || true
}

# marked: the live processes, other than this script, whose environment carries the mark this
# script exported as QUINTARROW_RUN_MARK (a daemon that detached itself included), each as
# PID:COMMAND LINE.
marked() {
    local found="" env p
    for env in /proc/[0-9]*/environ; do
        p="${env#/proc/}"
        p="${p%/environ}"
        [ "$p" = "$$" ] && continue
        if { tr '\0' '\n' <"$env"; } 2>/dev/null | grep -qx "QUINTARROW_RUN_MARK=$QUINTARROW_RUN_MARK"; then
            found="$found $p:$({ tr '\0' ' ' <"/proc/$p/cmdline"; } 2>/dev/null)"
        fi
    done
    echo "$found"
}

# mount_faultfs FAULTFS MOUNTPOINT LOG MODE [ARG...]: our FUSE file system mounted there in that
# mode, its root answering within 5 s; sets fs (its process) and mnt.
fs=""
mount_faultfs() {
    local program="$1" log="$3"
    mnt="$2"
    shift 3
    mkdir -p "$mnt"
    "$program" "$mnt" "$@" >>"$log" 2>&1 &
    fs=$!
    for _ in $(seq 50); do
        mountpoint -q "$mnt" && return 0
        sleep 0.1
    done
    return 1
}

# unmount_faultfs: lets every call the file system holds return (SIGUSR1), then unmounts it.
unmount_faultfs() {
    [ -n "$fs" ] || return 0
    kill -USR1 "$fs" 2>/dev/null || true
    fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    wait "$fs" 2>/dev/null || true
    fs=""
}
