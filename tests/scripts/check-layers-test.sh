#!/usr/bin/env bash
# The layer check passes on the real sources and fails on each kind of wrong
# include: an engine file reaching into the user interface or JUCE's window
# modules, a lower layer reaching up, a view's header in engine code, and an
# unknown folder.
set -uo pipefail

repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/scripts/check-layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

expect()
{
    local want="$1" name="$2" root="$3"
    bash "$check" "$root" >"$scratch/out" 2>&1
    local got=$?
    if { [ "$want" = pass ] && [ $got -ne 0 ]; } || { [ "$want" = fail ] && [ $got -eq 0 ]; }; then
        echo "FAILED: $name (expected $want, exit $got)"
        cat "$scratch/out"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# tree <name> <file> <include> [<system include>]: a minimal source tree holding one file.
tree()
{
    local dir="$scratch/$1"
    mkdir -p "$dir/$(dirname "$2")" "$dir/core"
    printf '#pragma once\n' >"$dir/core/Base.h"
    printf '#include "%s"\n#include <%s>\n' "$3" "${4:-vector}" >"$dir/$2"
    echo "$dir"
}

expect pass "the program's sources" "$repo/src"
expect pass "a view may include widgets and the engine" "$(tree ok1 gloves/views/GloveComponent.cpp ui/Labels.h)"
expect pass "engine includes a lower layer" "$(tree ok2 model/Scene.cpp devices/Device.h)"
expect fail "model includes a widget" "$(tree bad1 model/Scene.cpp ui/Labels.h)"
expect fail "devices include the editors" "$(tree bad2 devices/Device.cpp editors/canvas/Clipboard.h)"
expect fail "gloves include their own views" "$(tree bad3 gloves/NgimuGlove.cpp gloves/views/NgimuGloveComponent.h)"
expect fail "core reaches up to the model" "$(tree bad4 core/PropertyOwner.cpp model/Scene.h)"
expect fail "platform reaches up to devices" "$(tree bad5 platform/UdpSocket.cpp devices/OscMessage.h)"
expect fail "outputs include the application" "$(tree bad6 outputs/Out.cpp app/ZarvinApplication.h)"
expect fail "a folder outside the table" "$(tree bad7 misc/Thing.cpp core/Base.h)"
expect pass "a widget includes the window modules" \
    "$(tree ok3 ui/Labels.cpp core/Base.h juce_gui_basics/juce_gui_basics.h)"
expect pass "a view of an engine folder includes them" \
    "$(tree ok4 core/views/Picture.cpp core/Base.h juce_gui_extra/juce_gui_extra.h)"
expect fail "core includes the window modules" \
    "$(tree bad8 core/Icons.cpp core/Base.h juce_gui_basics/juce_gui_basics.h)"
expect fail "platform includes the extra window module" \
    "$(tree bad9 platform/Peer.h core/Base.h juce_gui_extra/juce_gui_extra.h)"

exit $((failures > 0))
