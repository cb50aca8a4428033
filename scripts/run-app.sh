#!/usr/bin/env bash
# Installs what is missing, builds Zarvin and starts it.
cd "$(dirname "$0")/.."
source scripts/common.sh

zarvin_install_missing_packages
zarvin_configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
zarvin_build build --target Zarvin
exec ./build/Zarvin "$@"
