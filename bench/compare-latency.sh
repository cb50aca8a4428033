#!/usr/bin/env bash
# Datagram-in to datagram-out latency of Zarvin beside Pure Data, on loopback.
#
# Usage: bench/compare-latency.sh HARNESS_FOLDER [SECONDS]
#
# HARNESS_FOLDER holds osc_latency.py (the loopback harness) and peer_map.pd
# (the Pure Data peer). The script measures, at 1000 messages a second:
#   1. Pure Data with its defaults,
#   2. Pure Data with -sleepgrain 0.1 (tuned),
#   3. the real Zarvin program (a Release build in build-bench) with a project
#      whose generic OSC device's input drives an OSC output (the project
#      bench/fixtures/osc-device-latency.zarvin with its two ports filled in),
# then prints the three result lines and Zarvin's p50 and p99 as ratios of
# tuned Pure Data's. Everything stays on 127.0.0.1; Zarvin runs with a home
# folder of its own and ZARVIN_LOOPBACK_ONLY=1.
cd "$(dirname "$0")/.."
source scripts/common.sh

harness="${1:?usage: bench/compare-latency.sh HARNESS_FOLDER [SECONDS]}"
seconds="${2:-10}"
rate=1000
[ -f "$harness/osc_latency.py" ] && [ -f "$harness/peer_map.pd" ] || {
    echo "no osc_latency.py and peer_map.pd in $harness" >&2
    exit 1
}
harness="$(cd "$harness" && pwd)"

ZARVIN_PACKAGES+=(puredata-core python3)
zarvin_install_missing_packages
zarvin_configure build-bench -DCMAKE_BUILD_TYPE=Release -DZARVIN_BUILD_TESTS=OFF >/dev/null
zarvin_build build-bench --target Zarvin >/dev/null

work="$(mktemp -d)" # private: only this user can enter it

# Each peer runs in a process group of its own (setsid), which is ended as a
# whole: under xvfb-run the program is a grandchild, and ending only
# xvfb-run would leave it and its display running. The peers start in
# subshells ($(run_pd)), so their groups are listed in a file for the clean-up.
start_group()
{
    setsid "$@" &
    started=$!
    echo "$started" >>"$work/groups"
}

# Asks the group to end, and ends it after 5 seconds; a group that is gone
# leaves the list at once, so that its number, if used again, is never signalled.
stop_group()
{
    kill -TERM -- "-$1" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 -- "-$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 -- "-$1" 2>/dev/null; then
        kill -KILL -- "-$1" 2>/dev/null || true
    fi
    wait "$1" 2>/dev/null || true
    sed -i "/^$1\$/d" "$work/groups"
}

cleanup()
{
    if [ -f "$work/groups" ]; then
        while read -r group; do stop_group "$group"; done <"$work/groups"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

free_port()
{
    python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

measure()
{
    python3 "$harness/osc_latency.py" --rate "$rate" --duration "$seconds" --ready-timeout 60 "$@" |
        grep '^osc_latency:' || echo "osc_latency: no result"
}

# The Pure Data peer listens on 9000 and answers to 9001, its own defaults.
run_pd()
{
    start_group pd -nogui -nosound -noprefs "$@" -open "$harness/peer_map.pd" >"$work/pd.log" 2>&1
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
    local in_port out_port home="$work/home"
    in_port="$(free_port)"
    out_port="$(free_port)"
    mkdir -p "$home/.config/Zarvin" "$work/runtime" "$work/tmp"
    chmod 700 "$work/runtime"
    cat >"$home/.config/Zarvin/Zarvin.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="AgreedToEULA" val="1"/>
</PROPERTIES>
SETTINGS
    sed -e "s/@IN_PORT@/$in_port/" -e "s/@OUT_PORT@/$out_port/" \
        bench/fixtures/osc-device-latency.zarvin >"$work/latency.zarvin"
    local command=(env "--chdir=$home" "HOME=$home" "XDG_RUNTIME_DIR=$work/runtime" "TMPDIR=$work/tmp"
        ZARVIN_LOOPBACK_ONLY=1 "$PWD/build-bench/Zarvin" "$work/latency.zarvin")
    if [ -z "${DISPLAY:-}" ]; then
        command=(xvfb-run -a -s "-screen 0 1280x800x24" "${command[@]}")
    fi
    start_group "${command[@]}" >"$work/zarvin.log" 2>&1
    local pid=$started
    measure --in-port "$in_port" --out-port "$out_port" --format f --scale 1
    stop_group "$pid"
}

pd_default="$(run_pd)"
pd_tuned="$(run_pd -sleepgrain 0.1)"
zarvin="$(run_zarvin)"

printf '%-22s %s\n' "Pure Data (defaults)" "$pd_default" "Pure Data (tuned)" "$pd_tuned" "Zarvin" "$zarvin"
python3 - "$pd_tuned" "$zarvin" <<'RATIOS'
import re, sys
def field(line, name):
    found = re.search(name + r"=([0-9.]+)", line)
    return float(found.group(1)) if found else float("nan")
pd, zarvin = sys.argv[1], sys.argv[2]
for name in ("p50_us", "p99_us"):
    print(f"Zarvin / tuned Pure Data, {name[:3]}: {field(zarvin, name) / field(pd, name):.2f}")
RATIOS
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
