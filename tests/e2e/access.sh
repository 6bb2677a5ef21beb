#!/usr/bin/env bash
# The program as a screen reader finds it on an accessibility bus of the test's own (AT-SPI):
# the main window's and File Details' controls in the order on screen, the result fields read-only
# text labelled by their labels, their texts, a field's change heard on the bus, and the verdict on a
# digest copied to the clipboard heard and read as the SHA-256 field's description. The dumps
# stay in ARTIFACT_DIR. The bus and its registry are started here and ended here, and nothing
# they or the program started may outlive them. With FIXTURE (the main dialog with a field's mark
# and a status line, which lines on its input change), also what a screen reader hears of those:
# the field described by its mark, the line's changes. Usage: access.sh PROGRAM ARTIFACT_DIR [FIXTURE]
set -uo pipefail
program="$(realpath "$1")"
artifacts="$2"
fixture="${3:+$(realpath "$3")}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"

need_a11y_tools
run_in_x_server "$0" "$@"
a11y_workspace
# A list signed by a key the person has certified, beside a file: made before the mark, so that
# the agents its making starts (and ends) are none of the program's.
sh "$here/../support/openpgp_keys.sh" make "$work/keys" >"$artifacts/access-keys.log" 2>&1
# shellcheck disable=SC1091
. "$work/keys/keys.env"
mkdir "$work/signed"
printf 'abc' >"$work/signed/abc.bin"
(cd "$work/signed" && sha256sum abc.bin >SHA256SUMS)
sh "$here/../support/openpgp_keys.sh" sign "$work/keys" signer gpg "$work/signed/SHA256SUMS" \
    "$work/signed/SHA256SUMS.gpg" >>"$artifacts/access-keys.log" 2>&1
# Every process started from here carries the mark, a daemon that detaches itself included.
mark="quintarrow-access-$$-$RANDOM"
export QUINTARROW_RUN_MARK="$mark"

# The session bus and the accessibility bus, ended in this order at the end; then nothing marked
# may be left.
pid=""
end_buses() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    end_a11y_buses
}
trap 'end_buses; rm -rf "$work"' EXIT

start_a11y_buses "$work" "$artifacts/access-bus.log"

# The file whose results the fields show.
printf 'abc' >"$work/abc.bin"
launch "$artifacts/access-program.log" env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$work/abc.bin"
check "the main window comes up" test -n "$win"

# How the main window reads, row by row: the CRC-32 row is its label, its field, the entropy's
# label and field.
cat >"$work/main-order" <<'EOF'
image Quintarrow
status bar
panel File To Hash
text File To Hash
push button Select
label File Size:
text File Size
label File Ext:
text File Ext
label CRC32:
text CRC32
label Entropy:
text Entropy
label MD5:
text MD5
label SHA1:
text SHA1
label SHA256:
text SHA256
label SHA384:
text SHA384
label SHA512:
text SHA512
push button File Details
push button Check Online
push button Save As...
push button About
push button Exit
EOF
sha256=$(sha256sum <"$work/abc.bin" | cut -d' ' -f1)
"$python" "$here/atspi.py" dump "$pid" "Free Quintarrow" "$artifacts/access-main.txt" --order "$work/main-order" \
    --editable "File To Hash" --value "File To Hash=$work/abc.bin" --value "SHA256=$sha256" \
    --value "CRC32=0x352441C2" --value "File Size=3 bytes." >"$work/out" 2>&1
tally "$work/out" $?
echo "--- the main window as a screen reader reads it:"
cat "$artifacts/access-main.txt"

# A change a person makes is heard on the bus: a character typed into the path field, once a click
# has put the focus there (the window has the focus and has taken the click).
click_control "$win" IDD_MAIN IDC_PATH
wait_until 100 has_focus "$win" && ready "$win"
"$python" "$here/atspi.py" watch "$pid" object:text-changed:insert text "File To Hash" 20 -- \
    xdotool key --window "$win" End type --window "$win" x \
    >"$work/out" 2>&1
tally "$work/out" $?
send_keys "$win" BackSpace

# File Details: a row of two labelled fields, the time labels over their fields, the attribute
# boxes in their two rows.
cat >"$work/details-order" <<'EOF'
image Quintarrow
panel General File Details
label Name:
text Name
label Size:
text Size
label Type:
text Type
panel File Time (24H)
label Create Time:
label Last Write Time:
label Last Access Time:
text Create Time
text Last Write Time
text Last Access Time
panel File Attributes
check box Read Only.
check box Compress.
check box Offline.
check box System File.
check box Hidden.
check box Encrypted.
check box Normal.
check box Archive.
push button OK
EOF
send_keys "$win" ctrl+d
# Read once it takes input: its fields are filled before it is shown.
details=$(program_window '^Quintarrow - File Details$')
[ -n "$details" ] && ready "$details"
"$python" "$here/atspi.py" dump "$pid" "Quintarrow - File Details" "$artifacts/access-details.txt" \
    --order "$work/details-order" --value "Size=3 bytes." >"$work/out" 2>&1
tally "$work/out" $?
echo "--- File Details as a screen reader reads it:"
cat "$artifacts/access-details.txt"
[ -n "$details" ] && send_keys "$details" Escape
check "Esc closes File Details" window_gone "$details"
# The next keys go to the main window once it has the focus again and takes input.
wait_until 100 has_focus "$win" && ready "$win"

# The program's own verdict: a digest copied to the clipboard and the window made active again
# (File Details opened and closed) is said once by the status line's notification, which shows
# while the focus stays in a field (a screen reader speaks a notification wherever the focus is),
# and the SHA-256 field is then described by its row's mark. The clipboard's owner (xclip) ends with the X server.
verdict="SHA-256 matches the clipboard"
"$python" "$here/atspi.py" watch "$pid" object:state-changed:showing notification "$verdict" 20 once focus -- \
    bash -c 'source "$1/common.sh"; copy_and_come_back "$2" "$3"' opener "$here" "$win" "$sha256" \
    >"$work/out" 2>&1
tally "$work/out" $?
sed -e "s/^status bar\$/status bar $verdict/" -e "s/^text SHA256\$/&\nimage $verdict/" "$work/main-order" \
    >"$work/verdict-order"
"$python" "$here/atspi.py" dump "$pid" "Free Quintarrow" "$artifacts/access-verdict.txt" --order "$work/verdict-order" \
    --editable "File To Hash" \
    --description "SHA256=$verdict" --description "MD5=" >"$work/out" 2>&1
tally "$work/out" $?
echo "--- the main window with the clipboard's verdict:"
cat "$artifacts/access-verdict.txt"

send_keys "$win" ctrl+q
finish
check "the program ends with code 0" test "$code" = 0
pid=""

# Who signed the list beside the file, as a screen reader reads it: the status line says it, and
# the SHA-256 field is described so, with the person's own keyring (the digest copied above is
# still on the clipboard).
verdict="SHA-256 matches the clipboard; SHA-256 matches SHA256SUMS, signed by Quintarrow Test Signer"
launch "$artifacts/access-program.log" env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 GNUPGHOME="$PERSON_HOME" \
    "$program" "$work/signed/abc.bin"
check "the main window comes up on the signed list's file" test -n "$win"
check "the verdict line shows" wait_until 100 shows_text "$win" IDC_VERDICT
sed -e "s/^status bar\$/status bar $verdict/" -e "s/^text SHA256\$/&\nimage $verdict/" "$work/main-order" \
    >"$work/signed-order"
"$python" "$here/atspi.py" dump "$pid" "Free Quintarrow" "$artifacts/access-signed.txt" --order "$work/signed-order" \
    --editable "File To Hash" --description "SHA256=$verdict" --description "MD5=" >"$work/out" 2>&1
tally "$work/out" $?
echo "--- the main window with a signed list's verdict:"
cat "$artifacts/access-signed.txt"
send_keys "$win" ctrl+q
finish
check "the program ends with code 0" test "$code" = 0
pid=""

# A field is described by the mark on its row while it shows; a status line is a polite live
# region whose changes are heard.
if [ -n "$fixture" ]; then
    mkfifo "$work/fixture-in"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$fixture" <"$work/fixture-in" >>"$artifacts/access-program.log" 2>&1 &
    pid=$!
    exec 4>"$work/fixture-in"  # its input stays open until the end
    win=$(main_window "$pid") || win=""
    check "the fixture's window comes up" test -n "$win"
    watch() {  # watch EVENT ROLE NAME LINE: listens for the event (once) while the fixture is told the line
        "$python" "$here/atspi.py" watch "$pid" "$1" "$2" "$3" 20 once -- \
            sh -c 'printf "%s\n" "$1" >"$2"' tell "$4" "$work/fixture-in" >"$work/out" 2>&1
        tally "$work/out" $?
    }
    watch object:property-change:accessible-description text CRC32 "mark CRC-32 matches the clipboard"
    watch object:property-change:accessible-name "status bar" "CRC-32 matches the clipboard" "line CRC-32 matches the clipboard"
    sed -e 's/^status bar$/status bar CRC-32 matches the clipboard/' \
        -e 's/^text CRC32$/&\nimage CRC-32 matches the clipboard/' "$work/main-order" >"$work/fixture-order"
    "$python" "$here/atspi.py" dump "$pid" "Free Quintarrow" "$artifacts/access-fixture.txt" --order "$work/fixture-order" \
        --editable "File To Hash" --description "CRC32=CRC-32 matches the clipboard" --description "Entropy=" >"$work/out" 2>&1
    tally "$work/out" $?
    echo "--- the fixture's window with a mark and a status line:"
    cat "$artifacts/access-fixture.txt"
    watch object:property-change:accessible-name "status bar" "SHA-256 differs from SHA256SUMS" \
        "line SHA-256 differs from SHA256SUMS"
    watch object:state-changed:showing notification "MD5 matches data.bin.md5" "line MD5 matches data.bin.md5"
    watch object:property-change:accessible-description text CRC32 "hide"
    exec 4>&-
    finish
    check "the fixture ends at the end of its input" test "$code" = 0
    pid=""
fi

# Once the buses are ended, nothing that they or the program started runs on.
end_buses
nothing_outlives "the buses or the program"

echo "access e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
