#!/usr/bin/env bash
# Starts the program where there is no session bus, ends it, then looks for any process that it
# started and that still runs: none may (a bus daemon that the toolkit started for itself would). Usage: no_daemons.sh PROGRAM
set -euo pipefail
program="$1"

source "$(dirname "$0")/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
# Every process started from here inherits the mark, a daemon that detaches itself included.
mark="quintarrow-run-$$-$RANDOM"
export QUINTARROW_RUN_MARK="$mark"

launch /dev/null "$program"
if [ -z "$win" ]; then
    echo "FAILED: the main window did not come up"
    kill "$pid" 2>/dev/null || true
    exit 1
fi
# Alt+F4 ends the program as its close box does.
send_keys "$win" alt+F4
finish
if [ "$code" = timeout ]; then
    echo "FAILED: the program did not end"
    exit 1
fi
# What ends with the program (its own connection to a bus, say) may take a moment to go; a daemon
# it started is still there when that moment is past.
left=""
nothing_marked() { left="$(marked)"; [ -z "$left" ]; }
if ! wait_until 30 nothing_marked; then
    echo "FAILED: still running after the program ended:$left"
    for entry in $left; do kill "${entry%%:*}" 2>/dev/null || true; done
    exit 1
fi
echo "ok: nothing the program started outlives it"
echo "1 passed, 0 failed"
