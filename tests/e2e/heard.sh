#!/usr/bin/env bash
# The verdict line as a screen reader hears it, wherever the focus is: Orca itself runs on an
# accessibility bus of the test's own, with no speech server (what it would say goes to
# ARTIFACT_DIR/heard-orca.log, as "SPEECH OUTPUT: '...'" in its debug log). When the verdict changes, on the
# return to the window after a digest was copied and at the end of a pass, the program sends the
# event Orca speaks (a notification of the line shows) once, with the line's text, while the focus
# stays where it was; Orca says the line once on the return and once at the end of a pass, and its
# "read the status bar" command (Insert+KP_Enter twice) reads it each time. The buses, Orca and the program are ended here, and nothing they
# started may outlive them. Usage: heard.sh PROGRAM ARTIFACT_DIR
set -uo pipefail
program="$(realpath "$1")"
artifacts="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"

if ! find_a11y_tools || ! command -v orca >/dev/null || ! command -v xclip >/dev/null; then
    echo "skipped: needs orca, python3-pyatspi, at-spi2-core, dbus-daemon, dbus-send and xclip"
    exit 77
fi

run_in_x_server "$0" "$@"

a11y_workspace
mkdir -p "$work/home" "$work/plain" "$work/listed"
# Orca's settings are its defaults, kept in a home of the test's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mark="quintarrow-heard-$$-$RANDOM"
export QUINTARROW_RUN_MARK="$mark"
# With a screen reader listening to the keyboard, Qt 6.4's AT-SPI bridge keeps a copy of each key
# event until the reader answers, and never gives back the copy of one whose window has gone by
# then (the Open dialog, closed by its Return): a leak in Qt's Gui library, which a sanitized
# build's leak check counts here alone (no other test runs a screen reader).
if [ -n "${LSAN_OPTIONS:-}" ]; then
    { cat "$here/../lsan.supp"; echo "leak:libQt6Gui.so"; } >"$work/lsan.supp"
    export LSAN_OPTIONS="$LSAN_OPTIONS:suppressions=$work/lsan.supp"
fi

orca_pid="" pid=""
end_all() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$orca_pid" ] && kill "$orca_pid" 2>/dev/null && wait "$orca_pid" 2>/dev/null
    end_a11y_buses
    pid="" orca_pid=""
}
trap 'end_all; rm -rf "$work"' EXIT

start_a11y_buses "$work" "$artifacts/heard-bus.log"

orca_log="$artifacts/heard-orca.log"
rm -f "$orca_log"
# What Orca says, a line as it says it: its own debug log of it, taken alone. Its whole debug log
# would slow it down many times over, and it is written through a buffer it fills first.
cat >"$work/run-orca.py" <<'EOF'
import runpy, shutil, sys
import orca.debug
said = open(sys.argv[1], "w", buffering=1)
debug_line = orca.debug.println
def println(level, text="", timestamp=False):
    if isinstance(text, str) and text.startswith("SPEECH OUTPUT: "):
        said.write("Orca - " + text.replace("\n", " ") + "\n")
    debug_line(level, text, timestamp)
orca.debug.println = println
sys.argv = ["orca"]
runpy.run_path(shutil.which("orca"), run_name="__main__")
EOF
/usr/bin/python3 "$work/run-orca.py" "$orca_log" >"$artifacts/heard-orca.out" 2>&1 &
orca_pid=$!
# What Orca said, one utterance a line, in order.
said() { sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)'{.*$/\1/p" "$orca_log" 2>/dev/null; }
says() { said | grep -qxF -- "$1"; }
times_said() { said | grep -cxF -- "$1"; }
check "Orca starts" wait_until 300 says "Screen reader on."

# A file in a folder with no lists, and the same bytes in one whose SHA256SUMS names them.
printf 'abc' >"$work/plain/abc.bin"
cp "$work/plain/abc.bin" "$work/listed/abc.bin"
(cd "$work/listed" && sha256sum abc.bin >SHA256SUMS)
sha256=$(sha256sum <"$work/plain/abc.bin" | cut -d' ' -f1)
printf 'no digest here' | env -u QUINTARROW_RUN_MARK xclip -selection clipboard

launch "$artifacts/heard-program.log" "$program" "$work/plain/abc.bin"
check "the main window comes up" test -n "$win"
check "Orca reads the main window" wait_until 300 says "Free Quintarrow frame."
wait_until 100 has_focus "$win" && ready "$win"

# The return to the window after a digest was copied: File Details opened and closed, the focus
# where it was before.
verdict="SHA-256 matches the clipboard"
"$python" "$here/atspi.py" watch "$pid" object:state-changed:showing notification "$verdict" 30 once focus -- \
    bash -c 'source "$1/common.sh"; copy_and_come_back "$2" "$3"' opener "$here" "$win" "$sha256" >"$work/out" 2>&1
tally "$work/out" $?
check "Orca says the verdict on the return to the window" wait_until 100 says "$verdict."

# Read the status bar: Insert+KP_Enter pressed twice. What Orca says of it comes after anything it
# still had to say of the return, so the verdict has then been said as often as it ever will be.
wait_until 100 has_focus "$win" && ready "$win"
xdotool key --delay 60 KP_Insert+KP_Enter KP_Insert+KP_Enter
check "Orca's read the status bar reads the verdict" wait_until 100 says "$verdict statusbar."
check "Orca said the verdict once" test "$(times_said "$verdict.")" = 1

# The end of a pass: Select (which then keeps the focus) opens the Open dialog, the file beside the
# list is chosen, its path pasted (the clipboard then holds the path, no digest). Qt's dialog sets
# its Look in box many times as it opens and closes; told of each, Orca 43 would still be reading
# them when the quick pass ends, and pass over the verdict's notification (its "flood"): the
# program tells of no change of that box while it lacks the focus.
printf %s "$work/listed/abc.bin" | env -u QUINTARROW_RUN_MARK xclip -selection clipboard
click_control "$win" IDD_MAIN IDC_SELECT
open=$(any_window '^Open$' 150) && ready "$open" && send_keys "$open" Escape && window_gone "$open"
wait_until 100 has_focus "$win" && ready "$win"
listed="SHA-256 matches SHA256SUMS"
"$python" "$here/atspi.py" watch "$pid" object:state-changed:showing notification "$listed" 60 once focus -- \
    bash -c 'source "$1/common.sh"; win="$2"
             send_keys "$win" space
             d=$(any_window "^Open\$" 150) && ready "$d" || exit 1
             xdotool key --clearmodifiers ctrl+a ctrl+v
             ready "$d" && xdotool key Return' \
        opener "$here" "$win" >"$work/out" 2>&1
tally "$work/out" $?
check "Orca says the verdict at the end of the pass" wait_until 300 says "$listed."
# Orca counts a key pressed twice in half a second as a double press by the time it reads the key:
# the status bar's keys come once it has said the verdict, after everything before it.
wait_until 100 has_focus "$win" && ready "$win"
xdotool key --delay 60 KP_Insert+KP_Enter KP_Insert+KP_Enter
check "Orca's read the status bar reads the new verdict" wait_until 100 says "$listed statusbar."
check "Orca said the new verdict once" test "$(times_said "$listed.")" = 1

echo "--- what Orca said:"
said | sed 's/^/  /'

send_keys "$win" ctrl+q
finish
check "the program ends with code 0" test "$code" = 0
pid=""

end_all
nothing_outlives "the buses, Orca or the program"

echo "heard e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
