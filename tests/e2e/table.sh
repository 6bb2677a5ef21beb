#!/usr/bin/env bash
# One table of end-to-end cases for every build of the program: the Linux one with its Qt dialogs
# and the Windows ones under Wine with Windows' own. Each platform has a dialog driver (how a path
# is typed, what the program shows for it, the width of its wide characters and its code page);
# the rows are the same.
#
#   table.sh PLATFORM PROGRAM ARTIFACT_DIR [ROW...]
#
# PLATFORM is a column of the table (linux, wine-i686, wine-x86_64). Without ROWs every row not in
# the big group runs; "big" runs the rows of that group (files of several GiB, sparse).
set -euo pipefail
platform="$1"
program="$2"
if [ ! -f "$program" ]; then
    echo "table.sh: no program at $program (scripts/build-windows builds the Windows ones)"
    exit 77
fi
program="$(realpath "$program")"
artifacts="$3"
shift 3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$artifacts"

# The table. A cell says what the row does on that platform: yes (it must pass), xfail (it is
# known to fail there, and passing is reported so the cell is turned to yes) or - (the platform
# has no such case). Group big holds the rows that touch gigabytes.
#
# The over_2gib and over_4gib rows are for the 32-bit program, which can have no block of 2 GiB and
# no 32-bit length of 4 GiB: it streams such files in pieces, with the same results.
read -r -d '' TABLE <<'EOF' || true
# row         group  linux  wine-i686  wine-x86_64
exit          main   yes    yes        yes
about         main   yes    yes        yes
select        main   yes    yes        yes
save_as       main   yes    yes        yes
details       main   yes    yes        yes
plane1_name   main   yes    yes        yes
verify_clipboard    main  yes  yes     yes
verify_sums         main  yes  yes     yes
verify_other_only   main  yes  yes     yes
verify_hung_owner   main  yes  yes     yes
verify_own_copy     main  yes  yes     yes
verify_publishers   main  yes  yes     yes
verify_copied_forms main  yes  yes     yes
verify_signed       main  yes  yes     yes
verify_only_digest  main  yes  yes     yes
short_reads   main   yes    yes        yes
read_error    main   yes    yes        yes
long_path     main   yes    yes        yes
over_2gib     big    -      yes        -
over_4gib     big    -      yes        -
EOF

case "$platform" in
    linux) source "$here/driver-linux.sh" ;;
    wine-*) source "$here/driver-wine.sh" ;;
    *) echo "table.sh: no platform $platform" >&2; exit 2 ;;
esac
column=$(awk -v p="$platform" '$1 == "#" { for (i = 2; i <= NF; i++) if ($i == p) print i - 1 }' <<<"$TABLE")
[ -n "$column" ] || { echo "table.sh: no column for $platform" >&2; exit 2; }

source "$here/common.sh"
run_in_x_server "$0" "$platform" "$program" "$artifacts" "$@"

work="$(mktemp -d "${TMPDIR:-/tmp}/quintarrow-e2e.XXXXXX")"
trap 'drv_stop; unmount_faultfs; rm -rf "$work"' EXIT

shot() { import -window root "$artifacts/$platform-$1.png" 2>/dev/null || true; }

# Starts the program with the arguments given; sets pid and win, the main dialog, once it takes
# input (a Windows program is a process of Wine's: its window is found by its title alone).
start() {
    drv_launch "$@"
    pid=$!
    win=$(any_window '^Free Quintarrow$' 300) && ready "$win" && note_idle_cursor "$win"
}

# click_for CONTROL PATTERN: a click on a control of the main dialog, then the window of the
# title that it opens (15 s at most); sets dialog.
click_for() {
    click_main "$1" && dialog=$(any_window "$2" 150)
}

gone() { no_window "$1"; }  # gone PATTERN: no window of that title is shown within 15 s

exit_program() {
    click_main IDCANCEL
    finish
    check "Exit ends the program with code 0" test "$code" = 0
}

# Types into the window that has the focus. What the driver's DRV_UNTYPEABLE matches goes through
# the clipboard instead, which both platforms share with the X server: typed keys carry only what
# a keyboard map holds.
drv_type() {
    local text="$1"
    if LC_ALL=C.UTF-8 grep -qP "$DRV_UNTYPEABLE" <<<"$text"; then
        printf '%s' "$text" | xclip -selection clipboard -i
        xdotool key --clearmodifiers ctrl+v
    else
        xdotool type --delay 15 "$text"
    fi
}

# In the file dialog of the title, names a file as a person would, by typing its whole path once
# the dialog takes input, and Enter; the dialog then goes.
choose() {
    local file="$1" title="$2"
    drv_wait_focus "$dialog" || return 1
    xdotool key --clearmodifiers ctrl+a
    drv_type "$(drv_path "$file")"
    # Enter once the dialog has handled every typed key (it answers the ping after them).
    ready "$dialog" || return 1
    xdotool key Return
    gone "^$title\$" || { shot "${title// /-}-still-open"; return 1; }
}

# Selects a file and saves its report; the report's bytes are then in $report. Save As is clicked
# once the results show (TENTHS bounds the pass: 60 s by default). The save comes a moment after
# its dialog has gone: the report is waited for, up to 10 s, until it is there and no longer what
# the file held before (a row may save over an older file).
analyse_and_save() {
    local file="$1" tenths="${3:-600}" before
    report="$2"
    before=$(cksum 2>/dev/null <"$report" || true)
    check "Select opens the file dialog" click_for IDC_SELECT '^Open$' || return 0
    check "typing the path chooses the file" choose "$file" Open
    check "the results show" results_shown "$win" "$tenths"
    check "Save As... opens the save dialog" click_for IDC_SAVE_AS '^Save As$' || return 0
    check "typing the report's path saves it" choose "$report" 'Save As'
    saved() { [ -s "$report" ] && [ "$(cksum 2>/dev/null <"$report")" != "$before" ]; }
    wait_until 100 saved
}

# The expected report for a file, as this platform shows its path.
expect_report() {
    python3 "$here/expect.py" "$1" "$(drv_path "$1")" "$(drv_units)" "$(drv_code_page)" "$2"
}

same_fields() {  # same_fields REPORT EXPECTED: the results (every entry but the file's name) agree
    diff <(python3 "$here/expect.py" --fields "$1" | tail -n +2) \
         <(python3 "$here/expect.py" --fields "$2" | tail -n +2)
}

# A file of 70001 bytes of uneven, repeatable content: its entropy is neither 0 nor 8.
make_sample() {
    python3 - "$1" <<'PY'
import random, sys
r = random.Random(1702)
data = bytes(min(255, int(r.expovariate(0.05))) for _ in range(70001))
open(sys.argv[1], "wb").write(data)
PY
}

# ---- rows ----

row_exit() {
    check "the main dialog appears" start || return 0
    shot main-dialog
    exit_program
}

row_about() {
    check "the main dialog appears" start || return 0
    check "About opens its box" click_for IDC_ABOUT '^About Quintarrow$' || return 0
    shot about-box
    xdotool key Escape
    check "Esc closes the About box" gone '^About Quintarrow$'
    exit_program
}

row_select() {
    make_sample "$work/sample.bin"
    check "the main dialog appears" start || return 0
    analyse_and_save "$work/sample.bin" "$work/select-report.txt"
    shot analysed
    expect_report "$work/sample.bin" "$work/select-expected.txt"
    check "the nine fields agree with hashlib and zlib" same_fields "$work/select-report.txt" "$work/select-expected.txt"
    exit_program
}

row_save_as() {
    make_sample "$work/sample.bin"
    # Saved over an older, longer file, which the report replaces whole.
    head -c 4000 /dev/zero | tr '\0' 'x' >"$work/saved-report.txt"
    check "the main dialog appears" start || return 0
    analyse_and_save "$work/sample.bin" "$work/saved-report.txt"
    expect_report "$work/sample.bin" "$work/saved-expected.txt"
    check "the report is byte for byte the expected one" cmp "$work/saved-report.txt" "$work/saved-expected.txt"
    cp "$work/saved-report.txt" "$artifacts/$platform-report.txt"
    exit_program
}

row_details() {
    make_sample "$work/sample.bin"
    check "the main dialog appears" start || return 0
    check "Select opens the file dialog" click_for IDC_SELECT '^Open$' || return 0
    check "typing the path chooses the file" choose "$work/sample.bin" Open
    check "the results show" results_shown "$win"
    check "File Details opens its dialog" click_for IDC_DETAILS '^Quintarrow - File Details$' || return 0
    shot file-details
    xdotool key Escape
    check "Esc closes File Details" gone '^Quintarrow - File Details$'
    exit_program
}

# A name outside the Basic Multilingual Plane and outside ASCII. "The last three characters" are
# three code points on Linux but three UTF-16 code units on Windows, where the emoji is two of
# them; the report's File Name is UTF-8 on Linux and the ANSI code page (cp1252) on Windows, where
# what the code page lacks becomes "?".
row_plane1_name() {
    local name=$'plane1-\u00e9-xy\U0001F600'
    make_sample "$work/$name"
    check "the main dialog appears" start || return 0
    analyse_and_save "$work/$name" "$work/plane1-report.txt"
    expect_report "$work/$name" "$work/plane1-expected.txt"
    echo "  (File Ext expected: $(python3 "$here/expect.py" --fields "$work/plane1-expected.txt" | sed -n 3p))"
    check "the report has this platform's last three units and code page" \
        cmp "$work/plane1-report.txt" "$work/plane1-expected.txt"
    cp "$work/plane1-report.txt" "$artifacts/$platform-plane1-report.txt" 2>/dev/null || true
    exit_program
}

# ---- verification: the marks right of the fields ----

# The colour of a mark: green, red or none, as most of the strongly coloured pixels around its
# box say (the box and a margin of half its size around it); "sealed" for a green one with the
# gold of the seal on it.
mark_colour() {
    local x y w h
    read -r x y w h <<<"$(control_box "$win" IDD_MAIN "$1")"
    import -window "$win" -crop "$((2 * w))x$((2 * h))+$((x - w / 2))+$((y - h / 2))" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[(),]' 'NR > 1 { r = $3; g = $4; b = $5
                                if (g > 100 && g > 2 * r && g > 1.5 * b) green++
                                else if (r > 150 && r > 2 * g && r > 2 * b) red++
                                else if (r > 200 && g > 140 && b < 110) gold++ }
                       END { if (green >= 12 && green > red && gold >= 4) print "sealed"
                             else if (green >= 12 && green > red) print "green"
                             else if (red >= 12) print "red"; else print "none" }'
}

# The marks of the six rows, top to bottom: CRC-32, MD5, SHA-1, SHA-256, SHA-384, SHA-512.
marks() {
    local m out=""
    for m in IDC_MARK_CRC32 IDC_MARK_MD5 IDC_MARK_SHA1 IDC_MARK_SHA256 IDC_MARK_SHA384 IDC_MARK_SHA512; do
        out="$out${out:+ }$(mark_colour "$m")"
    done
    echo "$out"
}

# marks_become EXPECTED: the marks are as expected within 10 s (the sums files are read after the pass).
marks_become() {
    local now
    marks_are() { now=$(marks); [ "$now" = "$1" ]; }
    wait_until 100 marks_are "$1" && return 0
    echo "  (marks: $now)"
    return 1
}

# Selects a file, as a person does, and waits until its results are shown.
select_file() {
    check "Select opens the file dialog" click_for IDC_SELECT '^Open$' || return 1
    check "typing the path chooses the file" choose "$1" Open
}

copy_to_clipboard() { printf '%s' "$1" | xclip -selection clipboard -i; }

row_verify_clipboard() {
    make_sample "$work/sample.bin"
    local sum other
    sum=$(sha256sum <"$work/sample.bin" | cut -d' ' -f1)
    other=$(printf '%s' "$sum" | tr '0-9a-f' '1-9a-f0')
    copy_to_clipboard "$sum"
    check "the main dialog appears" start || return 0
    select_file "$work/sample.bin" || return 0
    check "the SHA-256 copied to the clipboard marks its row green" marks_become "none none none green none none"
    shot verify-clipboard
    # Another digest of the same length: the next pass marks the row red.
    copy_to_clipboard "$other"
    select_file "$work/sample.bin" || return 0
    check "a different digest of the same length marks it red" marks_become "none none none red none none"
    exit_program
}

row_verify_sums() {
    mkdir -p "$work/gnu" "$work/bsd"
    make_sample "$work/gnu/sample.bin"
    cp "$work/gnu/sample.bin" "$work/bsd/sample.bin"
    (cd "$work/gnu" && sha256sum sample.bin >SHA256SUMS)
    (cd "$work/bsd" && sha256sum --tag sample.bin >SHA256SUMS && md5sum --tag sample.bin >MD5SUMS)
    copy_to_clipboard "no digest here"
    check "the main dialog appears" start || return 0
    select_file "$work/gnu/sample.bin" || return 0
    check "a GNU SHA256SUMS beside the file marks the SHA-256 row" marks_become "none none none green none none"
    select_file "$work/bsd/sample.bin" || return 0
    # The second folder's lists mark one row more, so that its marks show the second pass's verdict.
    check "a BSD SHA256SUMS and MD5SUMS beside the file mark their rows" marks_become "none green none green none none"
    shot verify-sums
    exit_program
}

# A sums file for another file only, and nothing on the clipboard: the window is as it is without
# verification, the report byte for byte the same.
row_verify_other_only() {
    mkdir -p "$work/other"
    make_sample "$work/other/sample.bin"
    printf 'a' >"$work/other/another.bin"
    (cd "$work/other" && sha256sum another.bin >SHA256SUMS && md5sum another.bin >MD5SUMS)
    copy_to_clipboard ""
    check "the main dialog appears" start || return 0
    analyse_and_save "$work/other/sample.bin" "$work/other-report.txt"
    check "no row has a mark" marks_become "none none none none none none"
    expect_report "$work/other/sample.bin" "$work/other-expected.txt"
    check "the report is byte for byte the one without verification" cmp "$work/other-report.txt" "$work/other-expected.txt"
    exit_program
}

# A clipboard owner that never answers: the window goes on answering, and the pass's results show.
row_verify_hung_owner() {
    make_sample "$work/sample.bin"
    rm -f "$work/holding"
    /usr/bin/python3 "$here/hold_clipboard.py" "$work/holding" &
    local holder=$!
    wait_until 50 test -e "$work/holding"
    check "a clipboard owner that never answers holds the clipboard" test -e "$work/holding"
    check "the main dialog appears" start || { kill "$holder"; return 0; }
    select_file "$work/sample.bin" || { kill "$holder"; return 0; }
    check "the window answers the window manager's ping at once" /usr/bin/python3 "$here/wmclient.py" ping "$win"
    check "the results show" results_shown "$win"
    check "Save As... opens at the first click" click_for IDC_SAVE_AS '^Save As$'
    drv_wait_focus "$dialog"
    xdotool key Escape
    check "Esc closes the save dialog" gone '^Save As$'
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    exit_program
}

# A digest copied from the program's own field proves nothing: it marks no row.
row_verify_own_copy() {
    make_sample "$work/sample.bin"
    local sum
    sum=$(sha256sum <"$work/sample.bin" | cut -d' ' -f1)
    copy_to_clipboard "nothing yet"
    check "the main dialog appears" start || return 0
    select_file "$work/sample.bin" || return 0
    check "the results show" results_shown "$win"
    # A double click takes the whole digest, Ctrl+C copies it.
    local copied=""
    click_control "$win" IDD_MAIN IDC_SHA256 --repeat 2
    drv_wait_focus "$win"
    xdotool key --clearmodifiers ctrl+c
    copied_is() { copied=$(xclip -o -selection clipboard 2>/dev/null || true); [ "$copied" = "$1" ]; }
    wait_until 100 copied_is "$sum"
    check "the SHA-256 field's text is on the clipboard" test "$copied" = "$sum"
    select_file "$work/sample.bin" || return 0
    check "the results show again" results_shown "$win"
    # No mark may come: the span a mark took to show in the rows above, in which none must.
    sleep 1
    check "our own copy marks no row" marks_become "none none none none none none"
    exit_program
}

# Lists as publishers name and write them, each beside a file of the name their download has:
# Fedora's clear-signed CHECKSUM of tagged lines (its comment line and the armour around them),
# and goreleaser's checksums.txt of untagged lines, whose name says no algorithm.
row_verify_publishers() {
    local iso="Fedora-Workstation-Live-x86_64-41-1.4.iso" asset="mytool_1.4.0_linux_amd64.tar.gz" sum
    mkdir -p "$work/fedora" "$work/goreleaser"
    make_sample "$work/fedora/$iso"
    make_sample "$work/goreleaser/$asset"
    sum=$(sha256sum <"$work/fedora/$iso" | cut -d' ' -f1)
    {
        printf -- '-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n'
        printf '# %s: 70001 bytes\n' "$iso"
        printf 'SHA256 (%s) = %s\n' "$iso" "$sum"
        printf 'SHA256 (Fedora-Workstation-41-1.4-x86_64-CHECKSUM) = %064d\n' 0
        printf -- '-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAdFiEE\n=abcd\n-----END PGP SIGNATURE-----\n'
    } >"$work/fedora/Fedora-Workstation-41-1.4-x86_64-CHECKSUM"
    {
        printf '%064d  mytool_1.4.0_darwin_arm64.tar.gz\n' 1
        printf '%s  %s\n' "$sum" "$asset"
        printf '%064d  mytool_1.4.0_windows_amd64.zip\n' 2
    } >"$work/goreleaser/mytool_1.4.0_checksums.txt"
    copy_to_clipboard "no digest here"
    check "the main dialog appears" start || return 0
    select_file "$work/fedora/$iso" || return 0
    check "Fedora's CHECKSUM beside the image marks the SHA-256 row" marks_become "none none none green none none"
    # The asset's MD5 copied as well, so that the second file's marks differ from the first's.
    copy_to_clipboard "$(md5sum <"$work/goreleaser/$asset" | cut -d' ' -f1)"
    select_file "$work/goreleaser/$asset" || return 0
    check "goreleaser's checksums.txt beside the asset marks the SHA-256 row" marks_become "none green none green none none"
    shot verify-publishers
    exit_program
}

# Digests as people copy them: GitHub's "sha256:" before an asset's digest, and a label, the digest
# and a blank line, as a triple click in a browser takes them.
row_verify_copied_forms() {
    make_sample "$work/sample.bin"
    local sum
    sum=$(sha256sum <"$work/sample.bin" | cut -d' ' -f1)
    copy_to_clipboard "sha256:$sum"
    check "the main dialog appears" start || return 0
    select_file "$work/sample.bin" || return 0
    check "GitHub's sha256: copy marks the SHA-256 row" marks_become "none none none green none none"
    printf 'SHA-512: %s\n\n' "$(sha512sum <"$work/sample.bin" | cut -d' ' -f1)" | xclip -selection clipboard -i
    select_file "$work/sample.bin" || return 0
    check "a labelled SHA-512 with a blank line marks the SHA-512 row" marks_become "none none none none none green"
    exit_program
}

# A signed SHA256SUMS beside a file (Debian's SHA256SUMS.sign), as the person's own GnuPG keyring
# judges it: by a key they certified, the tick with the seal; by one they have not, the plain tick.
# Their GnuPG home is left as it was. The Windows build checks no signatures: the plain tick both
# times.
row_verify_signed() {
    local keys="$work/keys" iso="debian-12.8.0-amd64-netinst.iso" before after
    mkdir -p "$keys" "$work/certified" "$work/uncertified"
    check "the test's keys are made" sh "$here/../support/openpgp_keys.sh" make "$keys" >"$artifacts/keys.log" 2>&1 || return 0
    # shellcheck disable=SC1091
    . "$keys/keys.env"
    for folder in certified uncertified; do
        make_sample "$work/$folder/$iso"
        (cd "$work/$folder" && sha256sum "$iso" >SHA256SUMS)
    done
    printf 'extra\n' >>"$work/uncertified/$iso"
    (cd "$work/uncertified" && sha256sum "$iso" >SHA256SUMS)
    sh "$here/../support/openpgp_keys.sh" sign "$keys" signer sig "$work/certified/SHA256SUMS" "$work/certified/SHA256SUMS.sign" >>"$artifacts/keys.log" 2>&1
    sh "$here/../support/openpgp_keys.sh" sign "$keys" other sig "$work/uncertified/SHA256SUMS" "$work/uncertified/SHA256SUMS.sign" >>"$artifacts/keys.log" 2>&1
    before=$(cd "$PERSON_HOME" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
    copy_to_clipboard "no digest here"
    export GNUPGHOME="$PERSON_HOME"
    check "the main dialog appears" start || { unset GNUPGHOME; return 0; }
    select_file "$work/certified/$iso" || { unset GNUPGHOME; return 0; }
    if [ "$platform" = linux ]; then
        check "a list signed by a key the person certified gives the tick with the seal" \
            marks_become "none none none sealed none none"
    else
        check "a signed list gives the plain tick: no signature is checked" marks_become "none none none green none none"
    fi
    check "the verdict line shows" shows_text "$win" IDC_VERDICT
    shot verify-signed-certified
    select_file "$work/uncertified/$iso" || { unset GNUPGHOME; return 0; }
    check "a list signed by a key the person has not certified gives the plain tick" \
        marks_become "none none none green none none"
    exit_program
    unset GNUPGHOME
    after=$(cd "$PERSON_HOME" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
    check "the person's GnuPG home is as it was" test "$before" = "$after"
}

# Arch's b2sums.txt, as b2sum writes it: untagged BLAKE2b-512 lines, whose algorithm only the list's
# name gives. No row shows that digest: it is computed in one more read of the file and said in
# the line alone, so no row is marked, a wrong one crosses none, and a report saved once the line
# has its verdict is byte for byte the one saved before the list was there.
row_verify_only_digest() {
    local iso="archlinux-2025.01.01-x86_64.iso"
    mkdir -p "$work/arch"
    make_sample "$work/arch/$iso"
    copy_to_clipboard "no digest here"
    check "the main dialog appears" start || return 0
    analyse_and_save "$work/arch/$iso" "$work/arch-before.txt"
    {
        printf '%0128d  archlinux-bootstrap-2025.01.01-x86_64.tar.zst\n' 1
        (cd "$work/arch" && b2sum "$iso")
    } >"$work/arch/b2sums.txt"
    select_file "$work/arch/$iso" || return 0
    check "the results show" results_shown "$win"
    check "the line gives the list's verdict" wait_until 100 shows_text "$win" IDC_VERDICT
    check "b2sums.txt beside the image marks no row" marks_become "none none none none none none"
    shot verify-only-digest
    check "Save As... opens the save dialog" click_for IDC_SAVE_AS '^Save As$' || return 0
    check "typing the report's path saves it" choose "$work/arch-after.txt" 'Save As'
    wait_until 100 test -s "$work/arch-after.txt"
    check "the report is byte for byte the one saved before" cmp "$work/arch-before.txt" "$work/arch-after.txt"
    expect_report "$work/arch/$iso" "$work/arch-expected.txt"
    check "and the expected one" cmp "$work/arch-after.txt" "$work/arch-expected.txt"
    # A wrong digest in the list crosses no row either.
    printf '%0128d  %s\n' 0 "$iso" >"$work/arch/b2sums.txt"
    select_file "$work/arch/$iso" || return 0
    check "the results show again" results_shown "$win"
    check "a wrong BLAKE2b-512 in b2sums.txt crosses no row" marks_become "none none none none none none"
    exit_program
}

# A name too long for the program's 260-character buffers (270 characters, in a folder of 200): a
# box says so, and nothing is saved. On Linux it is typed into the save dialog. Wine's own save
# dialog overruns a buffer of its own on such a name and ends the program, so under Wine the name
# is given on the command line, which the program refuses the same way.
row_long_path() {
    local folder target box
    folder="$work/$(printf 'd%.0s' $(seq 200))"
    target="$folder/$(printf "r%.0s" $(seq $((270 - ${#folder} - 5)))).txt"
    mkdir -p "$folder"
    case "$platform" in
        linux)
            check "the main dialog appears" start || return 0
            check "Save As... opens the save dialog" click_for IDC_SAVE_AS '^Save As$' || return 0
            choose "$target" 'Save As'
            ;;
        *) check "the main dialog appears" start "$(drv_path "$target")" || return 0 ;;
    esac
    box=$(any_window '^Quintarrow$' 100)
    check "a box says that the name is too long" test -n "$box" || return 0
    shot long-path-box
    drv_wait_focus "$box"
    send_keys "$box" Return
    check "Enter closes the box" gone '^Quintarrow$'
    check "nothing is saved" test -z "$(ls -A "$folder")"
    exit_program
}

# A file of a FUSE file system of ours (faultfs, built beside the program: FAULTFS names it) in a
# mode: mount_faultfs and unmount_faultfs (common.sh), the latter also when the run ends.
faultfs_mode() { mount_faultfs "$FAULTFS" "$work/mnt" "$artifacts/faultfs.log" "$@"; }
have_faultfs() {
    [ -n "${FAULTFS:-}" ] && [ -x "$FAULTFS" ] && [ -c /dev/fuse ] &&
        { [ "$(id -u)" = 0 ] || command -v fusermount3 >/dev/null; }
}

# Both rows name the file on the command line, which is analysed as a chosen one is: the file
# dialogs remember their last folder from run to run, and the mount's would be gone for the next.
#
# Reads that give fewer bytes than asked before the end (1000 at a time, of 1 MiB): the program
# reads on, and its results are those of the whole file.
row_short_reads() {
    have_faultfs || { echo "  (no FUSE here: nothing to do)"; return 0; }
    check "faultfs mounts" faultfs_mode short-reads 1000 || return 0
    check "the main dialog appears" start "$(drv_path "$mnt/file.bin")" || { unmount_faultfs; return 0; }
    report="$work/short-report.txt"
    check "the results show" results_shown "$win"
    check "Save As... opens the save dialog" click_for IDC_SAVE_AS '^Save As$' || { unmount_faultfs; return 0; }
    check "typing the report's path saves it" choose "$report" 'Save As'
    report_there() { [ -s "$report" ]; }
    wait_until 100 report_there
    expect_report "$mnt/file.bin" "$work/short-expected.txt"
    check "the fields describe the whole file" same_fields "$work/short-report.txt" "$work/short-expected.txt"
    exit_program
    unmount_faultfs
}

# An I/O error 20 MB into a 40 MiB file: a box says the file could not be analysed (the pass
# tests hold that the fields are then empty), never the results of the bytes before the error.
row_read_error() {
    have_faultfs || { echo "  (no FUSE here: nothing to do)"; return 0; }
    check "faultfs mounts" faultfs_mode eio-after 20000000 --size=$((40 << 20)) || return 0
    check "the main dialog appears" start "$(drv_path "$mnt/file.bin")" || { unmount_faultfs; return 0; }
    local box
    box=$(any_window '^Quintarrow$' 200)
    check "a box says the file could not be analysed" test -n "$box"
    shot read-error-box
    # A key sent to the box's window by name would leave the keyboard of the next row's dialogs
    # astray: the box has the focus, and takes the key as a person's.
    [ -n "$box" ] && drv_wait_focus "$box" && xdotool key --clearmodifiers Return 2>/dev/null
    check "Enter closes the box" gone '^Quintarrow$'
    exit_program
    unmount_faultfs
}

# Sparse files of zeros with a marker at their end; their digests are literals.
big_row() {
    local file="$1" size="$2" expected="$3"
    truncate -s "$((size - 4))" "$file"
    printf 'tail' >>"$file"
    check "the main dialog appears" start || return 0
    analyse_and_save "$file" "$work/big-report.txt" 12000
    rm -f "$file"
    local skip='^$'
    if [ -n "${SHA1_EXACT_UP_TO:-}" ] && [ "$size" -gt "$SHA1_EXACT_UP_TO" ]; then
        echo "  (SHA1 not compared: the platform's own SHA-1 is exact only up to $SHA1_EXACT_UP_TO bytes)"
        skip='^SHA1: '
    fi
    check "the fields describe the whole file" \
        diff <(python3 "$here/expect.py" --fields "$work/big-report.txt" | tail -n +2 | grep -v "$skip") \
             <(grep -v "$skip" "$expected")
    exit_program
}

row_over_2gib() {
    big_row "$work/over-2gib.bin" $((5 << 29)) <(cat <<'EOF'
File Size: 2 GB.
File Ext: bin
CRC32: 0x1615116F
Entropy: 0.00
MD5: 204cebc2efa427124d89b239b2ad960c
SHA1: 34b83bb3ddcb626e29bfceb1dee29b7b9d284ef9
SHA256: 2c69d6e52f9fb11dd42c83ada344ac9739619cc2325223149c475122a8deafe4
SHA384: 2cc89dd8c4d99793ceb73e7f34d7353d6e6fb931f846a79a902aef3c23dbd44334dae5536235d4472315e4bce45b658f
SHA512: e6507f6957959c733aa179fc4692ebd34676a0ab28a103ec3ba697bd17f5ed32768b2e91b214ba5dc5c83ae5868f3306744ce400b38edc6b34b3aef5703841c8
EOF
)
}

row_over_4gib() {
    big_row "$work/over-4gib.bin" $(((1 << 32) + (1 << 20))) <(cat <<'EOF'
File Size: 4 GB.
File Ext: bin
CRC32: 0x9BD7E069
Entropy: 0.00
MD5: 6f87a52a58468365feb38ccffd1a2278
SHA1: 79ab8c30071a91d2e31a4d6ae4c4c855e6cc87dd
SHA256: 6063c77a74f9ac5c2a2edba39b60ede6e41f8d7af8d1a2afdc740cc8c52b211d
SHA384: 1c165fda6b5908bb9ba056c643064acd17a97b0cd3cb8ab2fd2fb8936cb93c8542b2fb6af1cb0c65e289f44f030fe994
SHA512: c09fc0b395dce734bb931d310a8d14d1c22eafbc3be9ca376ac1aee1cbc50ee75aace47573700dc4fb68623a3b3016176911ec6ae221cc89faed33c27dc1aa6c
EOF
)
}

# ---- the run ----

if [ $# -eq 0 ]; then
    mapfile -t rows < <(awk '$1 !~ /^#/ && $2 != "big" { print $1 }' <<<"$TABLE")
elif [ "$1" = big ]; then
    mapfile -t rows < <(awk '$1 !~ /^#/ && $2 == "big" { print $1 }' <<<"$TABLE")
else
    rows=("$@")
fi

# From here a failed step is a failed check, never the end of the run.
set +e
pid=""
passed_rows=0
failed_rows=0
for row in "${rows[@]}"; do
    cell=$(awk -v r="$row" -v c="$column" '$1 == r { print $c }' <<<"$TABLE")
    if [ -z "$cell" ]; then
        echo "table.sh: no row $row" >&2
        exit 2
    fi
    if [ "$cell" = - ]; then
        echo "-- $row: not a case on $platform"
        continue
    fi
    echo "-- $row ($platform)"
    before=$failed
    "row_$row"
    # Whatever a failed row left running goes before the next one starts.
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
    fi
    if [ "$cell" = xfail ]; then
        if [ "$failed" -gt "$before" ]; then
            echo "   expected failure: $row fails on $platform, as the table says"
            failed=$before
            passed_rows=$((passed_rows + 1))
        else
            echo "   UNEXPECTED PASS: $row now passes on $platform; make its cell yes"
            failed_rows=$((failed_rows + 1))
        fi
    elif [ "$failed" -gt "$before" ]; then
        failed_rows=$((failed_rows + 1))
    else
        passed_rows=$((passed_rows + 1))
    fi
done

echo "e2e table on $platform: $passed_rows rows as expected, $failed_rows not"
[ "$failed_rows" -eq 0 ]
