#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes
# of it with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

find src tests bench fuzz -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
