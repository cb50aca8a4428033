#!/usr/bin/env bash
# Installs what is missing, builds Zarvin and starts it.
cd "$(dirname "$0")/.."
source scripts/common.sh

zarvin_install_missing_packages
zarvin_configure build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVIN_BUILD_TESTS=OFF -DZARVIN_BUILD_BENCH=OFF
zarvin_build build-app --target Zarvin
exec ./build-app/Zarvin "$@"
