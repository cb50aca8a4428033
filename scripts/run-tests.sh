#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
# The program is compiled twice:
#  - build: clang with AddressSanitizer and UndefinedBehaviorSanitizer, the
#    library coverage-instrumented for libFuzzer. It runs the unit suites, the
#    window suites under Xvfb and each fuzz target for a bounded time, and
#    builds the benchmarks (not run here).
#  - build-tsan: clang with ThreadSanitizer, for the threaded suites (clang
#    for its precompiled headers: g++ compiles each file about 2.5 times slower).
#    It compiles at the lowest priority while the first build's suites run:
#    those spend much of their time waiting (for sockets, timers, windows), and
#    the compiler takes only what they leave.
#
# Both link the program's library and JUCE as shared libraries: the ninety test
# binaries then take about 2 GB of disk instead of 15, and link in seconds.
#
# The first build's tests run two per processor for the same reason; each
# window test has an Xvfb display of its own (tests/support/run-on-own-display.sh).
# The threaded suites under ThreadSanitizer, which keeps processors busy, run
# one per processor.
cd "$(dirname "$0")/.."
source scripts/common.sh

# Nothing that runs here may reach an address outside 127.0.0.0/8.
export ZARVIN_LOOPBACK_ONLY=1

# The health check's results page is rendered by a real browser, offline.
ZARVIN_PACKAGES+=(chromium)

zarvin_install_missing_packages
jobs="$(zarvin_jobs)"
test_jobs=$((jobs * 2))
# Window tests, each with a display server of its own, run two per processor
# only on a machine of one or two: at sixteen on eight busy cores menu and
# typing steps missed their input. Elsewhere they run one per processor.
window_jobs="$jobs"
if [ "$jobs" -le 2 ]; then window_jobs=$((jobs * 2)); fi
status=0
failed=()
failed_tests=
timings=

# Runs one stage; a failing stage and its failed tests are named again at the
# end, where the log's last lines (all that some CI pages show) carry them.
stage()
{
    local name="$1" dir="$2" started=$SECONDS
    shift 2
    rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
    local result=0
    "$@" || result=$?
    timings+="$name: $((SECONDS - started)) s"$'\n'
    if [ "$result" != 0 ]; then
        status=1
        failed+=("$name")
        if [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
            failed_tests+="$(cat "$dir/Testing/Temporary/LastTestsFailed.log")"$'\n'
        fi
    fi
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

CC=clang CXX=clang++ zarvin_configure build -DZARVIN_SANITIZER=address -DZARVIN_BUILD_FUZZ=ON -DZARVIN_SHARED_LIBRARIES=ON
zarvin_build build
timings+="packages and the sanitizer build: $SECONDS s"$'\n'

tsan_build=
if [ "${ZARVIN_SKIP_TSAN:-0}" != 1 ]; then
    CC=clang CXX=clang++ zarvin_configure build-tsan -DZARVIN_SANITIZER=thread -DZARVIN_BUILD_BENCH=OFF -DZARVIN_SHARED_LIBRARIES=ON >/dev/null
    # A process group of its own, so that it can be given normal priority (and
    # stopped) as a whole. A new session is also a new scheduling group where the
    # kernel groups processes by session (autogroup): a nice value counts only
    # within its group, so the group itself is made nice too, or the compiler
    # would take half the processors from the suites.
    setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$@"' tsan-build \
        cmake --build build-tsan --parallel "$jobs" --target zarvin_threaded_tests >build-tsan/build.log 2>&1 &
    tsan_build=$!
    trap '[ -n "$tsan_build" ] && kill -- -"$tsan_build" 2>/dev/null; true' EXIT
fi

# A window test drives a real display with real input: on a loaded machine an X
# server can drop a click or close a menu before the click arrives. One that fails
# among the others runs again alone, and is named; it passes only if it passes there.
window_suites()
{
    ctest --test-dir build --output-on-failure -j "$window_jobs" -L gui && return 0
    echo
    echo "Window tests that failed beside the others, run again one at a time:"
    cat build/Testing/Temporary/LastTestsFailed.log
    ctest --test-dir build --output-on-failure --rerun-failed -j 1
}

stage "unit suites" build ctest --test-dir build --output-on-failure -j "$test_jobs" -LE gui
stage "window suites" build window_suites
stage "fuzz targets" build bash fuzz/run-all.sh build

if [ -n "$tsan_build" ]; then
    # Nothing of ours is left to yield to: other work on the machine must not
    # starve the rest of the build (raising a priority needs root; else it stays).
    renice -n 0 -g "$tsan_build" >/dev/null 2>&1 || true
    echo 0 >"/proc/$tsan_build/autogroup" 2>/dev/null || true
    built=0
    waited=$SECONDS
    wait "$tsan_build" && built=1
    timings+="waiting for the ThreadSanitizer build: $((SECONDS - waited)) s"$'\n'
    tsan_build=
    if [ "$built" = 1 ]; then
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
            stage "threaded suites" build-tsan ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded
    else
        echo "The ThreadSanitizer build failed:"
        tail -n 60 build-tsan/build.log
        status=1
        failed+=("ThreadSanitizer build")
    fi
fi

echo
echo "Time since the start: $SECONDS s; the stages:"
printf '%s' "$timings"

if [ "$status" != 0 ]; then
    echo
    echo "Failed: ${failed[*]}"
    printf '%s' "$failed_tests"
fi
exit $status
