#!/usr/bin/env bash
# The program while Select works on a file whose reads are slowed down: the window keeps
# painting and answering the window manager, a progress dialog shows, Cancel puts the window back,
# a close request ends the program with code 0, and a file that cannot be opened empties the
# results and says why. SLOW_READ is the library (slow_read.c) preloaded into the program to hold
# its reads of that file up. Usage: busy.sh PROGRAM ARTIFACT_DIR SLOW_READ
set -uo pipefail
program="$(realpath "$1")"
artifacts="$2"
slow_read="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# start [MILLISECONDS]: starts the program in the folder of the test's files, each of its reads of
# slow.bin held up that long; sets pid and win. (A sanitized program would refuse a library
# preloaded before the sanitizer's own, were it not told to let it be.)
start() {
    (cd "$work" && LD_PRELOAD="$slow_read" SLOW_READ_FILE="$work/slow.bin" SLOW_READ_MS="${1:-0}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" exec "$program") \
        >>"$artifacts/busy-program.log" 2>&1 &
    pid=$!
    win=$(main_window "$pid") || win=""
    [ -n "$win" ]
}


# Select, then the file's name typed into the open dialog, which opens in the program's folder,
# and Enter. A name rather than a whole path: the dialog lists each folder of a typed path for its
# name completer, which in a large folder (/tmp on a busy machine) can take longer than the typing.
# Each Enter is given 5 s to be taken: one more while the program already works on the file would
# reach the progress dialog and cancel the pass. Should the dialog stay open, the name is typed
# again, three times at most.
select_file() {
    local picker="" others
    # Clicked again should the click come before the window takes input (4 tries of 5 s).
    for _ in 1 2 3 4; do
        click_main_units 271 98
        picker=$(program_window '^Open$' 50)
        [ -n "$picker" ] && break
    done
    [ -n "$picker" ] || return 1
    # Keys as a keyboard gives them, to the window with the focus: the dialog, once it has it.
    for _ in $(seq 50); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$picker" ] && break
        sleep 0.1
    done
    sleep 1
    for _ in 1 2 3; do
        xdotool key --clearmodifiers ctrl+a BackSpace 2>/dev/null || true
        xdotool type --delay 5 "$(basename "$1")" 2>/dev/null || true
        sleep 0.5
        xdotool key Return 2>/dev/null || true
        for _ in $(seq 50); do
            # Taken: the dialog is gone, or a window it led to (the progress dialog, a box) is up.
            others=$(shown_windows "$pid" | grep -vx "$win" || true)
            grep -qx "$picker" <<<"$others" || return 0
            [ "$(grep -cvx -e "$picker" -e '' <<<"$others" || true)" -gt 0 ] && return 0
            sleep 0.1
        done
    done
    return 1
}

# The result fields (dialog units 106 to 228 from the top, below the path field and Select,
# whose focus and hover look may change), as a picture.
results() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window "$win" -crop "${WIDTH}x$((HEIGHT * 122 / 256))+0+$((HEIGHT * 106 / 256))" +repage "$1" 2>/dev/null
}

# The banner (293 x 63 dialog units at 8, 8) of the main dialog, as a picture.
banner() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window "$win" -crop "$((WIDTH * 293 / 309))x$((HEIGHT * 63 / 256))+$((WIDTH * 8 / 309))+$((HEIGHT * 8 / 256))" \
        +repage "$1" 2>/dev/null
}

different_picture() { ! same_picture "$@"; }

# fields_become TEST PICTURE OUT: the result fields, taken into OUT every half second for up to
# 10 s, until TEST (same_picture or different_picture) holds between PICTURE and them. A busy
# machine may take a while to write the fields or to paint what a closed box uncovers.
fields_become() {
    for _ in $(seq 20); do
        results "$3"
        "$1" "$2" "$3" && return 0
        sleep 0.5
    done
    return 1
}

# window_gone WINDOW [TENTHS]: the window is no longer shown, within 10 s.
window_gone() {
    for _ in $(seq "${2:-100}"); do
        shown_windows "$pid" | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

same_picture() {  # fewer than 40 differing pixels (a caret may blink)
    local differ
    differ=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    [ "${differ%%.*}" -lt 40 ] 2>/dev/null
}

# Three reads of 8 MiB, each held up 1.5 s.
head -c $((24 * 1024 * 1024)) /dev/urandom >"$work/slow.bin"

# 1. Mid-pass the window paints as when idle, answers a ping, and the progress dialog is up;
#    Cancel puts everything back.
check "the main dialog appears" start 1500
sleep 0.5
banner "$artifacts/banner-idle.png"
results "$artifacts/results-idle.png"
check "Select opens the Open dialog, which takes the typed path" select_file "$work/slow.bin"
progress=$(program_window '^Quintarrow - Analysing$')
check "a progress dialog shows while the pass runs" test -n "$progress"
# The dialog is moved off the banner (with no window manager it opens over it), so the busy
# window has to paint what it uncovers.
[ -n "$progress" ] && xdotool windowmove "$progress" 700 600 2>/dev/null || true
sleep 0.5
banner "$artifacts/banner-busy.png"
import -window root "$artifacts/busy-screen.png" 2>/dev/null || true
check "mid-pass the banner is painted as when idle" same_picture "$artifacts/banner-idle.png" "$artifacts/banner-busy.png"
check "mid-pass the window answers the window manager's ping" /usr/bin/python3 "$here/wmclient.py" ping "$win"
[ -n "$progress" ] && send_keys "$progress" Escape
sleep 0.5
check "Cancel takes the progress dialog down" test -z "$(shown_windows "$pid" '^Quintarrow - Analysing$')"
results "$artifacts/results-cancelled.png"
check "after Cancel the results are as they were" same_picture "$artifacts/results-idle.png" "$artifacts/results-cancelled.png"
check "after Cancel the path field is as it was" test "$(xdotool getwindowname "$win")" = "Free Quintarrow"

# 2. A close request mid-pass ends the program with code 0.
check "Select again takes the typed path" select_file "$work/slow.bin"
progress=$(program_window '^Quintarrow - Analysing$')
# On a heavily loaded machine about one request in a hundred, sent just as the progress dialog came
# up, was seen to give the program no close event at all; a person clicks the close box again. Asked again
# while the pass still runs (its progress dialog is up), 3 times at most, 2 s apart.
for _ in 1 2 3; do
    /usr/bin/python3 "$here/wmclient.py" close "$win"
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
    [ -n "$(shown_windows "$pid" '^Quintarrow - Analysing$')" ] || break
done
finish
check "a close request mid-pass ends the program with code 0 (it gave $code)" test "$code" = 0

# 3. After an analysis, a file that another program holds locked: the nine fields are emptied and
#    a message box says which file and why.
printf 'abc' >"$work/first.txt"
printf 'locked' >"$work/locked.bin"
python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "r+b")
fcntl.lockf(f, fcntl.LOCK_EX)
time.sleep(60)' "$work/locked.bin" &
locker=$!
start 0
check "Select takes the first file" select_file "$work/first.txt"
check "the first file's results are shown" \
    fields_become different_picture "$artifacts/results-idle.png" "$artifacts/results-analysed.png"
check "Select takes the locked file" select_file "$work/locked.bin"
# The box: a window of the program's other than the main one, waited for up to 20 s.
box=""
for _ in $(seq 200); do
    for candidate in $(shown_windows "$pid"); do
        [ "$candidate" != "$win" ] && box=$candidate
    done
    [ -n "$box" ] && break
    sleep 0.1
done
check "a message box says the locked file could not be analysed" test -n "$box" -a "$box" != "$win"
import -window root "$artifacts/locked-message.png" 2>/dev/null || true
# A close request as soon as the box shows may come before it takes one: asked again, 3 times.
close_box() {
    sleep 0.5
    for _ in 1 2 3; do
        /usr/bin/python3 "$here/wmclient.py" close "$1"
        window_gone "$1" 30 && return 0
    done
    return 1
}
[ -n "$box" ] && check "closing the box takes it down" close_box "$box"
check "the nine fields are empty, as before any analysis" \
    fields_become same_picture "$artifacts/results-idle.png" "$artifacts/results-failed.png"
check "the nine fields no longer show the first file's results" different_picture "$artifacts/results-analysed.png" "$artifacts/results-failed.png"
kill "$locker" 2>/dev/null || true
# Alt+F4 as a person presses it again when the first went to a window still busy with the box.
for _ in 1 2 3; do
    send_keys "$win" alt+F4
    window_gone "$win" 50 && break
done
finish
check "the program still ends with code 0" test "$code" = 0

echo "e2e busy: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
