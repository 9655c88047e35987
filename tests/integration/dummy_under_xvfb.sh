#!/bin/bash
# SDL's dummy driver asked for where an X display is at hand: the program runs
# headless all the same, on to the menu, and makes no window on the display.
# Usage: dummy_under_xvfb.sh WOPPLE2
set -euo pipefail
if [ -z "${VELK_INSIDE_XVFB:-}" ]; then
    exec env VELK_INSIDE_XVFB=1 bash "$(dirname "$0")/../support/virtual_display.sh" 1024x768 bash "$0" "$@"
fi
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=dummy

mkfifo "$work/in"
"$program" --console -w --log3 < "$work/in" > "$work/out.txt" 2>&1 &
pid=$!
exec 3> "$work/in"

fail() {
    echo "$1"
    cat "$work/out.txt"
    kill "$pid" 2> /dev/null || true
    exit 1
}

wait_for() {
    for _ in $(seq 300); do
        grep -qF -- "$1" "$work/out.txt" && return 0
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    fail "missing from the program's output: $1"
}

wait_for "OnScreenTransition -> WoppleMenuScreen"
tree=$(xwininfo -root -tree)
grep -q "^ *0 children\.$" <<< "$tree" || fail "a window on the X display, with SDL's dummy driver asked for:
$tree"
if grep -qF "SDL's x11 driver" "$work/out.txt"; then
    fail "SDL's x11 driver was tried"
fi

echo 'AppQuit()' >&3
exec 3>&-
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "headless on the dummy driver, no window on the display"
