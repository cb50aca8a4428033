#!/usr/bin/env bash
# Runs every fuzz target of a build directory for a bounded time each,
# ZARVIN_JOBS (or the processor count) of them at a time.
# Usage: fuzz/run-all.sh <build-dir> [seconds-per-target]
set -euo pipefail
dir="$1"
seconds="${2:-10}"
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${ZARVIN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

# fuzz_one <target>: its last lines go to a file of its own, its status to another.
fuzz_one()
{
    local target="$1" name corpus seeds=() options=() status=0
    name="$(basename "$target")"
    corpus="$(mktemp -d)"
    [ -d "$here/corpus/${name#zarvin_fuzz_}" ] && seeds=("$here/corpus/${name#zarvin_fuzz_}")
    # corpus/<target>.options: more libFuzzer options, @here@ standing for this folder.
    [ -f "$here/corpus/${name#zarvin_fuzz_}.options" ] && read -r -a options <"$here/corpus/${name#zarvin_fuzz_}.options" || true
    {
        echo "Fuzzing $name for ${seconds}s"
        "$target" -max_total_time="$seconds" -print_final_stats=0 "${options[@]//@here@/$here}" "$corpus" "${seeds[@]}" 2>&1 | tail -3 || status=1
    } >"$results/$name.log"
    echo "$status" >"$results/$name.status"
    rm -rf "$corpus"
}

shopt -s nullglob
targets=()
for target in "$dir"/fuzz/*/zarvin_fuzz_*; do
    [ -x "$target" ] && targets+=("$target")
done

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
