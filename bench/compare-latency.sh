#!/usr/bin/env bash
# Datagram-in to datagram-out latency of Zarvin beside Pure Data, on loopback.
#
# Usage: bench/compare-latency.sh HARNESS_FOLDER [SECONDS] [ROUNDS]
#
# HARNESS_FOLDER holds osc_latency.py (the loopback harness) and peer_map.pd
# (the Pure Data peer). The script measures, at 1000 messages a second:
#   1. Pure Data with its defaults,
#   2. Pure Data with -sleepgrain 0.1 (tuned),
#   3. the real Zarvin program (a Release build in build-bench) with a project
#      whose generic OSC device's input drives an OSC output (the project
#      bench/fixtures/osc-device-latency.zarvin with its two ports filled in),
# then prints the three result lines and Zarvin's p50 and p99 as ratios of
# tuned Pure Data's. With ROUNDS above 1 it measures the three in turn that
# many times and adds, for each peer, the median over the rounds of its p50
# and p99, and in how many rounds Zarvin's p99 was at or below tuned Pure
# Data's: on a virtual machine single rounds differ a lot, and one stall of a
# few milliseconds decides a round's p99. Everything stays on 127.0.0.1; Zarvin runs with a home
# folder of its own and ZARVIN_LOOPBACK_ONLY=1, on the DISPLAY if one is set,
# else on a private display that looks like a desktop's with a 60 Hz monitor
# (with ZARVIN_BARE_DISPLAY=1 a bare Xvfb display).
cd "$(dirname "$0")/.."
source scripts/common.sh

harness="${1:?usage: bench/compare-latency.sh HARNESS_FOLDER [SECONDS] [ROUNDS]}"
seconds="${2:-10}"
rounds="${3:-1}"
rate=1000
[ -f "$harness/osc_latency.py" ] && [ -f "$harness/peer_map.pd" ] || {
    echo "no osc_latency.py and peer_map.pd in $harness" >&2
    exit 1
}
harness="$(cd "$harness" && pwd)"

source bench/common/program.sh
zarvin_program_build puredata-core

# Each peer first answers for 3 seconds unmeasured, so that what it does once
# after starting (Zarvin's start-up jobs, the first drawing of its window)
# is not measured as its latency.
measure()
{
    python3 "$harness/osc_latency.py" --rate "$rate" --duration 3 --ready-timeout 60 "$@" >/dev/null || true
    python3 "$harness/osc_latency.py" --rate "$rate" --duration "$seconds" --ready-timeout 60 "$@" |
        grep '^osc_latency:' || echo "osc_latency: no result"
}

# The Pure Data peer listens on 9000 and answers to 9001, its own defaults.
run_pd()
{
    start_group pd -nogui -nosound -noprefs "$@" -open "$harness/peer_map.pd" >"$bench_work/pd.log" 2>&1
    local pid=$started
    measure --in-port 9000 --out-port 9001 --scale 127
    stop_group "$pid"
}

# Zarvin: the OSC device takes "/glove/bend f x" with x from -1000 to
# 100000 and the mapping gives the same x back as "/mapped/bend f x", so the
# harness reads its sequence number from the reply (--format f --scale 1) and
# the negative numbers of its probes stay negative.
run_zarvin()
{
    local in_port out_port
    in_port="$(free_port)"
    out_port="$(free_port)"
    zarvin_program_command "$in_port" "$out_port"
    start_group "${zarvin_command[@]}" >"$bench_work/zarvin.log" 2>&1
    local pid=$started
    measure --in-port "$in_port" --out-port "$out_port" --format f --scale 1
    stop_group "$pid"
}

results="$bench_work/results"
for _ in $(seq "$rounds"); do
    printf '%-22s %s\n' "Pure Data (defaults)" "$(run_pd)" "Pure Data (tuned)" "$(run_pd -sleepgrain 0.1)" \
        "Zarvin" "$(run_zarvin)" | tee -a "$results"
done

python3 - "$results" <<'SUMMARY'
import re, statistics, sys
peers = {}
for line in open(sys.argv[1]):
    name = line[:22].strip()
    fields = dict(re.findall(r"(p50_us|p99_us)=([0-9.]+)", line))
    peers.setdefault(name, []).append({key: float(value) for key, value in fields.items()})
def median(name, field):
    values = [run[field] for run in peers.get(name, []) if field in run]
    return statistics.median(values) if values else float("nan")
pd, zarvin = "Pure Data (tuned)", "Zarvin"
rounds = len(peers.get(zarvin, []))
if rounds > 1:
    for name in peers:
        print(f"{name:22} median of {rounds} rounds: p50_us={median(name, 'p50_us'):.1f} p99_us={median(name, 'p99_us'):.1f}")
    level = sum(1 for z, p in zip(peers[zarvin], peers[pd])
                if "p99_us" in z and "p99_us" in p and z["p99_us"] <= p["p99_us"])
    print(f"Zarvin's p99 at or below tuned Pure Data's in {level} of {rounds} rounds")
for field in ("p50_us", "p99_us"):
    print(f"Zarvin / tuned Pure Data, {field[:3]}: {median(zarvin, field) / median(pd, field):.2f}")
SUMMARY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
