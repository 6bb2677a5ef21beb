#!/usr/bin/env bash
# A middle click in the path field while the primary selection's owner never answers: the program
# gives up on the owner within its bound and the window answers the window manager's ping at once,
# not after the toolkit's five seconds. Needs Xvfb, xdotool and python3-xlib; skipped (77) without.
# Usage: middle_click.sh PROGRAM ARTIFACT_DIR
set -uo pipefail
program="$(realpath "$1")"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "middle_click.sh: no Xvfb or xdotool"; exit 77; }
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "middle_click.sh: no python3-xlib"; exit 77; }
source "$here/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
private_runtime_dir "$work"
pid=""
owner=""
trap '[ -n "$owner" ] && kill "$owner" 2>/dev/null; [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# The owner of the primary selection, which drops every request for its text.
/usr/bin/python3 "$here/../view/selection_owner.py" PRIMARY never "$work/owner" &
owner=$!
check "a program owns the primary selection and never answers" wait_until 100 test -e "$work/owner"

launch "$artifacts/middle-click-program.log" env -C "$work" "$program"
check "the main dialog appears" test -n "$win"

if [ -n "$win" ]; then
    # The middle of the path field; then at once a ping, answered only once the click has been
    # dealt with.
    xdotool mousemove --window "$win" $(control_point "$win" IDD_MAIN IDC_PATH) 2>/dev/null
    started=$(date +%s%N)
    xdotool click 2 2>/dev/null
    /usr/bin/python3 "$here/wmclient.py" ping "$win"
    answered=$?
    ms=$((($(date +%s%N) - started) / 1000000))
    echo "the ping after the middle click was answered after $ms ms"
    check "after a middle click the main window answers a ping" test "$answered" = 0
    # A bound well short of the toolkit's own five seconds, whatever the machine's load: the
    # window must not wait out the owner (the reader's own bound is 200 ms).
    check "and does so without waiting out the silent owner" test "$ms" -lt 2000
    /usr/bin/python3 "$here/wmclient.py" close "$win"
    finish
    check "the program ends with code 0 at a close request (it gave $code)" test "$code" = 0
    pid=""
fi

echo "e2e middle click: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
