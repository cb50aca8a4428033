#!/usr/bin/env bash
# Installs what is missing, builds Zarvin and starts it.
#
# The program is built with clang, as the tests and benchmarks build it: with
# the precompiled JUCE headers it compiles up to several times faster than g++. It
# keeps line tables only as debug information (-g1): a debugger's backtraces
# and addr2line on a crash log's addresses still name files and lines, and the
# build writes and links a fraction of what full debug information takes.
cd "$(dirname "$0")/.."
source scripts/common.sh

zarvin_install_missing_packages
zarvin_configure_with_clang build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DZARVIN_BUILD_TESTS=OFF -DZARVIN_BUILD_BENCH=OFF
zarvin_build build-app --target Zarvin
exec ./build-app/Zarvin "$@"
