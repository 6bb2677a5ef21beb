#!/usr/bin/env bash
# The Open dialog on a file system that does not answer (faultfs): a path typed into it, and Enter,
# leave the program's windows answering the window manager's ping, and the dialog and then the
# program close at a close request (hang-stat). Where the file system answers after a while
# (stall-stat), the typed path is then taken and the file analysed, as its saved report shows.
# Then going into a folder by the dialog's list (Enter on its row) on a mount that has stopped
# answering since the dialog listed it (stop-stat): the windows answer a ping meanwhile, also once
# a file listed there is chosen, the dialog shows it waits and closes at a close request; and where the mount answers again, the
# dialog goes into the folder and the file chosen there is analysed. Then the Open dialog, which
# opens in the folder of the file last chosen in it, and the Save As dialog, with that folder on a
# mount that has stopped answering since: they show, answer a ping, and close at Esc or a close
# request; and Backspace in the dialog's list to the folder above, on a mount that stopped
# answering once the dialog showed its folder, likewise.
# Needs FUSE (/dev/fuse and the right to mount), Xvfb and xdotool; skipped (77) without them.
# Usage: dialog_mount.sh PROGRAM FAULTFS ARTIFACT_DIR
set -uo pipefail
program="$(realpath "$1")"
faultfs="$(realpath "$2")"
artifacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$artifacts"

command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "dialog_mount.sh: no Xvfb or xdotool"; exit 77; }
source "$here/common.sh"
need_fuse
run_in_x_server "$0" "$@"

unset QUINTARROW_VIEW QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
private_runtime_dir "$work"
# Qt's file dialog keeps the folders it showed in its settings: those of earlier runs stay out.
export XDG_CONFIG_HOME="$work/config"
pid=""
trap 'unmount_faultfs; [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

mount_fs() { mount_faultfs "$faultfs" "$work/$1" "$artifacts/dialog-mount-faultfs.log" "$1"; }
shown() { [ -n "$(shown_windows "$pid" "$1")" ]; }  # shown REGEX: the window is up now
ping() { /usr/bin/python3 "$here/wmclient.py" ping "$1"; }
close() { /usr/bin/python3 "$here/wmclient.py" close "$1"; }
ends_with_0() { finish; pid=""; test "$code" = 0; }

# type_into DIALOG TEXT: TEXT typed into the dialog's name field, which has the keyboard focus as
# the dialog shows, once the dialog takes input; then Enter, once the dialog has handled every
# typed key (it answers the ping after them), as table.sh's choose does.
type_into() {
    wait_until 150 has_focus "$1" && ready "$1"
    xdotool key --clearmodifiers ctrl+a BackSpace 2>/dev/null
    xdotool type --delay 10 "$2" 2>/dev/null
    ready "$1"
    xdotool key Return 2>/dev/null
}

start_program() {
    launch "$artifacts/dialog-mount-program.log" env -C "$work" "$program" && main=$win && note_idle_cursor "$main"
}

# open_dialog KEY TITLE: the dialog that KEY in the main window opens. The key is let go of again
# (send_keys): the dialog takes the focus at the key, and a key the server still holds down is
# not typed again into the dialog's field (a name with an "s" in it lost it after Ctrl+S).
open_dialog() {
    send_keys "$main" "$1"
    local found
    found=$(program_window "$2" 100)
    [ -n "$found" ] && echo "$found"
}

# report_has_md5 REPORT FILE WHAT: the report saved (by Ctrl+S, its path typed) has the file's MD5.
report_has_md5() {
    local save expected
    save=$(open_dialog ctrl+s '^Save As$') || save=""
    check "Ctrl+S opens the Save As dialog" test -n "$save"
    [ -n "$save" ] && type_into "$save" "$1"
    wait_until 100 test -s "$1"
    expected=$(md5sum "$2" | cut -d' ' -f1)
    check "$3 was analysed: its report has its MD5" grep -qx "MD5: $expected" "$1"
}

# 1. A mount whose lookups never return.
if check "faultfs mounts (hang-stat)" mount_fs hang-stat; then
    timeout 1 stat "$mnt/file.bin" >/dev/null 2>&1
    check "looking the file up hangs" test $? = 124
    if check "the main dialog appears" start_program; then
        dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
        check "Ctrl+O opens the Open dialog" test -n "$dialog"
        if [ -n "$dialog" ]; then
            type_into "$dialog" "$mnt/file.bin"
            # The dialog answers the ping once it has handled the typed keys and Enter.
            check "with the path typed, the Open dialog answers a ping" ping "$dialog"
            check "with the path typed, the main window answers a ping" ping "$main"
            import -window root "$artifacts/dialog-hung-mount.png" 2>/dev/null || true
            check "the Open dialog stays, waiting for the file system" shown '^Open$'
            close "$dialog"
            check "the Open dialog closes at a close request" window_gone "$dialog"
            check "then the main window answers a ping" ping "$main"
        fi
        close "$main"
        check "the program ends with code 0 at a close request" ends_with_0
    fi
fi
unmount_faultfs

# 2. A mount that answers after a while: the path typed meanwhile is taken then.
if check "faultfs mounts (stall-stat)" mount_fs stall-stat; then
    if check "the main dialog appears" start_program; then
        dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
        check "Ctrl+O opens the Open dialog" test -n "$dialog"
        if [ -n "$dialog" ]; then
            type_into "$dialog" "$mnt/file.bin"
            check "while the file system is silent, the Open dialog answers a ping" ping "$dialog"
            check "and the main window too" ping "$main"
            check "and the Open dialog waits" shown '^Open$'
            kill -USR1 "$fs"
            check "once it answers, the Open dialog takes the path and closes" window_gone "$dialog"
            check "the file's results show" results_shown "$main" 300
            report_has_md5 "$work/report.txt" "$mnt/file.bin" "the file"
            cp "$work/report.txt" "$artifacts/dialog-mount-report.txt" 2>/dev/null || true
        fi
        close "$main"
        check "the program ends with code 0 at a close request" ends_with_0
    fi
fi
unmount_faultfs

# ---- going into a folder by the dialog's list ----

# answered NAME: the file system has answered a lookup of NAME (a path below its root), as the
# dialog's model asks when it lists the name.
answered() { grep -qx "answered $1" "$fslog"; }

# into_list DIALOG: the keyboard in the dialog's list, from the name field, which has it as the
# dialog shows.
into_list() {
    wait_until 150 has_focus "$1" && ready "$1"
    xdotool key shift+Tab 2>/dev/null
    ready "$1"
}

# enter_row DIALOG [NAME]: Enter on a row of the list, the one NAME begins (typed into the list,
# which chooses the first row that begins so), or the first row without NAME; once the dialog
# has handled the keys before Enter.
enter_row() {
    if [ -n "${2:-}" ]; then xdotool type --delay 10 "$2" 2>/dev/null; else xdotool key Home 2>/dev/null; fi
    ready "$1"
    xdotool key Return 2>/dev/null
}

# pointer_over WINDOW: the cursor the pointer shows over the dialog's list, as cursor.py words it.
# busy_over WINDOW: another cursor than the one taken there (idle) before the dialog went anywhere.
pointer_over() { xdotool mousemove --window "$1" 300 60 2>/dev/null; /usr/bin/python3 "$here/cursor.py" 2>/dev/null; }
busy_over() { [ "$(pointer_over "$1")" != "$idle" ]; }

# stopped_folder: the Open dialog, in the stop-stat mount, Enter on its folder's row once the
# mount has stopped answering; sets dialog (empty when it did not open) and idle.
stopped_folder() {
    dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
    check "Ctrl+O opens the Open dialog" test -n "$dialog" || return 1
    into_list "$dialog"
    idle=$(pointer_over "$dialog")
    enter_row "$dialog" stop-stat
    check "the mount's folder is listed in the dialog" wait_until 100 answered /folder
    ready "$dialog"
    stop_mount
    enter_row "$dialog"
}

# stop_mount: the stop-stat mount stops answering; a lookup there hangs from then on.
stop_mount() {
    kill -ALRM "$fs"
    check "the mount has taken the stop" wait_until 50 grep -qx stopped "$fslog"
    timeout 1 stat "$mnt/folder" >/dev/null 2>&1
    check "looking its folder up hangs" test $? = 124
}

mount_stop() {
    fslog="$artifacts/dialog-mount-stop-$1.log"
    rm -f "$fslog"
    mount_faultfs "$faultfs" "$work/stop-stat" "$fslog" stop-stat
}

# in_stop_mount N BODY: the stop-stat mount (its log numbered N) and the program started afresh,
# BODY run, then the program closed, which ends it with code 0, and the mount let go.
in_stop_mount() {
    if check "faultfs mounts (stop-stat)" mount_stop "$1"; then
        if check "the main dialog appears" start_program; then
            "$2"
            close "$main"
            check "the program ends with code 0 at a close request" ends_with_0
        fi
    fi
    unmount_faultfs
}

# 3. Going into the folder while the mount does not answer: the windows answer, the dialog closes.
into_silent_folder() {
    stopped_folder || return 0
    check "going into the silent folder, the Open dialog answers a ping" ping "$dialog"
    check "and the main window too" ping "$main"
    check "the Open dialog shows it waits (the busy pointer)" wait_until 50 busy_over "$dialog"
    # The next row, the file listed beside the folder, chosen meanwhile: its name is asked
    # about too.
    xdotool key Down 2>/dev/null
    check "choosing the listed file meanwhile, the Open dialog answers a ping" ping "$dialog"
    import -window root "$artifacts/dialog-stopped-folder.png" 2>/dev/null || true
    check "the Open dialog stays" shown '^Open$'
    close "$dialog"
    check "the Open dialog closes at a close request" window_gone "$dialog"
    check "then the main window answers a ping" ping "$main"
}
in_stop_mount 1 into_silent_folder

# 4. The mount answers again: the dialog goes into the folder, and the file chosen there is analysed.
into_folder_once_answered() {
    stopped_folder || return 0
    check "going into the silent folder, the Open dialog answers a ping" ping "$dialog"
    kill -USR1 "$fs"
    check "once the mount answers, the dialog lists the folder's file" wait_until 100 answered /folder/file.bin
    enter_row "$dialog"
    check "Enter on the file takes it and closes the Open dialog" window_gone "$dialog"
    check "the file's results show" results_shown "$main" 300
    report_has_md5 "$work/report-folder.txt" "$mnt/folder/file.bin" "the folder's file"
}
in_stop_mount 2 into_folder_once_answered

# answers_then_closes WINDOW TITLE: the dialog answers a ping, and so does the main window; then it
# closes at a close request.
answers_then_closes() {
    check "the $2 dialog answers a ping" ping "$1"
    check "and the main window too" ping "$main"
    close "$1"
    check "the $2 dialog closes at a close request" window_gone "$1"
}

# 5. A file chosen in the mount, analysed; then the mount stops answering, and the next Open dialog,
# which opens in the file's folder, and a Save As dialog, leave the windows answering.
dialogs_after_stop() {
    dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
    check "Ctrl+O opens the Open dialog" test -n "$dialog" || return 0
    type_into "$dialog" "$mnt/folder/file.bin"
    check "the file in the mount is taken" window_gone "$dialog"
    check "the file's results show" results_shown "$main" 300
    stop_mount
    dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
    if check "Ctrl+O opens the Open dialog, its folder silent" test -n "$dialog"; then
        check "the Open dialog answers a ping" ping "$dialog"
        check "and the main window too" ping "$main"
        wait_until 150 has_focus "$dialog" && ready "$dialog"
        send_keys "$dialog" Escape
        check "the Open dialog closes at Esc" window_gone "$dialog"
    fi
    dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
    check "Ctrl+O opens the Open dialog again" test -n "$dialog" && answers_then_closes "$dialog" Open
    save=$(open_dialog ctrl+s '^Save As$') || save=""
    if check "Ctrl+S opens the Save As dialog" test -n "$save"; then
        type_into "$save" "$mnt/folder/report.txt"
        check "with a path in the silent mount entered, the Save As dialog stays" shown '^Save As$'
        answers_then_closes "$save" "Save As"
    fi
    check "then the main window answers a ping" ping "$main"
}
in_stop_mount 3 dialogs_after_stop

# 6. Backspace in the list, to the mount's root, once the mount has stopped answering while the
# dialog showed its folder (gone to by its path typed and Enter).
up_to_silent_root() {
    dialog=$(open_dialog ctrl+o '^Open$') || dialog=""
    check "Ctrl+O opens the Open dialog" test -n "$dialog" || return 0
    type_into "$dialog" "$mnt/folder"
    check "the dialog goes into the typed folder and lists its file" wait_until 100 answered /folder/file.bin
    ready "$dialog"
    into_list "$dialog"
    idle=$(pointer_over "$dialog")
    stop_mount
    xdotool key BackSpace 2>/dev/null
    check "going up to the silent mount's root, the Open dialog shows it waits (the busy pointer)" \
        wait_until 50 busy_over "$dialog"
    answers_then_closes "$dialog" Open
    check "then the main window answers a ping" ping "$main"
}
in_stop_mount 4 up_to_silent_root

echo "e2e dialog mount: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
