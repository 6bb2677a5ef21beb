#!/usr/bin/env bash
# Runs the program under Xvfb as a person would: starts it, keeps a screenshot, uses its buttons
# and keys, and checks how it ends. Usage: run.sh PROGRAM ARTIFACT_DIR
set -euo pipefail
program="$1"
artifacts="$2"
mkdir -p "$artifacts"

source "$(dirname "$0")/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM

# Starts the program; sets pid and win (the main dialog's X window).
start() { launch "$artifacts/program.log" "$program"; }

windows_of() { shown_windows "$1" | wc -l; }

# round_trip WINDOW: the window answers two pings, one after the other. The first is answered while
# the program reads the server's events, the keys sent before it among them; the second only once
# its loop has come round again, by when those keys have been handed to the dialog and handled. A
# check that nothing happened then looks after the keys, not at a moment chosen.
round_trip() {
    /usr/bin/python3 "$E2E_HERE/wmclient.py" ping "$1" && /usr/bin/python3 "$E2E_HERE/wmclient.py" ping "$1"
}

# From here a failed check is counted, never the end of the run.
set +e

# 1. It starts with one window, which we keep a picture of, and Exit ends it with code 0.
check "the main dialog appears" start
import -window root "$artifacts/main-dialog.png" 2>/dev/null || xwd -root -silent >"$artifacts/main-dialog.xwd" || true
check "exactly one window is shown" test "$(windows_of "$pid")" -eq 1
eval "$(xdotool getwindowgeometry --shell "$win")"
check "the dialog is wider than tall" test "$WIDTH" -gt "$HEIGHT"
click_main IDCANCEL   # Exit
finish
check "Exit ends the program with code 0" test "$code" = 0

# 2. Alt+F4 ends it too; Tab, Enter and Esc before it change nothing.
check "the program starts again" start
send_keys "$win" Tab Return Escape
# Nothing is to happen: the keys have been handled once the window answers the pings after them.
round_trip "$win"
check "Tab, Enter and Esc leave the program running" kill -0 "$pid"
send_keys "$win" alt+question alt+slash
round_trip "$win"
check "Alt+? and Alt+/ open nothing" test "$(windows_of "$pid")" -eq 1
send_keys "$win" alt+F4
finish
check "Alt+F4 ends the program with code 0" test "$code" = 0

# 3. About opens a second window while the first takes no input; Esc closes it.
check "the program starts for About" start
click_main IDC_ABOUT
about=$(program_window '^About Quintarrow$')
check "About opens its box" test -n "$about" -a "$(windows_of "$pid")" -eq 2
check "the About box takes input" ready "$about"
import -window root "$artifacts/about-box.png" 2>/dev/null || true
send_keys "$about" Escape
check "Esc closes the About box" window_gone "$about"
check "it leaves the main window alone" test "$(windows_of "$pid")" -eq 1
# The main dialog takes input again once the box has gone.
ready "$win"
click_main IDCANCEL
finish
check "Exit after About ends with code 0" test "$code" = 0

# 4. Two copies run side by side (both windows stand at the same place, so keys, which go to a
#    named window, end them rather than clicks, which go to the one on top).
check "a first copy starts" start
first=$pid
first_win=$win
check "a second copy starts" start
second=$pid
check "a second copy shows its own window" test "$win" != "$first_win"
send_keys "$first_win" alt+F4
pid=$first
finish
check "the first copy ends with code 0" test "$code" = 0
check "the second copy still runs" kill -0 "$second"
pid=$second
send_keys "$win" alt+F4
finish
check "the second copy ends with code 0" test "$code" = 0

# 5. With a window manager, its close box (the close request it sends) ends the program with 0.
if command -v openbox >/dev/null && command -v wmctrl >/dev/null; then
    openbox >"$artifacts/openbox.log" 2>&1 &
    wm=$!
    # The window manager is up once it names itself on the root window.
    wm_up() { wmctrl -m >/dev/null 2>&1; }
    check "the window manager is up" wait_until 100 wm_up
    check "the program starts under a window manager" start
    import -window root "$artifacts/main-dialog-managed.png" 2>/dev/null || true
    wmctrl -i -c "$win"
    finish
    check "the window manager's close box ends the program with code 0" test "$code" = 0
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
else
    echo "skipped: no openbox and wmctrl for the window manager's close box"
fi

echo "e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
