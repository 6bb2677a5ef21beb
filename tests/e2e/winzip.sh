#!/usr/bin/env bash
# The Windows program's portable zip as a Windows user gets it: it holds one folder with the
# program, its licence and its README, and the program runs from that folder alone, under Wine.
# Usage: winzip.sh ZIP ARTIFACT_DIR   (WINEPREFIX: a prefix made by wine-prefix.sh)
set -euo pipefail
zip="$1"
artifacts="$2"
if [ ! -f "$zip" ]; then
    echo "winzip.sh: no zip at $zip (scripts/build-windows packs it)"
    exit 77
fi
zip="$(realpath "$zip")"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"
run_in_x_server "$0" "$@"
source "$here/driver-wine.sh"

work="$(mktemp -d)"
trap 'drv_stop; rm -rf "$work"' EXIT
folder="$(basename "$zip" .zip)"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
echo "$listing"
want=$(printf "%s/%s\n" "$folder" LICENSE.txt "$folder" README.txt "$folder" quintarrow.exe)
check "the zip holds the program, its licence and its README in one folder" test "$listing" = "$want"
unzip -q "$zip" -d "$work"
check "the README says it needs no installation" grep -q 'needs no installation' "$work/$folder/README.txt"
check "the texts have Windows' line ends" grep -q $'\r$' "$work/$folder/README.txt"

# --version: Wine may give the program the output stream it was started with, where the version
# is printed, or none, when a message box shows it until it is closed. Either way it ends with 0.
log="$artifacts/winzip-program.log"
(cd "$work/$folder" && exec wine quintarrow.exe --version) >"$log" 2>&1 &
pid=$!
box=""
box_or_end() {
    box=$(xdotool search --onlyvisible --name '^Quintarrow$' 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] || ended "$pid"
}
wait_until 300 box_or_end || true
if [ -n "$box" ]; then
    # Return once the box takes input.
    ready "$box" || true
    import -window root "$artifacts/winzip-version.png" 2>/dev/null || true
    send_keys "$box" Return
fi
finish
check "quintarrow.exe from the zip runs and tells its version" \
    bash -c '[ -n "$1" ] || grep -qx "Quintarrow [0-9.]*" "$2"' sh "$box" "$log"
check "and exits 0" test "$code" = 0

echo "Windows zip e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
