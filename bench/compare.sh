#!/usr/bin/env bash
# Times the Select pass (pass_once) against the coreutils digest tools on the same file, with
# hyperfine when it is installed and with bash's time otherwise.
#   bench/compare.sh BUILD_DIR [SIZE_MIB]
set -euo pipefail

build=${1:?usage: compare.sh BUILD_DIR [SIZE_MIB]}
size_mib=${2:-256}
runner="$build/bench/pass_once"
[ -x "$runner" ] || { echo "no $runner: build the pass_once target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/sample.bin"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$file"

# The results must agree before their times mean anything.
mapfile -t shown < <("$runner" "$file")
i=3
for tool in md5sum sha1sum sha256sum sha384sum sha512sum; do
    peer=$("$tool" "$file" | cut -d' ' -f1)
    [ "${shown[$i]}" = "$peer" ] || { echo "$tool disagrees: ${shown[$i]} vs $peer" >&2; exit 1; }
    i=$((i + 1))
done
echo "results agree with the coreutils tools on $size_mib MiB"

all_five="md5sum '$file' >/dev/null; sha1sum '$file' >/dev/null; sha256sum '$file' >/dev/null; sha384sum '$file' >/dev/null; sha512sum '$file' >/dev/null"
commands=("'$runner' '$file'" "md5sum '$file'" "sha1sum '$file'" "sha256sum '$file'" "sha384sum '$file'"
          "sha512sum '$file'" "$all_five")
names=("quintarrow pass (9 results)" "md5sum" "sha1sum" "sha256sum" "sha384sum" "sha512sum"
       "the five *sum tools one after another")

if command -v hyperfine >/dev/null; then
    args=()
    for k in "${!commands[@]}"; do
        args+=(--command-name "${names[$k]}" "${commands[$k]}")
    done
    hyperfine --warmup 1 --runs "${RUNS:-5}" --output=null "${args[@]}"
else
    for k in "${!commands[@]}"; do
        echo "== ${names[$k]}"
        bash -c "${commands[$k]} >/dev/null" # warm the page cache
        TIMEFORMAT="   %R s real, %U s user, %S s system"
        time bash -c "${commands[$k]} >/dev/null"
    done
fi
