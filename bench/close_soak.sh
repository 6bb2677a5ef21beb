#!/usr/bin/env bash
# Close requests mid-pass, in a loop, with a CPU load beside them: each run starts the program on a
# file whose reads are held up (the e2e tests' slow_read library), waits for its progress dialog,
# sends the window manager's close request to the main window once, and counts the run lost when
# the program has not ended 10 s later. Everything runs pinned to the same cores as the load.
#
#   bench/close_soak.sh BUILD [RUNS] [CORES] [LOAD]
#
# BUILD is a build folder with the tests built (its quintarrow, tests/e2e/libe2e_slow_read.so and
# e2e_layout); RUNS is 200 by default, CORES "0,1", LOAD (busy loops) 3. Needs xvfb-run, xdotool,
# x11-utils and python3-xlib (the test packages of scripts/lib.sh). Prints one line a lost run and
# "N of RUNS close requests lost" at the end; exits 1 when any was lost.
set -uo pipefail
build="$(realpath "${1:?usage: close_soak.sh BUILD [RUNS] [CORES] [LOAD]}")"
runs="${2:-200}"
cores="${3:-0,1}"
load="${4:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
e2e="$here/../tests/e2e"
source "$e2e/common.sh"
if [ -z "${E2E_INSIDE_X:-}" ]; then
    exec taskset -c "$cores" bash -c 'source "$1/common.sh"; shift; run_in_x_server "$@"' _ "$e2e" "$0" "$@"
fi
export E2E_LAYOUT="$build/tests/e2e/e2e_layout"
unset QUINTARROW_VIEW QT_QPA_PLATFORM

work=$(mktemp -d)
loaders=()
trap 'kill "${loaders[@]}" 2>/dev/null; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq "$load"); do
    sh -c 'while :; do :; done' &
    loaders+=($!)
done
# Three reads of 8 MiB, each held up 2 s: the pass runs some 6 s, the dialog shows after 0.5 s.
head -c $((24 << 20)) /dev/urandom >"$work/slow.bin"

lost=0
for run in $(seq "$runs"); do
    (cd "$work" && LD_PRELOAD="$build/tests/e2e/libe2e_slow_read.so" SLOW_READ_FILE="$work/slow.bin" \
        SLOW_READ_MS=2000 exec "$build/quintarrow" "$work/slow.bin") >>"$work/program.log" 2>&1 &
    pid=$!
    win=$(main_window "$pid") || win=""
    progress=$(program_window '^Quintarrow - Analysing$' 150)
    if [ -z "$win" ] || [ -z "$progress" ]; then
        echo "run $run: no main window or progress dialog (main '$win', progress '$progress')"
        lost=$((lost + 1))
    else
        /usr/bin/python3 "$e2e/wmclient.py" close "$win"
        if ! wait_until 100 ended "$pid"; then
            echo "run $run: still running 10 s after the close request; windows: $(shown_windows "$pid" | tr '\n' ' ')"
            lost=$((lost + 1))
        fi
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
done
echo "$lost of $runs close requests lost (cores $cores, $load busy loops beside)"
[ "$lost" -eq 0 ]
