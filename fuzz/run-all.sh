#!/usr/bin/env bash
# Runs every fuzz target of a build directory for a bounded time each,
# ZARVIN_JOBS (or the processor count) of them at a time.
#
# Usage: fuzz/run-all.sh <build-dir> [seconds-per-target] [target...]
#   target: a target's name with or without "zarvin_fuzz_"; none means all.
#
# Each target starts from its seed corpus fuzz/corpus/<name> (the target's
# name without "zarvin_fuzz_") and may have options of its own in
# fuzz/corpus/<name>.options: one libFuzzer option "-flag=value" a line,
# blank lines and lines starting with '#' ignored, for example
#     -max_len=262144
#     -timeout=20
#     -dict=project_file.dict
# A relative path given to -dict is read from fuzz/corpus. Every target gets
# -timeout=25 unless its file says otherwise, so that one input that stalls
# fails the run instead of using up its time. An input that fails a target is
# kept as <build-dir>/fuzz/artifacts/<target>-crash-<hash> (or -timeout-,
# -oom-, -leak-). What the program itself prints on its standard output is
# dropped (-close_fd_mask=1); libFuzzer and the sanitizers report on stderr.
set -euo pipefail
dir="$1"
seconds="${2:-10}"
shift $(($# < 2 ? $# : 2))
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${ZARVIN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
default_timeout=25
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
artifacts="$(cd "$dir" && pwd)/fuzz/artifacts"
mkdir -p "$artifacts"

# target_options <name>: the options of fuzz/corpus/<name>.options, one a
# line on stdout, with the default timeout when the file gives none. A line
# that is not one "-flag=value" fails the run.
target_options()
{
    local file="$here/corpus/$1.options" line timeout_given=0

    if [ -f "$file" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            line="${line#"${line%%[![:space:]]*}"}"
            line="${line%"${line##*[![:space:]]}"}"
            [ -z "$line" ] || [ "${line:0:1}" = "#" ] && continue

            if ! [[ "$line" =~ ^-[a-z_]+=[^[:space:]]+$ ]]; then
                echo "$file: not an option of the form -flag=value: $line" >&2
                return 1
            fi

            case "$line" in
                -timeout=*) timeout_given=1 ;;
                -dict=/*) ;;
                -dict=*) line="-dict=$here/corpus/${line#-dict=}" ;;
            esac
            echo "$line"
        done <"$file"
    fi

    [ "$timeout_given" = 1 ] || echo "-timeout=$default_timeout"
}

# fuzz_one <target>: its last lines go to a file of its own, its status to another.
fuzz_one()
{
    local target="$1" name short corpus seeds=() options=() options_text status=0
    name="$(basename "$target")"
    short="${name#zarvin_fuzz_}"
    corpus="$(mktemp -d)"
    [ -d "$here/corpus/$short" ] && seeds=("$here/corpus/$short")
    {
        echo "Fuzzing $name for ${seconds}s"
        if options_text="$(target_options "$short")"; then
            mapfile -t options <<<"$options_text"
            "$target" -max_total_time="$seconds" -print_final_stats=0 -close_fd_mask=1 \
                -artifact_prefix="$artifacts/$name-" \
                "${options[@]}" "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1 || status=1
            # The final coverage (cov: blocks, ft: features), then how it
            # ended: the sanitizer's report when it failed.
            grep "DONE" "$corpus.log" | tail -1 || true
            tail -n "$([ "$status" = 0 ] && echo 3 || echo 60)" "$corpus.log"
        else
            status=1
        fi
    } >"$results/$name.log" 2>&1
    echo "$status" >"$results/$name.status"
    rm -rf "$corpus" "$corpus.log"
}

shopt -s nullglob
targets=()
for target in "$dir"/fuzz/*/zarvin_fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    if [ $# -gt 0 ]; then
        wanted=0
        for choice in "$@"; do
            [ "$name" = "$choice" ] || [ "$name" = "zarvin_fuzz_$choice" ] && wanted=1
        done
        [ "$wanted" = 1 ] || continue
    fi
    targets+=("$target")
done

if [ ${#targets[@]} -eq 0 ]; then
    echo "No fuzz target found in $dir/fuzz${*:+ named $*}" >&2
    exit 1
fi

running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$target" &
    running=$((running + 1))
done
wait || true

status=0
for target in "${targets[@]}"; do
    name="$(basename "$target")"
    cat "$results/$name.log"
    [ "$(cat "$results/$name.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
