# Dialog driver for the Linux program: its file dialogs are Qt's, where a full path typed into
# the file name box and Enter choose the file.

drv_launch() {
    unset QUINTARROW_VIEW QT_QPA_PLATFORM
    "$program" "$@" >"$artifacts/program.log" 2>&1 &
}

drv_units() { echo 32; }       # WCHAR is wchar_t, a whole code point
drv_code_page() { echo utf-8; }
drv_path() { printf '%s' "$1"; }

# Text beyond ASCII is pasted rather than typed (see drv_type in table.sh).
DRV_UNTYPEABLE='[^\x00-\x7f]'

# Keys go to the window with the focus: waits (15 s at most) until that is the given one, and it
# takes input.
drv_wait_focus() { wait_until 150 has_focus "$1" && ready "$1"; }

drv_stop() { :; }
