#!/usr/bin/env bash
# Drives the control harness window (run under with-xvfb.sh): hovering the blank control fades its
# brackets in, Up steps Bit Depth inside one change gesture, a typed digit selects the third choice,
# Tab moves the focus to the sketch control, where the ring marches and a digit picks a choice.
# Every wait is a bounded poll of the status file the harness rewrites.
set -euo pipefail

harness="$1"
work="$(mktemp -d)"
status="$work/status"
"$harness" "$status" &
harness_pid=$!
cleanup() {
    kill "$harness_pid" 2> /dev/null || true
    wait "$harness_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# poll <what did not happen> <command...>: runs the command until it succeeds, for up to 60 s (software GL
# on a loaded machine is slow; a success ends the poll at once).
poll() {
    local what="$1"
    shift
    local deadline=$((SECONDS + 60))
    until "$@"; do
        if ! kill -0 "$harness_pid" 2> /dev/null; then
            echo "control_harness.sh: the harness exited while waiting: $what" >&2
            exit 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "control_harness.sh: $what within 60 s (status: $(cat "$status" 2> /dev/null))" >&2
            exit 1
        fi
        sleep 0.025
    done
}
status_matches() { grep -Eq -- "$1" "$status" 2> /dev/null; }
ring_frames() { sed -nE 's/.*ring=([0-9]+).*/\1/p' "$status" 2> /dev/null; }
ring_beyond() { local now; now="$(ring_frames)"; [ -n "$now" ] && [ "$now" -ge "$1" ]; }
wait_for() { poll "$2" status_matches "$1"; }

wait_for "focus=none" "the harness window did not come up"
# The status file can come before the server has the window mapped with its name: look until it has.
harness_window() { window="$(xdotool search --onlyvisible --name "Qvn Control Harness" 2> /dev/null | head -n1)"; [ -n "$window" ]; }
poll "the harness window was not found on the X server" harness_window
# Without a window manager the X focus follows the pointer (PointerRoot), and JUCE reads the focus
# events of its own first grab as a loss; a window manager would have focused the window on the click.
xdotool windowfocus --sync "$window"
# The blank control's value box: window at (0, 0), control at (16, 16), box at (95, 18, 100, 29).
xdotool mousemove 160 48
wait_for "hover=1.00" "the hover brackets did not fade in"
xdotool click 1
wait_for "focus=blank" "a click did not focus the blank control"
wait_for "bd=3 .*begins=0 ends=0" "the click changed Bit Depth"

xdotool key Up
wait_for "bd=4 .*begins=1 ends=1" "Up did not step Bit Depth inside one gesture"
xdotool key 3
wait_for "bd=2 .*begins=2 ends=2" "the typed digit 3 did not select the third choice"

xdotool key Tab
wait_for "focus=sketch" "Tab did not move the focus to the sketch control"
ring="$(ring_frames)"
poll "the focus ring did not keep marching" ring_beyond $((ring + 30))
xdotool key 4
wait_for "ns=3 " "the typed digit 4 did not select Noise Shaping's fourth choice"
echo "control_harness.sh: hover, arrow key, typed digits, Tab and the marching ring all seen"
