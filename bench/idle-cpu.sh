#!/usr/bin/env bash
# What the idle program costs: the real Zarvin program (a Release build in
# build-bench) with the latency project open (a generic OSC device driving an
# OSC output, bench/fixtures/osc-device-latency.zarvin) and nothing sending.
#
# Usage: bench/idle-cpu.sh [SECONDS]
#
# Waits until the program has settled, then samples each of its threads'
# processor time over SECONDS (30 by default) and prints each thread's share
# of one core, its voluntary context switches a second and the whole
# program's share. The program runs on the DISPLAY if one is set, else on a
# private display that looks like a desktop's with a 60 Hz monitor (with
# ZARVIN_BARE_DISPLAY=1 a bare Xvfb display, where JUCE looks for deferred
# repaints 100 times a second instead of 60).
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds="${1:-30}"
settle=10

source bench/common/program.sh
zarvin_program_build

zarvin_program_command "$(free_port)" "$(free_port)"
start_group "${zarvin_command[@]}" >"$bench_work/zarvin.log" 2>&1
group=$started

program=
for _ in $(seq 300); do
    program="$(pgrep -g "$group" -x Zarvin || true)"
    [ -n "$program" ] && break
    sleep 0.1
done
[ -n "$program" ] || { echo "Zarvin did not start" >&2; cat "$bench_work/zarvin.log" >&2; exit 1; }
sleep "$settle"

# One line per thread: id, name, clock ticks used (user + system), voluntary switches.
threads()
{
    local task
    for task in /proc/"$program"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
            "$(awk '{ print $14 + $15 }' "$task/stat")" "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
    done | sort
}

before="$(threads)"
load_before="$(cut -d' ' -f1 /proc/loadavg)"
sleep "$seconds"
after="$(threads)"
kill -0 "$program" 2>/dev/null || { echo "Zarvin ended during the sample" >&2; exit 1; }

join <(echo "$before") <(echo "$after") |
    awk -v seconds="$seconds" -v hertz="$(getconf CLK_TCK)" '
        {
            share = 100 * ($6 - $3) / hertz / seconds
            total += share
            if ($6 > $3 || $7 > $4)
                printf "%-18s %6.2f %% of a core  %6.0f wake-ups/s\n", $2, share, ($7 - $4) / seconds
        }
        END { printf "%-18s %6.2f %% of a core\n", "whole program", total }'
echo "load average: $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
stop_group "$group"
