#!/usr/bin/env bash
# The program as a desktop starts it, under Xvfb: a FILE on the command line (absolute and
# relative), the options that print and end, refused arguments, the main dialog's keys, and a
# file dropped on the window by an XDND client. Keeps the README's screenshot.
# Usage: desktop.sh PROGRAM ARTIFACT_DIR
set -euo pipefail
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A runtime folder of our own, so that the toolkit has nothing to say on the error stream.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
printf 'abc' >"$work/abc.bin"

# start [ARGS...]: starts the program in $work; sets pid and win (the main dialog's X window),
# once the window is there to take input.
start() { launch "$artifacts/desktop-program.log" env -C "$work" "$program" "$@"; }

windows_of() { shown_windows "$pid" | wc -l; }

key() { send_keys "$win" "$@"; }  # keys for the main dialog

field() { field_text "$win" "$@"; }  # a field of the main dialog

# The nine results of abc.bin, and the field of each.
declare -A want=(
    [size]="3 bytes." [ext]="bin" [crc]="0x352441C2" [entropy]="1.58"
    [md5]=$(md5sum <"$work/abc.bin" | cut -d' ' -f1) [sha1]=$(sha1sum <"$work/abc.bin" | cut -d' ' -f1)
    [sha256]=$(sha256sum <"$work/abc.bin" | cut -d' ' -f1) [sha384]=$(sha384sum <"$work/abc.bin" | cut -d' ' -f1)
    [sha512]=$(sha512sum <"$work/abc.bin" | cut -d' ' -f1)
)
declare -A at=(
    [path]=IDC_PATH [size]=IDC_SIZE [ext]=IDC_EXT [crc]=IDC_CRC32 [entropy]=IDC_ENTROPY [md5]=IDC_MD5
    [sha1]=IDC_SHA1 [sha256]=IDC_SHA256 [sha384]=IDC_SHA384 [sha512]=IDC_SHA512
)
results_match() {
    local name
    for name in size ext crc entropy md5 sha1 sha256 sha384 sha512; do
        local got
        got=$(field "${at[$name]}")
        [ "$got" = "${want[$name]}" ] || { echo "  $name: '$got', not '${want[$name]}'"; return 1; }
    done
}
path_is() {
    local got
    got=$(field "${at[path]}")
    [ "$got" = "$1" ] || { echo "  path: '$got', not '$1'"; return 1; }
}

# From here a failed check is counted, never the end of the run.
set +e

# 1. A FILE named on the command line, absolute and then relative, shows its nine results.
check "quintarrow FILE starts" start "$work/abc.bin"
# The README's picture of the main window.
import -window "$win" "$artifacts/main-window.png" 2>/dev/null || true
check "the path field shows FILE" path_is "$work/abc.bin"
check "the nine results are FILE's" results_match
key ctrl+q
finish
check "Ctrl+Q ends the program with code 0" test "$code" = 0

check "quintarrow with a relative name starts" start abc.bin
check "the path field shows the full path" path_is "$work/abc.bin"
check "the results are the file's" results_match
key ctrl+q
finish

# 2. The options that print and end, and the arguments that are refused.
out=$("$program" --version) && code=0 || code=$?
check "--version exits 0" test "$code" = 0
check "--version prints the version" test "$out" = "Quintarrow 1.0.0.2"
out=$("$program" --help) && code=0 || code=$?
check "--help exits 0" test "$code" = 0
check "--help prints the usage" grep -q '^Usage: quintarrow \[FILE\]' <<<"$out"
# The signature check is told of where it can be made: with GnuPG found, not without it.
if command -v gpg >/dev/null; then
    check "--help tells of the signature check" grep -q 'OpenPGP signature' <<<"$out"
fi
out=$(env PATH=/nonexistent "$program" --help) && code=0 || code=$?
check "--help with no GnuPG says nothing of signatures" bash -c '[ "$1" = 0 ] && ! grep -q OpenPGP <<<"$2"' sh "$code" "$out"
for args in "--bogus" "a b" "-- a b"; do
    # shellcheck disable=SC2086
    err=$("$program" $args 2>&1 >/dev/null) && code=0 || code=$?
    check "'$args' exits 2" test "$code" = 2
    check "'$args' says why in one line" test "$(printf '%s\n' "$err" | wc -l)" -eq 1
done

# What is refused is named as it was given, bytes that are not UTF-8 and quotes included.
err=$("$program" $'--odd\xff"name' 2>&1 >/dev/null) && code=0 || code=$?
check "an odd option is named whole" grep -q -F $'"--odd\xff"name"' <<<"$err"

# Started with no console (no terminal, output nowhere), --version says it in a message box.
if command -v setsid >/dev/null; then
    setsid "$program" --version </dev/null >/dev/null 2>&1 &
    pid=$!
    box=$(program_window '^Quintarrow$')
    check "--version with no console shows a message box" test -n "$box"
    [ -n "$box" ] && ready "$box" && send_keys "$box" Return
    finish
    check "and exits 0 once it is closed" test "$code" = 0
fi

# 3. Each key of the main dialog reaches its command. A stand-in opener records Check Online.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
check "the program starts with a file named" start "$work/abc.bin"
# opened: the window the key opened, the one shown beside the main dialog.
opened=""
one_opened() { opened=$(shown_windows "$pid" | grep -vx "$win" | head -n 1); [ -n "$opened" ]; }
for keys in "ctrl+o" "ctrl+s" "ctrl+d" "F1"; do
    key "$keys"
    check "$keys opens its window" wait_until 100 one_opened
    check "only that one" test "$(windows_of)" -eq 2
    # Each of them closes with Esc, in the window that has the focus.
    if [ -n "$opened" ] && wait_until 100 has_focus "$opened" && ready "$opened"; then
        send_keys "$opened" Escape
    fi
    check "Esc closes what $keys opened" window_gone "$opened"
    check "and leaves the main dialog" test "$(windows_of)" -eq 1
    # The next key goes to the main dialog once it has the focus again and takes input.
    wait_until 100 has_focus "$win" && ready "$win"
done
key ctrl+l
opened_file() { [ -s "$work/opened" ]; }
wait_until 50 opened_file
check "ctrl+l opens the file's page by its SHA-256" grep -q "${want[sha256]}" "$work/opened"
key ctrl+q
finish
check "ctrl+q ends the program with code 0" test "$code" = 0

# 4. A file dragged from another program and dropped anywhere on the window is analysed.
# The system's Python, which Debian's python3-xlib is for, wherever another one stands first in PATH.
python=""
for p in python3 /usr/bin/python3; do
    if "$p" -c 'import Xlib' 2>/dev/null; then python="$p"; break; fi
done
if [ -n "$python" ]; then
    printf 'abc' >"$work/dropped.bin"
    check "the program starts for the drop" start
    check "an XDND drop is taken" "$python" "$here/xdnd_drop.py" "$win" "$work/dropped.bin" "$work/abc.bin"
    # The drop reaches the dialog as a message posted from the window's event loop, and the
    # window answers a ping from that loop too: once it has answered one sent after the drop, the
    # drop has been taken (a pass of three bytes is over before the next input is read).
    ready "$win"
    check "the first file dropped is in the path field" path_is "$work/dropped.bin"
    want[ext]="bin"
    check "and analysed" results_match
    key ctrl+q
    finish
else
    echo "skipped: no python3-xlib for the XDND drop"
fi

echo "desktop e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
