#!/usr/bin/env bash
# What opening a show-sized project costs the real Zarvin program, beside Pure
# Data opening a patch that does the same work.
#
# Usage: bench/open-project.sh [LIMIT_SECONDS] [CASE...]
#
# A CASE is N/S: a generated project of N mappings (each a generic OSC device
# input, a range mapping and an OSC output, joined by a patch cord) spread
# over S scenes; S = 1 puts them all in one scene (and adds an empty scene to
# switch to). The default cases are 100/10, 1000/100, 1000/1, 10000/100 and
# 10000/1. bench/common/make_project.py writes the projects and the patches;
# bench/common/open_project.py measures, through the Release program in
# build-bench (a home folder of its own, ZARVIN_LOOPBACK_ONLY=1): opening a
# project in the running program until it has settled, resident memory
# before and after, saving (Ctrl+S) and a scene switch there and back through
# the OSC remote control. Pure Data runs without its GUI. A case that does
# not settle within LIMIT_SECONDS (120 by default) is reported as such.
# Everything runs on a private display that looks like a desktop's, unless a
# DISPLAY is set.
cd "$(dirname "$0")/.."
source scripts/common.sh

limit="${1:-120}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(100/10 1000/100 1000/1 10000/100 10000/1)

source bench/common/program.sh
ZARVIN_PACKAGES+=(xdotool)
zarvin_program_build puredata-core

measure=(python3 "$PWD/bench/common/open_project.py" --zarvin "$PWD/build-bench/Zarvin" --work "$bench_work"
    --pd "$(command -v pd)" --limit "$limit" "${cases[@]}")
if [ -z "${DISPLAY:-}" ]; then
    measure=("$PWD/tests/support/run-on-own-display.sh" --desktop "${measure[@]}")
fi
start_group "${measure[@]}"
wait "$started" || true
sed -i "/^$started\$/d" "$bench_work/groups"
