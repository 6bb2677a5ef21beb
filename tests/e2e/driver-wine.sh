# Dialog driver for the Windows program under Wine. Its file dialogs are Windows' own (Wine's
# comdlg32): the focus starts in the File name box, where a full path is typed and Enter pressed.
# Paths are Wine's view of the Linux file system, drive Z: being its root.

: "${WINEPREFIX:?set WINEPREFIX to a Wine prefix made by wine-prefix.sh}"
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The locale decides Wine's ANSI code page; this one gives cp1252 whatever the machine's is.
export LC_ALL=C.UTF-8

WINE_UNITS=16          # WCHAR is a UTF-16 code unit
WINE_CODE_PAGE=cp1252  # the ANSI code page Wine gives an English locale

# Wine's CryptoAPI SHA-1 keeps the message length in bits in 32 bits, so past 512 MiB its digest
# is not SHA-1's (Windows' is): the rows of bigger files leave that one field out.
SHA1_EXACT_UP_TO=$((1 << 29))

drv_launch() { wine "$program" "$@" >"$artifacts/program.log" 2>&1 & }

drv_units() { echo "$WINE_UNITS"; }
drv_code_page() { echo "$WINE_CODE_PAGE"; }

# The path as the program's path field holds it: Z:\tmp\x for /tmp/x.
drv_path() { printf 'Z:%s' "${1//\//\\}"; }

# Text beyond Latin-1 is pasted rather than typed (see drv_type in table.sh).
DRV_UNTYPEABLE='[^\x00-\xff]'

# Wine gives a new dialog the focus itself, and keeps it from X (which sees no focus window
# without a window manager): the dialog takes its keys once it answers a ping, which Wine answers
# from the dialog's thread after the messages of its creation.
drv_wait_focus() { ready "$1"; }

drv_stop() {
    wineserver -k 2>/dev/null || true
    rm -f "${E2E_PROBE:-}"
}

# drv_results_now WINDOW: the program's main dialog takes input again (no pass holds it) and its
# SHA-512 field has its text, as the dialog itself says (probe.c, built with the cross compiler on
# first use: what is on the screen may still be another window's pixels until Wine repaints).
drv_results_now() {
    if [ -z "${E2E_PROBE:-}" ]; then
        local c
        for c in x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc; do
            command -v "$c" >/dev/null || continue
            E2E_PROBE="${TMPDIR:-/tmp}/quintarrow-e2e-probe-$$.exe"
            "$c" -municode -O2 -Wall -o "$E2E_PROBE" "$E2E_HERE/probe.c" || return 1
            break
        done
        [ -n "${E2E_PROBE:-}" ] || { echo "driver-wine.sh: no MinGW compiler for probe.c" >&2; return 1; }
    fi
    wine "$E2E_PROBE" results "Free Quintarrow" "$(idc IDC_SHA512)" >/dev/null 2>&1
}
