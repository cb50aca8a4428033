#!/usr/bin/env python3
"""Opens generated show-sized projects in the real Zarvin program and in Pure
Data, and prints what opening, saving and a scene switch cost. Run by
bench/open-project.sh, on a display of its own (DISPLAY and XAUTHORITY set).

For each case (N mappings over S scenes) it:
  1. starts the program without a project and waits until it has settled:
     its main window is mapped and its message thread has done no work for
     QUIET seconds (1 by default; a sampling period of 5 ms in which the
     message thread runs for over a fifth of it counts as work);
  2. opens the project by a second start with the file's path, which hands it
     to the running program, and times from that start to the end of the last
     work before the program settles again with the project's name in the
     window title: "open", and the processor time the message thread
     took meanwhile: "cpu", which a busy machine disturbs less;
  3. reads the resident memory before and after ("empty" and "open");
  4. presses Ctrl+S in the window and times until the program has settled
     with the file written: "save";
  5. switches to scene 2 and back to scene 1 through the project's own
     device ("/switch/2" and "/switch/1", which a global scene maps to scene
     switch outputs) and times each until the program has settled: "switch";
then ends the program. Pure Data (-nogui) opens the equivalent patch; its
time runs from its start to the line its [loadbang] prints, less that of an
empty patch, and its memory is read at that line.

A case that does not settle within the time limit is reported as such (and
the program ended). The memory per mapping is the resident memory after
opening less the empty program's, divided by N.

Usage: open_project.py --zarvin PROGRAM --work FOLDER [--pd PD] [--limit SECONDS]
                       [--quiet SECONDS] CASE...
CASE is N/S, e.g. 1000/100 or 10000/1.
"""
import argparse
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree
import make_project  # noqa: E402

PERIOD = 0.005  # sampling period of the message thread's processor time
WORK = 0.2  # a period in which the message thread runs for more than this share of it is work


def load():
    with open("/proc/loadavg") as file:
        return file.read().split()[0]


def thread_time(pid):
    """Processor time of the process's main thread (the message thread), in seconds."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as file:
        return int(file.read().split()[0]) / 1e9


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def window_of(pid):
    """The id of a mapped window of the process, if any."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                            text=True)
    ids = result.stdout.split()
    return ids[-1] if ids else None


def window_title(window):
    result = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True)
    return result.stdout.strip()


def settle(pid, start, limit, quiet, ready=lambda: True, need_work=False):
    """Waits until ready() holds and the message thread has done no work for
    quiet seconds; returns the time from start to the end of its last work
    (None when the limit passed, the process ended, or need_work is set and
    the thread did no work at all)."""
    last_work = start
    before = thread_time(pid)
    sampled = time.monotonic()
    is_ready = False
    next_check = 0.0
    while True:
        time.sleep(PERIOD)
        now = time.monotonic()
        try:
            used = thread_time(pid)
        except OSError:
            return None
        if used - before > WORK * (now - sampled):
            last_work = now
        before, sampled = used, now
        if now >= next_check:
            is_ready = ready()
            next_check = now + 0.05
        if is_ready and now - last_work >= quiet:
            return None if need_work and last_work == start else last_work - start
        if now - start > limit:
            return None


def osc_message(address, value):
    def padded(data):
        data += b"\0"
        return data + b"\0" * (-len(data) % 4)
    return padded(address.encode()) + padded(b",f") + struct.pack(">f", value)


def port_is_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def free_ports(count):
    """The second of count + 1 consecutive UDP ports on 127.0.0.1 that are free now."""
    for base in range(41000, 60000, 97):
        if all(port_is_free(port) for port in range(base, base + count + 1)):
            return base + 1
    sys.exit("no free ports for the projects' devices")


class Zarvin:
    def __init__(self, program, work):
        self.program = program
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, ".config", "Zarvin"), exist_ok=True)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
        with open(os.path.join(home, ".config", "Zarvin", "Zarvin.settings"), "w") as file:
            file.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                       '  <VALUE name="AgreedToEULA" val="1"/>\n</PROPERTIES>\n')
        self.env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, TMPDIR=os.path.join(work, "tmp"),
                        ZARVIN_LOOPBACK_ONLY="1")
        self.home = home
        self.process = None

    def start(self, *arguments):
        return subprocess.Popen([self.program, *arguments], cwd=self.home, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process is None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process = None


def measure_zarvin(zarvin, project, in_port, limit, quiet):
    result = {}
    name = os.path.splitext(os.path.basename(project))[0]
    zarvin.process = zarvin.start()
    pid = zarvin.process.pid
    try:
        started = time.monotonic()
        window = {}

        def mapped():
            window["id"] = window_of(pid)
            return window["id"] is not None

        if settle(pid, started, 60, quiet, mapped) is None:
            result["error"] = "the empty program did not settle"
            return result
        result["empty_kib"] = resident_kib(pid)

        start = time.monotonic()
        busy_before = thread_time(pid)
        subprocess.run([zarvin.program, project], cwd=zarvin.home, env=zarvin.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

        def opened():
            window["id"] = window_of(pid)
            return window["id"] is not None and name in window_title(window["id"])

        result["open_s"] = settle(pid, start, limit, quiet, opened)
        if result["open_s"] is None:
            result["error"] = f"no settled window with the project within {limit} s"
            return result
        result["open_kib"] = resident_kib(pid)
        result["open_cpu_s"] = thread_time(pid) - busy_before

        written = os.stat(project).st_mtime_ns
        subprocess.run(["xdotool", "windowfocus", "--sync", window["id"]], timeout=10)
        start = time.monotonic()
        subprocess.run(["xdotool", "key", "ctrl+s"], timeout=10)
        # A program that writes nothing for an unchanged project gives no time here.
        result["save_s"] = settle(pid, start, min(limit, 30), quiet, lambda: os.stat(project).st_mtime_ns != written)

        # The project's global scene switches when its device hears "/switch/N".
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            for target in (2, 1):
                start = time.monotonic()
                sender.sendto(osc_message(f"/switch/{target}", 1.0), ("127.0.0.1", in_port))
                result[f"switch_to_{target}_s"] = settle(pid, start, limit, quiet, need_work=True)
        return result
    finally:
        zarvin.stop()


def measure_pd(pd, patch, limit):
    """Seconds from start to the [loadbang] line, and the resident memory then."""
    start = time.monotonic()
    process = subprocess.Popen([pd, "-nogui", "-nosound", "-nomidi", "-noprefs", "-stderr", "-open", patch],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        seen = b""
        while time.monotonic() - start < limit:
            readable, _, _ = select.select([process.stderr], [], [], 0.05)
            if readable:
                chunk = os.read(process.stderr.fileno(), 65536)
                if not chunk:
                    break
                seen += chunk
                if b"zarvin-bench: loaded" in seen:
                    return time.monotonic() - start, resident_kib(process.pid)
        return None, None
    finally:
        process.kill()
        process.wait()


def seconds(value):
    return "-" if value is None else f"{value:.3f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--zarvin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--pd")
    parser.add_argument("--limit", type=float, default=120.0)
    parser.add_argument("--quiet", type=float, default=1.0)
    parser.add_argument("cases", nargs="+")
    options = parser.parse_args()
    # Ended from outside: the programs it started end with it (the finally clauses).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    zarvin = Zarvin(options.zarvin, options.work)
    # Nothing sends to these; each device (250 mappings) listens on a port of its own.
    largest = max(int(case.split("/")[0]) for case in options.cases)
    in_port = free_ports(largest // make_project.INPUTS_PER_DEVICE + 2)
    out_port = in_port - 1
    pd_empty = None
    if options.pd:
        empty = os.path.join(options.work, "empty.pd")
        with open(empty, "w") as file:
            file.write(make_project.pd_patch(0, 1, in_port, out_port))
        pd_empty, _ = measure_pd(options.pd, empty, options.limit)

    print("case                file     open (cpu)        save  switch 2/1       empty      open  per mapping"
          "   Pd open   Pd memory  load")
    for case in options.cases:
        count, scenes = (int(part) for part in case.split("/"))
        project = os.path.join(options.work, f"show-{count}-{scenes}.zarvin")
        patch = os.path.join(options.work, f"show-{count}-{scenes}.pd")
        make_project.write(count, scenes, in_port, out_port, project, patch)
        size = os.path.getsize(project)
        load_before = load()
        result = measure_zarvin(zarvin, project, in_port, options.limit, options.quiet)
        pd_open = pd_memory = None
        if options.pd:
            pd_open, pd_memory = measure_pd(options.pd, patch, options.limit)
        per_mapping = "-"
        if "open_kib" in result:
            per_mapping = f"{(result['open_kib'] - result['empty_kib']) / count:.1f} KiB"
        switch = f"{seconds(result.get('switch_to_2_s'))}/{seconds(result.get('switch_to_1_s'))}"
        pd_text = "-" if pd_open is None else f"{pd_open - (pd_empty or 0):.3f}"
        memory = "-" if pd_memory is None else f"{pd_memory / 1024:.0f} MiB"
        label = f"{count} / {scenes} scene{'s' if scenes > 1 else ''}"
        print(f"{label:18} {size / 1024:6.0f} KiB {seconds(result.get('open_s')):>7} "
              f"({seconds(result.get('open_cpu_s')):>7}) "
              f"{seconds(result.get('save_s')):>7} {switch:>13} {result.get('empty_kib', 0) / 1024:7.0f} MiB "
              f"{result.get('open_kib', 0) / 1024:5.0f} MiB {per_mapping:>11} {pd_text:>9} {memory:>11}  "
              f"{load_before}-{load()}", flush=True)
        for key in ("error", "switch_note"):
            if key in result:
                print(f"  {case}: {result[key]}", flush=True)
    if pd_empty is not None:
        print(f"Pure Data's start with an empty patch: {pd_empty:.3f} s (taken off its open times)")


if __name__ == "__main__":
    main()
