#!/usr/bin/env bash
# Runs every fuzz target of a build directory for a bounded time each.
# Usage: fuzz/run-all.sh <build-dir> [seconds-per-target]
set -euo pipefail
dir="$1"
seconds="${2:-10}"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
shopt -s nullglob
for target in "$dir"/fuzz/*/zarvin_fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    corpus="$(mktemp -d)"
    seeds="$here/corpus/${name#zarvin_fuzz_}"
    echo "Fuzzing $name for ${seconds}s"
    if [ -d "$seeds" ]; then
        "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "$seeds" 2>&1 | tail -3 || status=1
    else
        "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" 2>&1 | tail -3 || status=1
    fi
    rm -rf "$corpus"
done
exit $status
