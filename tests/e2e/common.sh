# Shared by the end-to-end scripts, which source it: checks counted by name, and the program's
# main window and its end waited for as a person would.

passed=0
failed=0
check() {  # check NAME CONDITION...
    local name="$1"
    shift
    if "$@"; then
        echo "ok: $name"
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        failed=$((failed + 1))
    fi
}

# main_window PID: prints the X window of the program's main dialog once it is there (10 s at most).
main_window() {
    local win
    for _ in $(seq 100); do
        win=$(xdotool search --all --pid "$1" --name '^Free Quintarrow$' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && { echo "$win"; return 0; }
        sleep 0.1
    done
    return 1
}

# finish: waits for the program ($pid) to end, 10 s at most; sets code, "timeout" when it had to be
# killed.
finish() {
    code=timeout
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && code=0 || code=$?
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
