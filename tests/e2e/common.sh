# Shared by the end-to-end scripts, which source it: a display of their own, checks counted by
# name, the program's windows and its end waited for, and its controls found where the dialog
# templates put them. Every wait is for a condition, bounded by what a loaded machine may take.
E2E_HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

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

# wait_until TENTHS CONDITION...: runs the condition every tenth of a second until it holds, TENTHS
# times at most (so at least TENTHS tenths of a second); its status then. The bound is how long a loaded machine may take, not a
# pace: a condition that holds ends the wait at once.
wait_until() {
    local tenths="$1"
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# ready WINDOW: the window takes input. It is viewable, and it has answered a window manager's
# ping (_NET_WM_PING), which both the Qt view and Wine answer from the event loop of the window's
# thread: by then every event the server sent it before the ping (its map, its size, its first
# exposure) has been handled, so a click or a key that follows is taken as a person's would be.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
ready() {
    wait_until 150 viewable "$1" && /usr/bin/python3 "$E2E_HERE/wmclient.py" ping "$1"
}

# main_window PID: prints the X window of the program's main dialog once it is there and takes
# input (15 s at most).
main_window() {
    local win=""
    find_main() { win=$(xdotool search --all --pid "$1" --name '^Free Quintarrow$' 2>/dev/null | head -n 1); [ -n "$win" ]; }
    wait_until 150 find_main "$1" && ready "$win" && echo "$win"
}

# launch LOG COMMAND...: starts the program's command in the background, its output added to LOG;
# sets pid, and win once the main dialog is there and takes input. Its status says whether it is.
# (`env -C DIR` starts it in another folder, `env NAME=VALUE` with more in its environment.)
launch() {
    local log="$1"
    shift
    "$@" >>"$log" 2>&1 &
    pid=$!
    win=$(main_window "$pid") || win=""
    [ -n "$win" ]
}

# finish: waits for the program ($pid) to end, 10 s at most; sets code, "timeout" when it had to be
# killed.
finish() {
    code=timeout
    if wait_until 100 ended "$pid"; then
        wait "$pid" && code=0 || code=$?
        return 0
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
ended() { ! kill -0 "$1" 2>/dev/null; }

# program_window PATTERN [TENTHS]: the program's ($pid) visible window of this name, waited for up
# to TENTHS tenths of a second (10 s); empty when there is none.
program_window() {
    local found=""
    find_shown() { found=$(shown_windows "$pid" "$1" | head -n 1); [ -n "$found" ]; }
    wait_until "${2:-100}" find_shown "$1"
    echo "$found"
}

# any_window PATTERN [TENTHS]: the first visible window of any process whose title matches (a
# Windows program under Wine is a process of Wine's), within TENTHS tenths (10 s).
any_window() {
    local found=""
    find_any() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1); [ -n "$found" ]; }
    wait_until "${2:-100}" find_any "$1" || return 1
    echo "$found"
}

# window_gone WINDOW [TENTHS]: the window is no longer shown, within TENTHS tenths (10 s).
window_gone() { wait_until "${2:-100}" not_viewable "$1"; }
not_viewable() { ! viewable "$1"; }

# no_window PATTERN [TENTHS]: no window of that title is shown, within TENTHS tenths (15 s).
no_window() { wait_until "${2:-150}" no_window_now "$1"; }
no_window_now() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# ---- where the controls are: the dialog templates as the program's loader reads them ----
#
# The e2e_layout tool (E2E_LAYOUT, set by ctest) prints a dialog's size in dialog units and each
# control's rectangle; the names are those of resources/resource.h. A point in dialog units is
# scaled to the window by the window's size, which is the dialog's client area on both platforms.

# idc NAME: the number resource.h gives the name (IDOK and IDCANCEL are Windows' own, 1 and 2).
idc() {
    case "$1" in
        IDOK) echo 1; return 0 ;;
        IDCANCEL) echo 2; return 0 ;;
    esac
    awk -v n="$1" '$1 == "#define" && $2 == n { print $3; found = 1 } END { exit !found }' "$E2E_HERE/../../resources/resource.h"
}

# layout DIALOG: the tool's lines for the dialog (a name of resource.h). The program's dialogs
# are read once, as this file is sourced, so that the helpers below, which run in command
# substitutions, find them without running the tool again.
declare -A E2E_LAYOUTS=()
layout() {
    if [ -z "${E2E_LAYOUTS[$1]:-}" ]; then
        E2E_LAYOUTS[$1]=$("${E2E_LAYOUT:?set E2E_LAYOUT to the e2e_layout tool}" "$(idc "$1")") || return 1
    fi
    printf '%s\n' "${E2E_LAYOUTS[$1]}"
}
if [ -n "${E2E_LAYOUT:-}" ]; then
    for e2e_dialog in IDD_MAIN IDD_PROGRESS IDD_DETAILS IDD_ABOUT; do layout "$e2e_dialog" >/dev/null; done
fi

# control_box WINDOW DIALOG CONTROL: the control's rectangle in the window's pixels, as
# "X Y WIDTH HEIGHT"; CONTROL is a name of resource.h. Sets nothing else.
control_box() {
    local lines id dw dh WIDTH HEIGHT X Y SCREEN WINDOW
    layout "$2" >/dev/null || return 1
    lines="${E2E_LAYOUTS[$2]}"
    id=$(idc "$3") || { echo "common.sh: no control $3" >&2; return 1; }
    read -r _ dw dh <<<"$(head -n 1 <<<"$lines")"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    awk -v id="$id" -v dw="$dw" -v dh="$dh" -v W="$WIDTH" -v H="$HEIGHT" \
        'NR > 1 && $1 == id { printf "%d %d %d %d\n", W * $2 / dw, H * $3 / dh, W * $4 / dw, H * $5 / dh; found = 1; exit }
         END { exit !found }' <<<"$lines"
}

# control_point WINDOW DIALOG CONTROL: the middle of the control, as "X Y" in window pixels.
control_point() {
    local x y w h
    read -r x y w h <<<"$(control_box "$@")" || return 1
    [ -n "$h" ] || return 1
    echo "$((x + w / 2)) $((y + h / 2))"
}

# click_control WINDOW DIALOG CONTROL [CLICK OPTIONS]: a click in the middle of the control.
click_control() {
    local window="$1" point
    point=$(control_point "$1" "$2" "$3") || return 1
    shift 3
    xdotool mousemove --window "$window" $point click "$@" 1
}

# click_main CONTROL: a click on a control of the main dialog ($win).
click_main() { click_control "$win" IDD_MAIN "$1"; }

# field_text WINDOW CONTROL: the text of a field of the main dialog WINDOW, as a person copies it:
# a click in it, Ctrl+A and Ctrl+C once the window has the focus, then the clipboard once it
# holds something other than what was put there before.
field_text() {
    local sentinel="quintarrow-e2e-nothing-copied-$RANDOM"
    printf '%s' "$sentinel" | xclip -selection clipboard
    click_control "$1" IDD_MAIN "$2"
    wait_until 100 has_focus "$1"
    send_keys "$1" ctrl+a ctrl+c
    clipboard_is_not() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != "$1" ]; }
    wait_until 100 clipboard_is_not "$sentinel" && xclip -o -selection clipboard 2>/dev/null
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# results_shown WINDOW [TENTHS]: the pass has ended and its results show, within TENTHS tenths
# (60 s). The program shows the results once the window takes input again, so a click after this
# is never one the busy window drops. A program started afresh has its fields empty. A driver may
# ask the program itself (drv_results_now, under Wine); here it is what the screen shows: no
# progress dialog, the pointer over the window not the wait cursor, and text in the SHA-512
# field, twice in a row, so that pixels another window left there before the window repainted
# them are not taken for the results.
results_shown() { E2E_DONE_POLLS=0; wait_until "${2:-600}" results_show_now "$1"; }
results_show_now() {
    if declare -F drv_results_now >/dev/null; then
        drv_results_now "$1"
        return
    fi
    if looks_done "$1"; then E2E_DONE_POLLS=$((E2E_DONE_POLLS + 1)); else E2E_DONE_POLLS=0; fi
    [ "$E2E_DONE_POLLS" -ge 2 ]
}
looks_done() {
    no_window_now '^Quintarrow - Analysing$' && ! wait_cursor_over "$1" && shows_text "$1" IDC_SHA512
}

# note_idle_cursor WINDOW: takes the cursor the pointer shows over the main dialog's verdict line
# while the program waits for input (E2E_IDLE_CURSOR), to tell the wait cursor from it later.
note_idle_cursor() {
    xdotool mousemove --window "$1" $(control_point "$1" IDD_MAIN IDC_VERDICT) 2>/dev/null
    E2E_IDLE_CURSOR=$(/usr/bin/python3 "$E2E_HERE/cursor.py" 2>/dev/null)
}

# wait_cursor_over WINDOW: the pointer, moved over the window's verdict line, shows another cursor
# than note_idle_cursor took: the program's wait cursor. False when none was taken.
wait_cursor_over() {
    [ -n "${E2E_IDLE_CURSOR:-}" ] || return 1
    xdotool mousemove --window "$1" $(control_point "$1" IDD_MAIN IDC_VERDICT) 2>/dev/null
    [ "$(/usr/bin/python3 "$E2E_HERE/cursor.py" 2>/dev/null)" != "$E2E_IDLE_CURSOR" ]
}

# shows_text WINDOW CONTROL: the control of the main dialog WINDOW shows text: there are dark
# pixels inside its frame. What a person sees, without touching the window.
shows_text() {
    local x y w h
    read -r x y w h <<<"$(control_box "$1" IDD_MAIN "$2")"
    import -window "$1" -crop "$((w - 4))x$((h - 4))+$((x + 2))+$((y + 2))" +repage -colorspace gray -depth 8 txt:- \
        2>/dev/null | awk -F'[(),]' 'NR > 1 && $2 < 100 { dark++ } END { exit !(dark >= 10) }'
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

# need_fuse: ends the script as skipped (77) where FUSE cannot be had: no /dev/fuse, or neither
# root nor fusermount3 to mount with.
need_fuse() {
    if [ ! -c /dev/fuse ] || { [ "$(id -u)" != 0 ] && ! command -v fusermount3 >/dev/null; }; then
        echo "$(basename "$0"): no FUSE here"
        exit 77
    fi
}

# private_runtime_dir DIR: a runtime folder of the run's own, as a session gives each program.
private_runtime_dir() {
    export XDG_RUNTIME_DIR="$1/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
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
    wait_until 50 mountpoint -q "$mnt"
}

# unmount_faultfs: lets every call the file system holds return (SIGUSR1), then unmounts it.
unmount_faultfs() {
    [ -n "$fs" ] || return 0
    kill -USR1 "$fs" 2>/dev/null || true
    fusermount3 -u "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null || true
    wait "$fs" 2>/dev/null || true
    fs=""
}

# ---- An accessibility bus of the test's own, as the screen reader tests run on

# tally FILE STATUS: shows what a checking helper (atspi.py) wrote to FILE and counts its checks
# ("ok: " and "FAILED: " lines) with the script's own; a helper that ended with STATUS other than 0
# without saying which check failed (it broke off) is a failure too.
tally() {
    cat "$1"
    passed=$((passed + $(grep -c '^ok: ' "$1")))
    failed=$((failed + $(grep -c '^FAILED: ' "$1")))
    if [ "$2" -ne 0 ] && ! grep -q '^FAILED: ' "$1"; then
        echo "FAILED: the checks in $1 ended with status $2"
        failed=$((failed + 1))
    fi
}

# copy_and_come_back WINDOW TEXT: TEXT copied to the clipboard (by xclip, which owns it until the X
# server ends), then the window made active again the way a person comes back to it: File Details
# opened from it (Ctrl+D) and closed (Escape), so that the focus is where it was.
copy_and_come_back() {
    printf %s "$2" | env -u QUINTARROW_RUN_MARK xclip -selection clipboard
    send_keys "$1" ctrl+d
    local d
    d=$(any_window "^Quintarrow - File Details\$" 200) && ready "$d" && send_keys "$d" Escape
}

# find_a11y_tools: sets python (the system's Python, which Debian's python3-pyatspi is for, wherever
# another one stands first in PATH) and launcher (the AT-SPI bus launcher); false when one of them,
# dbus-daemon or dbus-send is missing.
find_a11y_tools() {
    local p l
    python="" launcher=""
    for p in python3 /usr/bin/python3; do
        if "$p" -c 'import pyatspi' 2>/dev/null; then python="$p"; break; fi
    done
    for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$l" ] && { launcher="$l"; break; }
    done
    [ -n "$python" ] && [ -n "$launcher" ] && command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null
}

# need_a11y_tools: ends the script as skipped (77) where find_a11y_tools finds what a bus of the
# test's own needs missing.
need_a11y_tools() {
    find_a11y_tools && return 0
    echo "skipped: needs python3-pyatspi, at-spi2-core, dbus-daemon and dbus-send"
    exit 77
}

# a11y_workspace: sets work, a new temporary folder, and the environment that the buses of the
# test's own run in: none of a session's, a runtime folder in work, and no settings daemon (the bus
# launcher reads its settings from memory). The program's platform is chosen afresh too.
a11y_workspace() {
    unset QUINTARROW_VIEW QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    work=$(mktemp -d)
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run" GSETTINGS_BACKEND=memory
}

# start_a11y_buses FOLDER LOG: a session bus with its socket in FOLDER, and the accessibility bus
# launched on it; sets bus_pid and launcher_pid, exports DBUS_SESSION_BUS_ADDRESS, and checks that
# the accessibility bus answers.
bus_pid="" launcher_pid=""
start_a11y_buses() {
    dbus-daemon --session --nofork --address="unix:path=$1/session-bus" >"$2" 2>&1 &
    bus_pid=$!
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/session-bus"
    wait_until 50 test -S "$1/session-bus"
    "$launcher" --launch-immediately --a11y=1 >>"$2" 2>&1 &
    launcher_pid=$!
    check "the accessibility bus is up" wait_until 50 a11y_bus_up
}
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}

# end_a11y_buses: ends the launcher, then the session bus.
end_a11y_buses() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null && wait "$launcher_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
    launcher_pid="" bus_pid=""
}

# nothing_outlives WHAT: checks that no process carrying this script's mark is left (WHAT says what
# started them), and ends any that is.
nothing_outlives() {
    local left="" entry
    nothing_marked() { left="$(marked)"; [ -z "$left" ]; }
    check "nothing $1 started outlives them" wait_until 30 nothing_marked
    if [ -n "$left" ]; then
        echo "  still running:$left"
        for entry in $left; do kill "${entry%%:*}" 2>/dev/null || true; done
    fi
}
