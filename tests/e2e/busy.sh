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
    launch "$artifacts/busy-program.log" env -C "$work" LD_PRELOAD="$slow_read" SLOW_READ_FILE="$work/slow.bin" \
        SLOW_READ_MS="${1:-0}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$program"
}


# Select, then the file's name typed into the open dialog, which opens in the program's folder,
# and Enter, each once the dialog takes input. A name rather than a whole path: the dialog lists
# each folder of a typed path for its name completer, which in a large folder (/tmp on a busy
# machine) can take longer than the typing.
select_file() {
    local picker others
    click_main IDC_SELECT
    picker=$(program_window '^Open$' 150)
    [ -n "$picker" ] || return 1
    # Keys as a keyboard gives them, to the window with the focus: the dialog, once it has it.
    wait_until 150 has_focus "$picker" && ready "$picker" || return 1
    xdotool key --clearmodifiers ctrl+a BackSpace 2>/dev/null || true
    xdotool type --delay 5 "$(basename "$1")" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    # Taken: the dialog is gone, or a window it led to (the progress dialog, a box) is up.
    taken() {
        others=$(shown_windows "$pid" | grep -vx "$win" || true)
        ! grep -qx "$picker" <<<"$others" || [ "$(grep -cvx -e "$picker" -e '' <<<"$others" || true)" -gt 0 ]
    }
    wait_until 150 taken
}

# crop_of WINDOW TOP_CONTROL BOTTOM_CONTROL [LEFT_CONTROL]: the geometry, for import -crop, of the
# band of the main dialog from the top of one control to the bottom of another, as wide as the
# window (or as LEFT_CONTROL's span).
crop_of() {
    local tx ty tw th bx by bw bh lx=0 lw WIDTH HEIGHT X Y SCREEN WINDOW
    read -r tx ty tw th <<<"$(control_box "$1" IDD_MAIN "$2")"
    read -r bx by bw bh <<<"$(control_box "$1" IDD_MAIN "$3")"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    lw=$WIDTH
    [ -n "${4:-}" ] && read -r lx _ lw _ <<<"$(control_box "$1" IDD_MAIN "$4")"
    echo "${lw}x$((by + bh - ty))+$lx+$ty"
}

# The result fields (from File Size down to SHA-512, below the path field and Select, whose focus
# and hover look may change), as a picture.
results() {
    import -window "$win" -crop "$(crop_of "$win" IDC_SIZE IDC_SHA512)" +repage "$1" 2>/dev/null
}

# The banner, above the verdict line and as wide, as a picture.
banner() {
    local x y w h
    read -r x y w h <<<"$(control_box "$win" IDD_MAIN IDC_VERDICT)"
    import -window "$win" -crop "${w}x$((y - 1))+$x+0" +repage "$1" 2>/dev/null
}

# settled SHOT OUT: SHOT (results or banner) taken until two pictures in a row agree, so that
# what is kept is what the window painted, not a moment of its painting (10 s at most).
settled() {
    "$1" "$2.prev"
    again() { "$1" "$2"; same_picture "$2.prev" "$2" && return 0; cp "$2" "$2.prev"; return 1; }
    wait_until 100 again "$1" "$2"
}

different_picture() { ! same_picture "$@"; }

# becomes TEST PICTURE OUT [SHOT]: the result fields (or SHOT), taken into OUT until TEST
# (same_picture or different_picture) holds between PICTURE and them, 10 s at most: a busy
# machine may take a while to write the fields or to paint what a closed box uncovers.
becomes() {
    shot_holds() { "${4:-results}" "$3"; "$1" "$2" "$3"; }
    wait_until 100 shot_holds "$@"
}
fields_become() { becomes "$@"; }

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
settled banner "$artifacts/banner-idle.png"
settled results "$artifacts/results-idle.png"
check "Select opens the Open dialog, which takes the typed path" select_file "$work/slow.bin"
progress=$(program_window '^Quintarrow - Analysing$')
check "a progress dialog shows while the pass runs" test -n "$progress"
# The dialog is moved off the banner (with no window manager it opens over it), so the busy
# window has to paint what it uncovers.
[ -n "$progress" ] && xdotool windowmove "$progress" 700 600 2>/dev/null || true
check "mid-pass the banner is painted as when idle" \
    becomes same_picture "$artifacts/banner-idle.png" "$artifacts/banner-busy.png" banner
import -window root "$artifacts/busy-screen.png" 2>/dev/null || true
check "mid-pass the window answers the window manager's ping" /usr/bin/python3 "$here/wmclient.py" ping "$win"
[ -n "$progress" ] && ready "$progress" && send_keys "$progress" Escape
check "Cancel takes the progress dialog down" window_gone "$progress"
check "after Cancel the results are as they were" \
    fields_become same_picture "$artifacts/results-idle.png" "$artifacts/results-cancelled.png"
check "after Cancel the path field is as it was" test "$(xdotool getwindowname "$win")" = "Free Quintarrow"

# 2. A close request mid-pass ends the program with code 0.
check "Select again takes the typed path" select_file "$work/slow.bin"
progress=$(program_window '^Quintarrow - Analysing$')
check "a progress dialog shows again" test -n "$progress"
/usr/bin/python3 "$here/wmclient.py" close "$win"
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
a_box() { box=$(shown_windows "$pid" | grep -vx "$win" | head -n 1); [ -n "$box" ]; }
wait_until 200 a_box
check "a message box says the locked file could not be analysed" test -n "$box" -a "$box" != "$win"
import -window root "$artifacts/locked-message.png" 2>/dev/null || true
# A close request once the box takes input.
close_box() {
    ready "$1" && /usr/bin/python3 "$here/wmclient.py" close "$1" && window_gone "$1"
}
[ -n "$box" ] && check "closing the box takes it down" close_box "$box"
check "the nine fields are empty, as before any analysis" \
    fields_become same_picture "$artifacts/results-idle.png" "$artifacts/results-failed.png"
check "the nine fields no longer show the first file's results" different_picture "$artifacts/results-analysed.png" "$artifacts/results-failed.png"
kill "$locker" 2>/dev/null || true
# Alt+F4 once the main window takes input again.
ready "$win" && send_keys "$win" alt+F4
finish
check "the program still ends with code 0" test "$code" = 0

echo "e2e busy: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
