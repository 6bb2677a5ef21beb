# Dialog driver for the Linux program: its file dialogs are Qt's, where a full path typed into
# the file name box and Enter choose the file.

drv_launch() {
    unset QUINTARROW_VIEW QT_QPA_PLATFORM
    "$program" >"$artifacts/program.log" 2>&1 &
}

drv_units() { echo 32; }       # WCHAR is wchar_t, a whole code point
drv_code_page() { echo utf-8; }
drv_path() { printf '%s' "$1"; }

drv_type() {
    local text="$1"
    if LC_ALL=C.UTF-8 grep -qP '[^\x00-\x7f]' <<<"$text"; then
        printf '%s' "$text" | xclip -selection clipboard -i
        xdotool key --clearmodifiers ctrl+v
    else
        xdotool type --delay 15 "$text"
    fi
}

drv_stop() { :; }
