#!/usr/bin/env bash
# Runs a command under its own Xvfb server (software GL), then ends the server by its PID.
# Xvfb picks a free display and reports it through -displayfd, so parallel runs never share one;
# -noreset keeps it accepting clients when the last one disconnects (tests connect one after another).
set -euo pipefail

if ! command -v Xvfb > /dev/null; then
    echo "with-xvfb.sh: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 +extension GLX -nolisten tcp -noreset 3> "$display_file" 2> /dev/null &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
    rm -f "$display_file"
}
trap cleanup EXIT

# Bounded poll: the display number appears once the server accepts clients.
for _ in $(seq 1 100); do
    if [ -s "$display_file" ]; then break; fi
    if ! kill -0 "$xvfb_pid" 2> /dev/null; then
        echo "with-xvfb.sh: Xvfb exited before reporting its display" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "with-xvfb.sh: Xvfb reported no display within 10 s" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$display_file")"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
