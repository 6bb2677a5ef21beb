#!/usr/bin/env bash
# The X server going away under the program: idle, with the Open dialog up, with the About box up,
# and in the middle of a pass. Each time the program ends at once with a non-zero status of its
# own (never a signal), writes one line to standard error and leaves no core file.
# SLOW_READ is the library (slow_read.c) preloaded into the program to hold its reads up.
# Usage: display_lost.sh PROGRAM ARTIFACT_DIR SLOW_READ
set -uo pipefail
program="$(realpath "$1")"
artifacts="$2"
slow_read="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"

unset QUINTARROW_VIEW QT_QPA_PLATFORM
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# A core file, should there be one, is written where the program runs.
ulimit -c unlimited 2>/dev/null || true
head -c $((24 * 1024 * 1024)) /dev/urandom >"$work/slow.bin"

# An X server of our own, which the case kills: sets server and DISPLAY.
start_server() {
    local number
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -noreset -nolisten tcp >>"$artifacts/display-lost-xvfb.log" 2>&1 &
    server=$!
    read -r -t 10 number <&"$displayfd" || return 1
    exec {displayfd}>&-
    export DISPLAY=":$number"
}

for situation in idle open about pass; do
    echo "-- $situation"
    log="$artifacts/display-lost-$situation.log"
    start_server || { check "an X server starts" false; continue; }
    : >"$log"
    if [ "$situation" = pass ]; then
        # Each read of the file held up 1.5 s by the preloaded library: the pass runs for seconds.
        launch "$log" env -C "$work" LD_PRELOAD="$slow_read" SLOW_READ_FILE="$work/slow.bin" SLOW_READ_MS=1500 \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$program" slow.bin
    else
        launch "$log" env -C "$work" "$program"
    fi
    check "the main dialog appears ($situation)" test -n "$win"
    case "$situation" in
        open) click_main IDC_SELECT; window="^Open$" ;;
        about) click_main IDC_ABOUT; window="^About Quintarrow$" ;;
        pass) window="^Quintarrow - Analysing$" ;;
        *) window="" ;;
    esac
    # The window is up once it takes input: the program is then at rest in its event loop.
    [ -n "$window" ] && check "the $situation window is up" ready "$(program_window "$window")"
    lines=$(wc -l <"$log")
    kill -KILL "$server"
    wait "$server" 2>/dev/null
    server=""
    finish
    check "the program ends with a status of its own, not a signal ($situation: $code)" \
        test "$code" != timeout -a "$code" != 0 -a "$code" -lt 128
    check "it says so in one line on standard error ($situation)" test "$(wc -l <"$log")" = $((lines + 1))
    tail -n 1 "$log"
    check "it leaves no core file ($situation)" test -z "$(find "$work" -maxdepth 1 -name 'core*' -print -delete)"
    pid=""
done

echo "e2e display lost: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
