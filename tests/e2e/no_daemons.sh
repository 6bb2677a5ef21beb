#!/usr/bin/env bash
# Starts the program where there is no session bus, on a file with a signed SHA256SUMS beside it
# (so that the signature is checked against the person's keyring), ends it, then looks for any
# process that it started and that still runs: none may (a bus daemon that the toolkit started
# for itself would, or a GnuPG agent or dirmngr that a check started). Usage: no_daemons.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The keys are made before the mark: the agents their making starts are ended by the script.
sh "$here/../support/openpgp_keys.sh" make "$work/keys" >"$work/keys.log" 2>&1 ||
    { cat "$work/keys.log"; echo "FAILED: the test's keys could not be made"; exit 1; }
# shellcheck disable=SC1091
. "$work/keys/keys.env"
printf 'abc' >"$work/data.bin"
(cd "$work" && sha256sum data.bin >SHA256SUMS)
sh "$here/../support/openpgp_keys.sh" sign "$work/keys" signer gpg "$work/SHA256SUMS" "$work/SHA256SUMS.gpg" \
    >>"$work/keys.log" 2>&1
export GNUPGHOME="$PERSON_HOME"
# Every process started from here inherits the mark, a daemon that detaches itself included.
mark="quintarrow-run-$$-$RANDOM"
export QUINTARROW_RUN_MARK="$mark"

launch /dev/null "$program" "$work/data.bin"
if [ -z "$win" ]; then
    echo "FAILED: the main window did not come up"
    kill "$pid" 2>/dev/null || true
    exit 1
fi
# The verdict line shows once the list and its signature have been read.
if ! results_shown "$win" || ! wait_until 100 shows_text "$win" IDC_VERDICT; then
    echo "FAILED: no verdict on the signed list"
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
