#!/bin/bash
# A usage error ends the program with code 2 and one line on stderr, whether or not there is a
# display to show a window on; --help still ends with 0 without one.
# Usage: usage_exit.sh PROGRAM
set -u
program=$1
failures=0
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

# run WHERE EXPECTED ARGS...: runs the program in the environment WHERE names.
run() {
    local where=$1 expected=$2
    shift 2
    local -a env_args=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QUINTARROW_VIEW)
    case $where in
    none) ;;
    offscreen) env_args+=(QT_QPA_PLATFORM=offscreen) ;;
    null) env_args+=(QUINTARROW_VIEW=null) ;;
    esac
    local err
    err=$(mktemp)
    "${env_args[@]}" XDG_RUNTIME_DIR="$runtime" "$program" "$@" </dev/null >/dev/null 2>"$err"
    local code=$?
    local lines
    lines=$(grep -c '^quintarrow: ' "$err")
    if [ "$code" != "$expected" ] || { [ "$expected" = 2 ] && [ "$lines" != 1 ]; }; then
        echo "FAIL: $where $*: exit $code (expected $expected), stderr:"
        sed 's/^/    /' "$err"
        failures=$((failures + 1))
    else
        echo "ok: $where $*: exit $code"
    fi
    rm -f "$err"
}

for where in none offscreen null; do
    run "$where" 2 --bogus
    run "$where" 2 -x file
    run "$where" 2 one two
    run "$where" 2 -- one two
done
run none 0 --help
run none 0 --version
exit $((failures > 0))
