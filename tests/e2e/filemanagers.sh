#!/usr/bin/env bash
# The desktop entry and the file managers' "Identify with Quintarrow" entries as `cmake --install`
# puts them, under Xvfb. Each is checked by its own format's rules (desktop-file-validate, and
# menus.py for the keys each file manager reads), then its command is run, as its file manager
# runs it, on names with spaces, other scripts, a leading dash, quotes and "$(...)" selected
# together: each file gets a window of its own, at a place of its own, that analyses exactly that
# file. On a clean profile the program is not the opener of files of unknown type.
# Usage: filemanagers.sh CMAKE BUILD_DIR ARTIFACT_DIR
set -euo pipefail
cmake="$1"
build="$(cd "$2" && pwd)"
artifacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

source "$here/common.sh"
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM XDG_CURRENT_DESKTOP DESKTOP_SESSION
work="$(mktemp -d)"
started=()  # the programs the entries started, ended at the latest when the script ends
cleanup() {
    local p
    for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# A runtime folder of our own, so that the toolkit has nothing to say on the error stream.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$artifacts/filemanagers-install.log"
share="$prefix/share"
export PATH="$prefix/bin:$PATH"

# The system's Python, which Debian's python3-gi is for, wherever another one stands first in PATH.
python=""
for p in python3 /usr/bin/python3; do
    if "$p" -c 'from gi.repository import Gio' 2>/dev/null; then python="$p"; break; fi
done
[ -n "$python" ] || { echo "filemanagers.sh: no python3 with python3-gi" >&2; exit 1; }

# 1. The files each format has a validator for.
entry="$share/applications/io.github.quintarrow.Quintarrow.desktop"
check "the desktop entry is valid" desktop-file-validate "$entry"
check "the GNOME Files extension compiles" env PYTHONPYCACHEPREFIX="$work/pycache" \
    "$python" -m py_compile "$share/nautilus-python/extensions/quintarrow.py"

# 2. A clean profile, its menus read as a package's triggers leave them: the desktop entry claims
# no type, so the program is not what opens a file of unknown type.
update-desktop-database "$share/applications"
default=$(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
          XDG_DATA_DIRS="$share:/usr/share" XDG_CONFIG_DIRS=/etc/xdg xdg-mime query default application/octet-stream)
echo "xdg-mime query default application/octet-stream: '$default'"
check "the program is not the default opener of unknown files" \
    test "$default" != io.github.quintarrow.Quintarrow.desktop

# 3. The entries run on files selected together.
names=("with space.bin" "café ü 日本.bin" "-dash.bin" "--version" "quote\"double'single.bin" '$(touch pwned).bin')
mkdir "$work/files" "$work/cwd"
declare -A sha
paths=()
for name in "${names[@]}"; do
    path="$work/files/$name"
    printf '%s\n' "$name" >"$path"  # each file's digest differs
    sha[$path]=$(sha256sum <"$path" | cut -d' ' -f1)
    paths+=("$path")
done

shown() { xdotool search --all --onlyvisible --name '^Free Quintarrow$' 2>/dev/null || true; }

# wait_windows N: true once N main windows are shown (30 s at most) and each takes input.
wait_windows() {
    local w
    count_is() { [ "$(shown | wc -l)" -eq "$1" ]; }
    wait_until 300 count_is "$1" || { echo "  $(shown | wc -l) windows, not $1"; return 1; }
    for w in $(shown); do ready "$w" || { echo "  $w takes no input"; return 1; }; done
}

# on_top WINDOW: the window is raised, and true once it is the one under the pointer at each
# field read from it (the windows overlap, and a click goes to the one on top).
under_pointer_is() {
    # shellcheck disable=SC2034  # all that getmouselocation sets, kept local
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    [ "${WINDOW:-}" = "$1" ]
}
on_top() {
    local control
    xdotool windowraise "$1" 2>/dev/null || true
    for control in IDC_PATH IDC_SHA256; do
        # shellcheck disable=SC2046
        xdotool mousemove --window "$1" $(control_point "$1" IDD_MAIN "$control") 2>/dev/null
        wait_until 100 under_pointer_is "$1" || return 1
    done
}

places_differ() {
    local w
    local -a places=()
    for w in $(shown); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        places+=("$X,$Y")
    done
    echo "  at ${places[*]}"
    [ "$(printf '%s\n' "${places[@]}" | sort -u | wc -l)" -eq "${#places[@]}" ]
}

# Each window shows the path of one of the files and that file's SHA-256, and every file has one.
each_file_analysed() {
    local w path got
    local -A seen=()
    for w in $(shown); do
        on_top "$w" || { echo "  $w is not on top once raised"; return 1; }
        path=$(field_text "$w" IDC_PATH)
        got=$(field_text "$w" IDC_SHA256)
        [ -n "$path" ] && [ -n "${sha[$path]+set}" ] || { echo "  a window shows '$path'"; return 1; }
        [ "$got" = "${sha[$path]}" ] || { echo "  '$path' shows SHA-256 '$got'"; return 1; }
        [ -z "${seen[$path]+set}" ] || { echo "  '$path' twice"; return 1; }
        seen[$path]=1
    done
    [ "${#seen[@]}" -eq "${#paths[@]}" ] || { echo "  ${#seen[@]} of ${#paths[@]} files shown"; return 1; }
}

# Ctrl+Q in each window; true once all of them have ended.
close_all() {
    local w p
    local -a pids=()
    for w in $(shown); do
        p=$(xdotool getwindowpid "$w" 2>/dev/null) && pids+=("$p") && started+=("$p")
        send_keys "$w" ctrl+q
    done
    all_ended() {
        local p
        for p in "$@"; do ended "$p" || return 1; done
    }
    wait_until 100 all_ended "${pids[@]}"
}

formats=(
    "desktop:$entry"
    "dolphin:$share/kio/servicemenus/quintarrow.desktop"
    "nemo:$share/nemo/actions/quintarrow.nemo_action"
    "caja:$share/file-manager/actions/quintarrow.desktop"
    "nautilus:$share/nautilus-python/extensions/quintarrow.py"
)
for item in "${formats[@]}"; do
    format="${item%%:*}"
    file="${item#*:}"
    check "$format: the entry is read by its format's rules and run" \
        bash -c 'cd "$1" && shift && exec "$@"' sh "$work/cwd" "$python" "$here/menus.py" "$format" "$file" "${paths[@]}"
    check "$format: a window for each of ${#paths[@]} files" wait_windows "${#paths[@]}"
    import -window root "$artifacts/filemanagers-$format.png" 2>/dev/null || true
    check "$format: the windows open at different places" places_differ
    check "$format: each window analyses exactly its file" each_file_analysed
    check "$format: Ctrl+Q ends every copy" close_all
    check "$format: no name ran as a command" test ! -e "$work/cwd/pwned" -a ! -e "$work/files/pwned"
done

echo "file manager e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
