# Shared steps of the scripts that measure the real Zarvin program from the
# outside. Sourced after scripts/common.sh, from the repository root.
#
# Every program a script starts runs in a process group of its own (setsid)
# and is ended as a whole: under a display wrapper the program is a
# grandchild, and ending only the wrapper would leave it running on the
# measured cores. Groups started in subshells are listed in a file, so that
# the clean-up finds them all.

bench_work="$(mktemp -d)" # private: only this user can enter it

start_group()
{
    setsid "$@" &
    started=$!
    echo "$started" >>"$bench_work/groups"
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
    sed -i "/^$1\$/d" "$bench_work/groups"
}

bench_cleanup()
{
    if [ -f "$bench_work/groups" ]; then
        while read -r group; do stop_group "$group"; done <"$bench_work/groups"
    fi
    rm -rf "$bench_work"
}
trap bench_cleanup EXIT

free_port()
{
    python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# zarvin_program_command IN_PORT OUT_PORT: fills the array zarvin_command with
# the command that runs the Release program on the latency project
# (bench/fixtures/osc-device-latency.zarvin with its two ports filled in); see
# zarvin_project_command.
zarvin_program_command()
{
    sed -e "s/@IN_PORT@/$1/" -e "s/@OUT_PORT@/$2/" \
        bench/fixtures/osc-device-latency.zarvin >"$bench_work/latency.zarvin"
    zarvin_project_command "$bench_work/latency.zarvin"
}

# zarvin_project_command PROJECT: fills the array zarvin_command with the
# command that runs the Release program on a project file, with a home folder
# of its own whose settings have the agreement accepted, and
# ZARVIN_LOOPBACK_ONLY=1. Without a DISPLAY the program gets a private display
# that looks like a desktop's (tests/support/run-on-own-display.sh --desktop);
# with ZARVIN_BARE_DISPLAY=1 a bare Xvfb one. ZARVIN_PROGRAM names another
# build of the program to run (to compare two builds in one run).
zarvin_project_command()
{
    local home="$bench_work/home"
    mkdir -p "$home/.config/Zarvin" "$bench_work/runtime" "$bench_work/tmp"
    chmod 700 "$bench_work/runtime"
    cat >"$home/.config/Zarvin/Zarvin.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="AgreedToEULA" val="1"/>
</PROPERTIES>
SETTINGS
    zarvin_command=(env "--chdir=$home" "HOME=$home" "XDG_RUNTIME_DIR=$bench_work/runtime"
        "TMPDIR=$bench_work/tmp" ZARVIN_LOOPBACK_ONLY=1 "${ZARVIN_PROGRAM:-$PWD/build-bench/Zarvin}" "$1")
    if [ -z "${DISPLAY:-}" ]; then
        local display=("$PWD/tests/support/run-on-own-display.sh" --desktop)
        [ "${ZARVIN_BARE_DISPLAY:-0}" = 1 ] && display=("$PWD/tests/support/run-on-own-display.sh")
        zarvin_command=("${display[@]}" "${zarvin_command[@]}")
    fi
}

# Installs what the scripts need and builds the Release program.
zarvin_program_build()
{
    ZARVIN_PACKAGES+=(python3 x11-utils x11-xserver-utils "$@")
    zarvin_install_missing_packages
    zarvin_configure_with_clang build-bench -DCMAKE_BUILD_TYPE=Release -DZARVIN_BUILD_TESTS=OFF >/dev/null
    zarvin_build build-bench --target Zarvin >/dev/null
}
