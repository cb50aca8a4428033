#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# suites, the window suites under Xvfb, the threaded suites under
# ThreadSanitizer and the fuzz targets for a bounded time.
cd "$(dirname "$0")/.."
source scripts/common.sh

# Nothing that runs here may reach an address outside 127.0.0.0/8.
export ZARVIN_LOOPBACK_ONLY=1

zarvin_install_missing_packages
jobs="$(zarvin_jobs)"

zarvin_configure build
zarvin_build build

status=0
ctest --test-dir build --output-on-failure -j "$jobs" -LE gui || status=1
xvfb-run -a ctest --test-dir build --output-on-failure -j "$jobs" -L gui || status=1

if [ "${ZARVIN_SKIP_SANITIZERS:-0}" != 1 ]; then
    zarvin_configure build-tsan -DZARVIN_SANITIZER=thread -DZARVIN_BUILD_BENCH=OFF
    zarvin_build build-tsan --target zarvin_threaded_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded || status=1

    CC=clang CXX=clang++ zarvin_configure build-fuzz -DZARVIN_BUILD_FUZZ=ON -DZARVIN_SANITIZER=address \
        -DZARVIN_BUILD_TESTS=OFF -DZARVIN_BUILD_BENCH=OFF
    zarvin_build build-fuzz --target zarvin_fuzzers
    bash fuzz/run-all.sh build-fuzz || status=1
fi

exit $status
