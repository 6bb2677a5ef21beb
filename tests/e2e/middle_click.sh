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
if [ -z "${MIDDLE_CLICK_IN_X:-}" ]; then
    MIDDLE_CLICK_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

unset QUINTARROW_VIEW QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
pid=""
owner=""
trap '[ -n "$owner" ] && kill "$owner" 2>/dev/null; [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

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

# The owner of the primary selection, which drops every request for its text.
/usr/bin/python3 "$here/../view/selection_owner.py" PRIMARY never "$work/owner" &
owner=$!
for _ in $(seq 100); do
    [ -e "$work/owner" ] && break
    sleep 0.1
done
check "a program owns the primary selection and never answers" test -e "$work/owner"

(cd "$work" && exec "$program") >>"$artifacts/middle-click-program.log" 2>&1 &
pid=$!
main=""
for _ in $(seq 200); do
    main=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Free Quintarrow$' 2>/dev/null | head -n 1)
    [ -n "$main" ] && break
    sleep 0.1
done
check "the main dialog appears" test -n "$main"

if [ -n "$main" ]; then
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # The middle of the path field, at (120, 98) of the main dialog's 309 x 256 units; then at once
    # a ping, answered only once the click has been dealt with.
    xdotool mousemove --window "$main" $((WIDTH * 120 / 309)) $((HEIGHT * 98 / 256)) 2>/dev/null
    started=$(date +%s%N)
    xdotool click 2 2>/dev/null
    /usr/bin/python3 "$here/wmclient.py" ping "$main"
    answered=$?
    ms=$((($(date +%s%N) - started) / 1000000))
    echo "the ping after the middle click was answered after $ms ms"
    check "after a middle click the main window answers a ping" test "$answered" = 0
    # Well short of the toolkit's own five seconds, whatever the machine's load.
    check "and does so without waiting out the silent owner" test "$ms" -lt 2000
    /usr/bin/python3 "$here/wmclient.py" close "$main"
    code=""
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; code=$?; pid=""; break; }
        sleep 0.1
    done
    check "the program ends with code 0 at a close request" test "$code" = 0
fi

echo "middle_click.sh: $failures failed"
[ "$failures" -eq 0 ]
