#!/usr/bin/env bash
# Runs one command on a private X display of its own: an Xvfb server that
# only this command's cookie opens, gone when the command ends. Window tests
# run this way side by side, since no two share a pointer or keyboard focus.
# Listing a test binary's tests needs no display and runs directly.
#
# With --desktop first, the display looks to the program as a desktop's does:
# its screen mode has the timings of a 60 Hz monitor and the root window has
# the work area a window manager sets. Only then does JUCE read the refresh
# rate, and it looks for deferred repaints at that rate; on a bare Xvfb
# display it does so 100 times a second.
set -uo pipefail

desktop=false
if [ "${1:-}" = "--desktop" ]; then
    desktop=true
    shift
fi

for argument in "$@"; do
    [ "$argument" = "--gtest_list_tests" ] && exec "$@"
done

folder="$(mktemp -d)" || exit 1
server=
cleanup()
{
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$folder"
}
trap cleanup EXIT

# The server takes every cookie in its file whatever display it names; the
# client's entry needs the display number, which the server picks and tells.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
xauth -q -f "$folder/server" add :0 . "$cookie" 2>/dev/null || exit 1
# The desktop's settings must outlive the clients that make them: the server
# then keeps its state when its last client leaves (-noreset).
reset=()
$desktop && reset=(-noreset)
Xvfb -displayfd 3 -auth "$folder/server" -nolisten tcp -screen 0 1600x1000x24 "${reset[@]}" \
    3>"$folder/display" 2>"$folder/server.log" &
server=$!

for _ in $(seq 300); do
    grep -q . "$folder/display" 2>/dev/null && break
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$folder/server.log" >&2
        server=
        exit 1
    fi
    sleep 0.1
done

number="$(head -n 1 "$folder/display")"
if [ -z "$number" ]; then
    echo "Xvfb did not start within 30 seconds" >&2
    exit 1
fi

export DISPLAY=":$number" XAUTHORITY="$folder/client"
xauth -q add "$DISPLAY" . "$cookie" 2>/dev/null || exit 1
if $desktop; then
    # 1600x1000 at 60 Hz: pixel clock = 2160 x 1038 x 60 Hz.
    xrandr --newmode desktop60 134.5248 1600 1712 1880 2160 1000 1003 1013 1038 &&
        xrandr --addmode screen desktop60 &&
        xrandr --output screen --mode desktop60 &&
        xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,0,1600,1000 || exit 1
fi
"$@"
