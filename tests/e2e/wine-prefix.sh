#!/usr/bin/env bash
# Makes the Wine prefix the Windows builds' end-to-end runs share: wineboot is slow, so it runs
# once, here, and not at each start of the program. Usage: wine-prefix.sh PREFIX
set -euo pipefail
export WINEPREFIX="$1"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/.quintarrow-ready" ]; then
    exit 0
fi
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
# wineboot wants a display for the few windows it may show.
xvfb-run -a -n $((100 + RANDOM % 800)) wineboot --init
wineserver --wait
touch "$WINEPREFIX/.quintarrow-ready"
