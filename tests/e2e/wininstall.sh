#!/usr/bin/env bash
# The Windows installer as a user runs it, under Wine: a silent install puts the program, its
# texts, the Start menu entry, "Identify with Quintarrow" and the installed-apps entry in place;
# the Explorer entry's command, read from the registry and started as Explorer starts it for two
# files selected together, analyses in a window of its own, at a place of its own, exactly the file
# it names, whatever its name holds; an install while the program runs fails and changes nothing;
# a second install replaces the first; and the silent uninstall leaves none of it, and takes
# nothing else.
# Usage: wininstall.sh INSTALLER ARTIFACT_DIR   (WINEPREFIX: a prefix made by wine-prefix.sh)
set -euo pipefail
installer="$1"
artifacts="$2"
if [ ! -f "$installer" ]; then
    echo "wininstall.sh: no installer at $installer (scripts/build-windows makes it with NSIS's makensis)"
    exit 77
fi
installer="$(realpath "$installer")"
# The program the installer holds, as scripts/build-windows staged it for makensis.
staged="$(dirname "$installer")/installer/stage/quintarrow.exe"
compiler=""
for c in i686-w64-mingw32-gcc-posix i686-w64-mingw32-gcc; do
    command -v "$c" >/dev/null && { compiler="$c"; break; }
done
if [ -z "$compiler" ]; then
    echo "wininstall.sh: no i686-w64-mingw32-gcc for the starter of command lines"
    exit 77
fi
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"
run_in_x_server "$0" "$@"
source "$here/driver-wine.sh"
# Wine's menu builder would write desktop entries under $HOME for the Start menu shortcut: off,
# and a home of our own all the same.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
work="$(mktemp -d "${TMPDIR:-/tmp}/quintarrow-wininstall.XXXXXX")"
export HOME="$work/home"
mkdir -p "$HOME"

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quintarrow'
verb_key='HKCU\Software\Classes\*\shell\Quintarrow.Identify'

# reg_value KEY NAME: a value of a key as `wine reg query` shows it, empty when there is none;
# NAME "" is the key's default value.
reg_value() {
    local out
    if [ -z "$2" ]; then
        out=$(wine reg query "$1" /ve 2>/dev/null) || return 0
        tr -d '\r' <<<"$out" | sed -n 's/^    (Default)    REG_[A-Z_]*    //p'
    else
        out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 0
        tr -d '\r' <<<"$out" | sed -n "s/^    $2    REG_[A-Z_]*    //p"
    fi
}
no_key() { ! wine reg query "$1" >/dev/null 2>&1; }

# The keys of the user's registry, and the files of the prefix's drive C:, once the wineserver has
# written them out (it does when the last program of the prefix has ended). The keys leave out
# Console: Windows' own console settings, which every Windows profile has and Wine makes the first
# time a console program starts in a prefix (the uninstaller's clean-up starts cmd.exe).
keys() {
    wineserver --wait
    sed -n 's/^\(\[[^]]*\]\).*/\1/p' "$WINEPREFIX/user.reg" | grep -v '^\[Console[]\\]' | LC_ALL=C sort
}
# The files of drive C: outside Windows' own folder (the uninstaller's copy in %TEMP% included).
files() {
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print) | LC_ALL=C sort
}

# If a check failed with the program installed, the prefix (shared with the other Windows runs)
# gets it uninstalled all the same.
cleanup() {
    local quiet
    quiet=$(reg_value "$uninstall_key" QuietUninstallString 2>/dev/null || true)
    if [ -n "$quiet" ]; then
        printf '%s' "$quiet" >"$work/cleanup.cmd"
        wine "$work/start_command.exe" "$(drv_path "$work/cleanup.cmd")" >/dev/null 2>&1 || true
        wineserver --wait 2>/dev/null || true
    fi
    drv_stop
    rm -rf "$work"
}
trap cleanup EXIT

"$compiler" -municode -O2 -Wall -Wextra -o "$work/start_command.exe" "$here/start_command.c"

# wine_field_text CONTROL: the text of a field of the main dialog ($win), through the clipboard.
# Wine takes no keys sent to a window by name, so the field is clicked and the keys typed as a
# person would (Home, Shift+End, Ctrl+C) once the window takes input; the text is then waited for
# on the clipboard, set to a mark of ours first (10 s at most). xclip, which holds the clipboard
# in the background, must not hold this function's output open.
wine_field_text() {
    local mark="quintarrow-e2e-nothing-copied-$RANDOM" text=""
    printf '%s' "$mark" | xclip -selection clipboard >/dev/null 2>&1
    click_main "$1"
    ready "$win"
    xdotool key --clearmodifiers Home shift+End ctrl+c
    copied() { text=$(xclip -o -selection clipboard 2>/dev/null); [ "$text" != "$mark" ]; }
    wait_until 100 copied && printf '%s' "$text"
}

# start_command TEXT: starts the command line in the background as Explorer would; pid is the
# starter's, which ends with the started program and its exit code.
start_command() {
    printf '%s' "$1" >"$work/command.txt"
    wine "$work/start_command.exe" "$(drv_path "$work/command.txt")" >>"$artifacts/program.log" 2>&1 &
    pid=$!
}

set +e
wineserver --wait
# A copy left by a run that was cut short is uninstalled on the way out, for the next run.
check "the prefix holds no Quintarrow yet" no_key "$uninstall_key" || exit 1
keys >"$work/keys-before"
files >"$work/files-before"

# ---- install ----

wine "$installer" /S >"$artifacts/install.log" 2>&1
code=$?
wineserver --wait
check "the silent install ends with 0" test "$code" = 0
location=$(reg_value "$uninstall_key" InstallLocation)
echo "InstallLocation: $location"
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
check "it installs into %LOCALAPPDATA%\\Programs\\Quintarrow" test "$location" = "$local_app_data\\Programs\\Quintarrow"
folder=$(winepath -u "$location" 2>/dev/null)
listing=$(cd "$folder" 2>/dev/null && ls | LC_ALL=C sort | tr '\n' ' ')
check "the folder holds the program, its texts and the uninstaller" \
    test "$listing" = "LICENSE.txt README.txt quintarrow.exe uninstall.exe "
check "the program is the built one" cmp "$folder/quintarrow.exe" "$staged"
check "the README tells how to uninstall" grep -q 'To uninstall' "$folder/README.txt"
check "the README has Windows' line ends" grep -q $'\r$' "$folder/README.txt"
programs=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
check "the Start menu has the shortcut" test -s "$programs/Quintarrow.lnk"

exe="$location\\quintarrow.exe"
wine reg query "$uninstall_key" | tr -d '\r' | tee "$artifacts/uninstall-key.txt"
check "the installed-apps entry names the program" test "$(reg_value "$uninstall_key" DisplayName)" = Quintarrow
check "with its icon" test "$(reg_value "$uninstall_key" DisplayIcon)" = "$exe,0"
check "its version" test "$(reg_value "$uninstall_key" DisplayVersion)" = 1.0.0.2
check "its publisher" test "$(reg_value "$uninstall_key" Publisher)" = "Quintarrow developers"
check "and its uninstaller, silent as well" test "$(reg_value "$uninstall_key" UninstallString)" = "\"$location\\uninstall.exe\"" -a \
    "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$location\\uninstall.exe\" /S"
wine reg query "$verb_key" /s | tr -d '\r' | tee "$artifacts/verb-key.txt"
check "the Explorer entry is \"Identify with Quintarrow\"" test "$(reg_value "$verb_key" "")" = "Identify with Quintarrow"
check "with the program's icon" test "$(reg_value "$verb_key" Icon)" = "$exe,0"
check "one copy a file, for up to 15 files" test "$(reg_value "$verb_key" MultiSelectModel)" = Document

# ---- the Explorer entry, on two files selected together ----

# One name with spaces, &, %, ' and characters beyond ASCII, one that begins with a dash. Explorer
# starts the command once for each, with the file's path put in place of %1 as it is.
command=$(reg_value "$verb_key\\command" "")
echo "command: $command"
mkdir -p "$work/files"
targets=("$work/files/a b & 100%PATH% %1 it's café 日本.bin" "$work/files/-x second.bin")
printf 'the first file the entry names\n' >"${targets[0]}"
printf 'the second file\n' >"${targets[1]}"
printf 'another file\n' >"$work/files/a"  # what a name cut at its first space would be
starters=()
analysed=()
for target in "${targets[@]}"; do
    line=$(python3 -c 'import sys; print(sys.argv[1].replace("%1", sys.argv[2], 1), end="")' \
           "$command" "$(drv_path "$target")")
    echo "started: $line"
    start_command "$line"
    starters+=("$pid")
done
# The programs are processes of Wine's own, not the starters: their windows are found by title.
shown() { xdotool search --onlyvisible --name '^Free Quintarrow$' 2>/dev/null || true; }
two_shown() { [ "$(shown | wc -l)" -ge 2 ]; }
wait_until 300 two_shown
windows=($(shown))
import -window root "$artifacts/entry.png" 2>/dev/null || true
if check "the entry's command opens a window for each file" test "${#windows[@]}" = 2; then
    places=()
    for win in "${windows[@]}"; do
        # Read once the window takes input and shows its results.
        ready "$win" && results_shown "$win" 150
        path_text=$(wine_field_text IDC_PATH)
        sum_text=$(wine_field_text IDC_SHA256)
        echo "path field: $path_text"
        echo "SHA-256 field: $sum_text"
        for target in "${targets[@]}"; do
            [ "$path_text" = "$(drv_path "$target")" ] || continue
            check "a window analyses $(basename "$target") with its SHA-256" test "$sum_text" = "$(sha256sum <"$target" | cut -d' ' -f1)"
            analysed+=("$target")
        done
        eval "$(xdotool getwindowgeometry --shell "$win")"
        places+=("$X,$Y")
    done
    check "each file has its window" test "${#analysed[@]}" = 2 -a "${analysed[0]:-}" != "${analysed[1]:-}"
    echo "places: ${places[*]}"
    check "the two open at places of their own" test "${places[0]}" != "${places[1]}"
    # Ctrl+Q in each, its path field clicked first: the copies overlap, and the one at the
    # template's place may have its Exit button under the other.
    for win in "${windows[@]}"; do
        click_main IDC_PATH
        ready "$win" && xdotool key --clearmodifiers ctrl+q
    done
    for pid in "${starters[@]}"; do
        finish
        check "Exit ends its copy with 0" test "$code" = 0
    done
fi
# Whatever a failed check left running ends before the next install.
wineserver -k 2>/dev/null
wineserver --wait

# ---- a second install while the program runs, then over the first ----

# A running program cannot be replaced: the silent install says so by its exit code, and changes
# nothing.
wine "$folder/quintarrow.exe" >>"$artifacts/program.log" 2>&1 &
pid=$!
win=$(any_window '^Free Quintarrow$' 300)
check "the installed program starts" test -n "$win" && check "its window takes input" ready "$win"
if [ -n "$win" ]; then
    wine "$installer" /S >>"$artifacts/install.log" 2>&1
    code=$?
    check "installing while it runs fails (exit code $code)" test "$code" != 0
    check "and leaves the installed program as it was" cmp "$folder/quintarrow.exe" "$staged"
    click_main IDC_PATH
    ready "$win" && xdotool key --clearmodifiers ctrl+q
    finish
    check "Ctrl+Q ends it with 0" test "$code" = 0
fi
wineserver -k 2>/dev/null
wineserver --wait


printf 'an older program\n' >"$folder/quintarrow.exe"
printf 'an older README\n' >"$folder/README.txt"
wine "$installer" /S >>"$artifacts/install.log" 2>&1
code=$?
wineserver --wait
check "installing again over the installed copy ends with 0" test "$code" = 0
check "and replaces its program" cmp "$folder/quintarrow.exe" "$staged"
check "and its README" grep -q 'To uninstall' "$folder/README.txt"
check "in the same place, under one entry" test "$(reg_value "$uninstall_key" InstallLocation)" = "$location"
check "the Explorer entry is the same" test "$(reg_value "$verb_key\\command" "")" = "$command"

# ---- uninstall ----

# Settings starts the silent uninstaller as Explorer starts a command; it hands its work to a
# copy of itself in %TEMP% and returns at once: the wineserver's end is when that copy is done.
quiet=$(reg_value "$uninstall_key" QuietUninstallString)
start_command "$quiet"
wait "$pid"
code=$?
wineserver --wait
check "the silent uninstaller ends with 0" test "$code" = 0
check "the program's folder is gone" test ! -e "$folder"
check "the Start menu shortcut is gone" test ! -e "$programs/Quintarrow.lnk"
check "the installed-apps entry is gone" no_key "$uninstall_key"
check "the Explorer entry is gone" no_key "$verb_key"
keys >"$work/keys-after"
check "the user's registry has the keys it had before, no more and no fewer" \
    diff "$work/keys-before" "$work/keys-after"
files >"$work/files-after"
check "drive C: has the files it had before, no more and no fewer" \
    diff "$work/files-before" "$work/files-after"

echo "Windows installer e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
