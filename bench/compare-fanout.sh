#!/usr/bin/env bash
# Processor time per value and values lost on the road from an OSC datagram to
# OSC outputs, Zarvin beside Pure Data, on loopback.
#
# Usage: bench/compare-fanout.sh [SECONDS] [ROUNDS] [RATE:FANOUT ...]
#
# For each RATE:FANOUT (by default 1000:1 10000:1 1000:10 10000:10 1000:100)
# the loopback load tool (bench/common/osc_flow.c) sends "/glove/bend ,f x"
# at RATE values a second, evenly spaced, for 3 unmeasured seconds and then
# SECONDS measured ones (10 by default), to
#   1. Pure Data with its defaults, running a generated patch that sends each
#      value to FANOUT OSC outputs ("/mapped/1" .. "/mapped/FANOUT"),
#   2. the real Zarvin program (a Release build in build-bench) with a
#      generated project that does the same: one generic OSC device, one input,
#      one mapping connected to FANOUT OSC outputs,
# and counts the replies on a receiving socket. It prints each peer's share of
# one core over the measured seconds, its processor time per value, the values
# lost (replies that did not come back within a second of the last value) and,
# for Zarvin, each busy thread's share and wake-ups a second. With ROUNDS above
# 1 each case is measured that many times, the two peers in turn. With
# ZARVIN_PERF_FOLDER set, perf records Zarvin's call graphs for SECONDS from
# 6 seconds after its start into that folder (zarvin-RATE-FANOUT.data); the
# figures are then not comparable.
#
# The generated files live in a private temporary folder; everything stays on
# 127.0.0.1; Zarvin runs with a home folder of its own and
# ZARVIN_LOOPBACK_ONLY=1, on the DISPLAY if one is set, else on a private
# display that looks like a desktop's (ZARVIN_BARE_DISPLAY=1: a bare Xvfb).
cd "$(dirname "$0")/.."
source scripts/common.sh

seconds="${1:-10}"
rounds="${2:-1}"
shift 2 2>/dev/null || shift $#
cases=("$@")
[ "${#cases[@]}" -gt 0 ] || cases=(1000:1 10000:1 1000:10 10000:10 1000:100)

source bench/common/program.sh
ZARVIN_PACKAGES+=(gcc)
zarvin_program_build puredata-core

flow="$bench_work/osc_flow"
cc -O2 -o "$flow" bench/common/osc_flow.c -lpthread -lm

# The values are the sequence numbers, mapped onto themselves; 2^18 holds
# 26 seconds at 10,000 a second, and keeps the float's rounding far below 0.5.
range_max=262144
[ "$(awk -v r="${cases[*]}" -v s="$seconds" 'BEGIN { n = split(r, c, " "); m = 0;
    for (i = 1; i <= n; i++) { split(c[i], f, ":"); if (f[1] * (s + 3) > m) m = f[1] * (s + 3) } print (m < 262000) }')" = 1 ] || {
    echo "too many values for one run: lower SECONDS or the rate" >&2
    exit 1
}

# write_pd_patch FILE IN_PORT OUT_PORT FANOUT
write_pd_patch()
{
    python3 - "$@" <<'PATCH'
import sys
path, in_port, out_port, fanout = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
lines = ["#N canvas 0 0 800 600 12;"]
def obj(text):
    lines.append(f"#X {text};")
    return len(lines) - 2
loadbang = obj("obj 10 10 loadbang")
trigger = obj("obj 10 40 t b b")
listen = obj(f"msg 10 70 listen {in_port} 127.0.0.1")
connect = obj(f"msg 200 70 connect 127.0.0.1 {out_port}")
receive = obj("obj 10 100 netreceive -u -b")
parse = obj("obj 10 130 oscparse")
trim = obj("obj 10 160 list trim")
glove = obj("obj 10 190 route glove")
bend = obj("obj 10 220 route bend")
prepend = obj("obj 10 400 list prepend send")
trim_out = obj("obj 10 430 list trim")
send = obj("obj 10 460 netsend -u -b")
connections = [(loadbang, 0, trigger, 0), (trigger, 0, listen, 0), (trigger, 1, connect, 0),
               (listen, 0, receive, 0), (connect, 0, send, 0), (receive, 0, parse, 0), (parse, 0, trim, 0),
               (trim, 0, glove, 0), (glove, 0, bend, 0), (prepend, 0, trim_out, 0), (trim_out, 0, send, 0)]
for k in range(1, fanout + 1):
    scale = obj(f"obj {10 + 60 * (k % 10)} {250 + 10 * (k // 10)} * 1")
    fmt = obj(f"obj {10 + 60 * (k % 10)} {330 + 10 * (k // 10)} oscformat mapped {k}")
    connections += [(bend, 0, scale, 0), (scale, 0, fmt, 0), (fmt, 0, prepend, 0)]
lines += [f"#X connect {a} {b} {c} {d};" for a, b, c, d in connections]
open(path, "w").write("\n".join(lines) + "\n")
PATCH
}

# write_zarvin_project FILE IN_PORT OUT_PORT FANOUT
write_zarvin_project()
{
    python3 - "$@" "$range_max" <<'PROJECT'
import sys
path, in_port, out_port, fanout, top = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
outputs = "".join(f"""
          <MAPPINGOUTPUT UniqueId="{2000 + k}">
            <OSCOUTPUT AddressPattern="/mapped/{k}" IPAddress="127.0.0.1" SendPort="{out_port}"/>
          </MAPPINGOUTPUT>""" for k in range(1, fanout + 1))
cords = "".join(f"""
          <CONNECTEDNODE MappingInputUniqueId="1001" MappingOutputUniqueId="{2000 + k}" MappingInputPortNumber="0"/>"""
                for k in range(1, fanout + 1))
open(path, "w").write(f"""<?xml version="1.0" encoding="UTF-8"?>
<ZARVIN version="1.0.8" GlobalMute="0" PerformMode="0">
  <ARRANGEMENTMANAGER CurrentArrangement="0">
    <ARRANGEMENT Name="Fan-out" CurrentScene="0">
      <SCENE Title="Scene 1">
        <MAPPINGINPUTLIST>
          <MAPPINGINPUT UniqueId="1001" InputMin="0.0" InputMax="1.0" OutputMin="-1000.0" OutputMax="{top}.0">
            <INPUTCOMBINATION>
              <INPUTIDENTIFIER DeviceUniqueId="24601" DeviceType="OscInterfaceDevice" InputId="OSC_bend" InputType="3"/>
            </INPUTCOMBINATION>
          </MAPPINGINPUT>
        </MAPPINGINPUTLIST>
        <MAPPINGOUTPUTLIST>{outputs}
        </MAPPINGOUTPUTLIST>
        <CONNECTEDNODELIST>{cords}
        </CONNECTEDNODELIST>
        <INSTRUMENTLIST/>
      </SCENE>
    </ARRANGEMENT>
  </ARRANGEMENTMANAGER>
  <DEVICEMANGER CurrentDevice="-1">
    <DEVICE DeviceType="OscInterfaceDevice" DeviceUniqueId="24601" ReceivePort="{in_port}">
      <OSCINPUTSET>
        <OSCINPUT AddressPattern="/glove/bend" Identifier="OSC_bend" InputType="3"
                  InputMinValue="-1000.0" InputMaxValue="{top}.0"/>
      </OSCINPUTSET>
    </DEVICE>
  </DEVICEMANGER>
</ZARVIN>
""")
PROJECT
}

# wait_for_process GROUP NAME: prints the pid of the process NAME in the group.
wait_for_process()
{
    local pid=
    for _ in $(seq 300); do
        pid="$(pgrep -g "$1" -x "$2" | head -1 || true)"
        [ -n "$pid" ] && break
        sleep 0.1
    done
    echo "$pid"
}

# measure RATE FANOUT IN_PORT OUT_PORT PID...
measure()
{
    local rate=$1 fanout=$2 in_port=$3 out_port=$4
    shift 4
    local pids=()
    for pid in "$@"; do pids+=(--pid "$pid"); done
    "$flow" --to "$in_port" --listen "$out_port" --rate "$rate" --fanout "$fanout" --warmup 3 \
        --seconds "$seconds" --drain 1 "${pids[@]}" || true
}

run_pd()
{
    local rate=$1 fanout=$2 in_port out_port
    in_port="$(free_port)"
    out_port="$(free_port)"
    write_pd_patch "$bench_work/fanout.pd" "$in_port" "$out_port" "$fanout"
    start_group pd -nogui -nosound -noprefs -open "$bench_work/fanout.pd" >"$bench_work/pd.log" 2>&1
    local group=$started
    local pid
    pid="$(wait_for_process "$group" pd)"
    # The watchdog Pure Data starts when it runs with real-time priority is part of it.
    measure "$rate" "$fanout" "$in_port" "$out_port" "$pid" $(pgrep -g "$group" -x pd-watchdog || true)
    stop_group "$group"
}

run_zarvin()
{
    local rate=$1 fanout=$2 in_port out_port
    in_port="$(free_port)"
    out_port="$(free_port)"
    write_zarvin_project "$bench_work/fanout.zarvin" "$in_port" "$out_port" "$fanout"
    zarvin_project_command "$bench_work/fanout.zarvin"
    start_group "${zarvin_command[@]}" >"$bench_work/zarvin.log" 2>&1
    local group=$started
    local pid
    pid="$(wait_for_process "$group" Zarvin)"
    [ -n "$pid" ] || { echo "Zarvin did not start" >&2; cat "$bench_work/zarvin.log" >&2; }
    local recorder=
    if [ -n "${ZARVIN_PERF_FOLDER:-}" ]; then
        # Attached once the program runs all its threads: perf follows only those there when it attaches.
        (sleep 6 && exec perf record -q -g --call-graph dwarf,16384 -F 1000 -p "$pid" \
            -o "$ZARVIN_PERF_FOLDER/zarvin-$rate-$fanout.data" -- sleep "$seconds") >/dev/null 2>&1 &
        recorder=$!
    fi
    measure "$rate" "$fanout" "$in_port" "$out_port" "$pid"
    [ -z "$recorder" ] || wait "$recorder" || true
    stop_group "$group"
}

for _ in $(seq "$rounds"); do
    for case in "${cases[@]}"; do
        rate="${case%%:*}"
        fanout="${case##*:}"
        echo "== $rate values/s, fan-out $fanout, load average $(cut -d' ' -f1-3 /proc/loadavg)"
        run_pd "$rate" "$fanout" | sed 's/^osc_flow: /Pure Data: /; s/^osc_flow_thread: /  Pure Data thread: /'
        run_zarvin "$rate" "$fanout" | sed 's/^osc_flow: /Zarvin:    /; s/^osc_flow_thread: /  Zarvin thread: /'
    done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
