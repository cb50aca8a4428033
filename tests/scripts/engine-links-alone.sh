#!/usr/bin/env bash
# Fails when a binary of the engine (a library or a test executable) links the
# views or JUCE's window modules: by the shared libraries it loads, and by the
# window module's symbols linked into it.
#
# Usage: tests/scripts/engine-links-alone.sh <binary>...
set -euo pipefail

status=0

for binary in "$@"; do
    if ldd "$binary" | grep -E 'libzarvin_(gui|juce_gui)\.so'; then
        echo "$binary loads the views or the window modules" >&2
        status=1
    fi

    if nm -C "$binary" 2>/dev/null | grep -qE ' [TtWw] juce::(Component|TopLevelWindow|Desktop)::'; then
        echo "$binary holds JUCE's window module code" >&2
        status=1
    fi
done

exit $status
