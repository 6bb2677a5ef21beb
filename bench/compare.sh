#!/usr/bin/env bash
# Times the program's whole Select pass (pass_once: the real code path, headless) against its
# peers on one generated file: RHash computing the same six checksums in one process, the
# coreutils digest tools one after another, and the limit, the slowest single `openssl dgst`
# of the five digests. The commands run in turn (A B C ... A B C ...), ROUNDS times (5 by
# default), and each one's median time and peak memory are printed, then the two ratios. Last,
# the true bound of a pass on N cores: each analyser's speed alone, on one core (`openssl speed`
# for the digests, the analyser bench for the CRC-32 and the entropy), as its time over the file;
# bound = max(slowest, sum / N), and ours/bound.
#   bench/compare.sh BUILD_DIR [MiB]       (1024 MiB by default)
#   CORES=2   runs everything on two cores (taskset)
#   ROUNDS=N  rounds of the commands (at least 5 is sensible on a busy machine)
set -euo pipefail

build=${1:?usage: compare.sh BUILD_DIR [MiB]}
size_mib=${2:-1024}
rounds=${ROUNDS:-5}
runner="$build/bench/pass_once"
analysers="$build/bench/analysis_bench"
[ -x "$runner" ] || { echo "no $runner: build the pass_once target first" >&2; exit 1; }
[ -x "$analysers" ] || { echo "no $analysers: build the analysis_bench target first" >&2; exit 1; }
for tool in rhash openssl /usr/bin/time python3 md5sum; do
    command -v "$tool" >/dev/null || { echo "compare.sh needs $tool" >&2; exit 1; }
done

pin=()
one=(taskset -c "$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')")
cores=$(nproc)
if [ -n "${CORES:-}" ]; then
    last=$((CORES - 1))
    pin=(taskset -c "0-$last")
    one=(taskset -c 0)
    cores=$CORES
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/sample.bin"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$file"
head -c "$((64 * 1024 * 1024))" "$file" >"$work/prefix.bin"

# ---------------------------------------------------------------------------------------------
# The results must agree before their times mean anything. pass_once prints each field as its
# name, a tab and its text.
declare -A shown prefix_shown
while IFS=$'\t' read -r name text; do shown[$name]=$text; done < <("$runner" "$file")
read -r crc md5 sha1 sha256 sha384 sha512 < <(rhash --printf '%c %m %h %{sha-256} %{sha-384} %{sha-512}\n' "$file")
agree() {  # what we show, what a peer says, the peer's name
    [ "$1" = "$2" ] || { echo "$3 disagrees: ours $1, theirs $2" >&2; exit 1; }
}
names=(md5 sha1 sha256 sha384 sha512)
fields=(MD5 SHA-1 SHA-256 SHA-384 SHA-512)
peers=("$md5" "$sha1" "$sha256" "$sha384" "$sha512")
for i in 0 1 2 3 4; do
    ours=${shown[${fields[$i]}]:-}
    agree "$ours" "${peers[$i]}" "rhash ${names[$i]}"
    agree "$ours" "$("${names[$i]}sum" "$file" | cut -d' ' -f1)" "${names[$i]}sum"
    agree "$ours" "$(openssl dgst -"${names[$i]}" -r "$file" | cut -d' ' -f1)" "openssl ${names[$i]}"
done
agree "${shown[CRC-32]:-}" "0x$(printf '%X' "0x$crc")" "rhash crc32"
agree "${shown[CRC-32]:-}" "$(python3 -c 'import sys, zlib
crc = 0
with open(sys.argv[1], "rb") as f:
    for piece in iter(lambda: f.read(1 << 24), b""):
        crc = zlib.crc32(piece, crc)
print("0x%X" % crc)' "$file")" "zlib crc32"
# The entropy by an independent count, over the first 64 MiB (counting a GiB in Python is slow).
while IFS=$'\t' read -r name text; do prefix_shown[$name]=$text; done < <("$runner" "$work/prefix.bin")
agree "${prefix_shown[entropy]:-}" "$(python3 -c 'import collections, math, sys
data = open(sys.argv[1], "rb").read()
counts = collections.Counter(data)
h = 0.0
for v in range(256):
    if counts[v]:
        p = counts[v] / len(data)
        h -= math.log(p) / math.log(2.0) * p
print("%.2f" % h)' "$work/prefix.bin")" "python entropy"
echo "results agree with rhash, coreutils, openssl, zlib and an independent entropy on $size_mib MiB"

# ---------------------------------------------------------------------------------------------
labels=(ours rhash coreutils openssl-md5 openssl-sha1 openssl-sha256 openssl-sha384 openssl-sha512)
run() {  # one command by its label
    case "$1" in
        ours) "$runner" "$file" ;;
        rhash) rhash --crc32 --md5 --sha1 --sha256 --sha384 --sha512 "$file" ;;
        coreutils) md5sum "$file"; sha1sum "$file"; sha256sum "$file"; sha384sum "$file"; sha512sum "$file" ;;
        openssl-*) openssl dgst -"${1#openssl-}" "$file" ;;
    esac
}
export -f run
export file runner
declare -A times peaks
cat "$file" >/dev/null  # into the page cache
for label in "${labels[@]}"; do run "$label" >/dev/null; done  # one warm-up each
for ((r = 0; r < rounds; r++)); do
    for label in "${labels[@]}"; do
        out=$( { "${pin[@]}" /usr/bin/time -f '%e %M' bash -c "$(declare -f run); run $label" >/dev/null; } 2>&1 | tail -n 1)
        times[$label]+="${out% *} "
        peaks[$label]+="${out#* } "
    done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo
echo "machine: $(nproc) cores${CORES:+, run on $CORES}, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "sha instructions: $(grep -qw sha_ni /proc/cpuinfo && echo yes || echo no); file: $size_mib MiB; rounds: $rounds"
printf '%-16s %10s %14s\n' command 'median s' 'peak MiB'
declare -A med
slowest=0
for label in "${labels[@]}"; do
    med[$label]=$(echo "${times[$label]}" | median)
    peak=$(echo "${peaks[$label]}" | median)
    printf '%-16s %10.2f %14.0f\n' "$label" "${med[$label]}" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    case "$label" in openssl-*)
        if awk -v a="${med[$label]}" -v b="$slowest" 'BEGIN { exit !(a > b) }'; then slowest=${med[$label]}; slowest_label=$label; fi ;;
    esac
done
echo "limit: $slowest_label"
awk -v o="${med[ours]}" -v r="${med[rhash]}" 'BEGIN { printf "ours/rhash %.2f\n", o / r }'
awk -v o="${med[ours]}" -v l="$slowest" 'BEGIN { printf "ours/limit %.2f\n", o / l }'

# ---------------------------------------------------------------------------------------------
# The bound: every analyser alone on one core, as seconds over the file.
bytes=$((size_mib * 1024 * 1024))
declare -A alone
for alg in md5 sha1 sha256 sha384 sha512; do
    speed=$("${one[@]}" openssl speed -evp "$alg" -bytes 8388608 -seconds 3 -mr 2>/dev/null | awk -F: '/^\+F:/ { print $4 }')
    alone[$alg]=$(awk -v b="$bytes" -v s="$speed" 'BEGIN { print b / s }')
done
while IFS=, read -r name _ _ _ _ speed _; do
    name=${name//\"/}
    case "$name" in CRC-32) alone[crc32]=$(awk -v b="$bytes" -v s="$speed" 'BEGIN { print b / s }') ;;
                    entropy) alone[entropy]=$(awk -v b="$bytes" -v s="$speed" 'BEGIN { print b / s }') ;; esac
done < <("${one[@]}" "$analysers" --benchmark_filter='^(CRC-32|entropy)$' --benchmark_format=csv 2>/dev/null)
echo
echo "each analyser alone on one core, over the file:"
slowest=0 sum=0
for a in crc32 entropy md5 sha1 sha256 sha384 sha512; do
    printf '  %-10s %8.3f s\n' "$a" "${alone[$a]}"
    slowest=$(awk -v a="${alone[$a]}" -v b="$slowest" 'BEGIN { print (a > b) ? a : b }')
    sum=$(awk -v a="${alone[$a]}" -v b="$sum" 'BEGIN { print a + b }')
done
bound=$(awk -v s="$slowest" -v t="$sum" -v n="$cores" 'BEGIN { b = t / n; print (s > b) ? s : b }')
printf 'bound on %d cores: %.3f s (slowest %.3f s, sum/N %.3f s)\n' "$cores" "$bound" "$slowest" \
    "$(awk -v t="$sum" -v n="$cores" 'BEGIN { print t / n }')"
awk -v o="${med[ours]}" -v b="$bound" 'BEGIN { printf "ours/bound %.3f\n", o / b }'
