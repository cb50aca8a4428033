#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it may not use.
#
# Each folder of src/ is a subsystem; the views of an engine subsystem live in
# its views/ subfolder. The table below says, for each of them, which folders
# its files may include, bottom layer first. The engine (everything above ui
# in the table) never includes ui/, editors/, app/ or any views/ folder, nor
# JUCE's window modules, which its library does not link.
#
# Usage: scripts/check-layers.sh [source-root]   (default: src)
set -euo pipefail

root="${1:-src}"

engine="platform core motion devices diagnostics gloves model outputs inputdevices"

declare -A allowed=(
    [platform]="platform"
    [core]="core platform"
    [motion]="motion core platform"
    [devices]="devices core platform"
    [diagnostics]="diagnostics devices core platform"
    [gloves]="gloves diagnostics devices motion core platform"
    # Mapping outputs own their output devices and instruments are played by
    # input combinations: model and outputs are one mapping engine.
    [model]="model outputs gloves devices motion core platform"
    [outputs]="outputs model gloves devices motion core platform"
    [inputdevices]="inputdevices model outputs gloves diagnostics devices motion core platform"
    [ui]="ui $engine"
    [views]="views ui $engine"
    [editors]="editors views ui $engine"
    [app]="app editors views ui $engine"
)

# layer_of <path>: sets `layer` to the layer of a path below the source root;
# a views/ folder is the views layer.
layer_of()
{
    case "$1" in
        */views/*) layer=views ;;
        *) layer="${1%%/*}" ;;
    esac
}

status=0
checked=0

# Every file's folder must be in the table.
while IFS= read -r -d '' file; do
    relative="${file#"$root"/}"
    layer_of "$relative"

    if [ -z "${allowed[$layer]+set}" ]; then
        echo "$relative: folder '$layer' is not in the layer table" >&2
        status=1
    else
        checked=$((checked + 1))
    fi
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

if [ "$checked" -eq 0 ]; then
    echo "no source files under $root" >&2
    exit 1
fi

# Every quoted include with a folder, of every file, read in one pass:
# "<path>:<line>:<text>".
include_pattern='^(.+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)"'

while IFS= read -r line; do
    [[ "$line" =~ $include_pattern ]] || continue
    relative="${BASH_REMATCH[1]#"$root"/}"
    number="${BASH_REMATCH[2]}"
    target="${BASH_REMATCH[3]}"
    [[ "$target" == */* ]] || continue
    layer_of "$relative"
    from="$layer"
    [ -n "${allowed[$from]+set}" ] || continue
    layer_of "$target"
    if [[ " ${allowed[$from]} " != *" $layer "* ]]; then
        echo "$relative:$number: '$from' may not include \"$target\"" >&2
        status=1
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$root" || true)

# JUCE's window modules, by any engine file: zarvin_engine does not link them.
window_pattern='^(.+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+<(juce_gui_(basics|extra)/[^>]*)>'

while IFS= read -r line; do
    [[ "$line" =~ $window_pattern ]] || continue
    relative="${BASH_REMATCH[1]#"$root"/}"
    layer_of "$relative"
    if [[ " $engine " == *" $layer "* ]]; then
        echo "$relative:${BASH_REMATCH[2]}: '$layer' may not include <${BASH_REMATCH[3]}>" >&2
        status=1
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]+<juce_gui_' "$root" || true)

exit $status
