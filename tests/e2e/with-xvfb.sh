#!/usr/bin/env bash
# Runs a command under its own Xvfb server (software GL), then ends the server by its PID. The command runs
# in a home of its own (HOME and the XDG folders in a temporary folder, removed afterwards) with the
# project's fonts (tests/fontconfig/fonts.conf), so nothing the machine or its user installed changes a
# picture.
# Xvfb picks a free display and reports it through -displayfd, so parallel runs never share one;
# -noreset keeps it accepting clients when the last one disconnects (tests connect one after another);
# -r turns key autorepeat off: on a loaded machine a key's release can reach the server long after its
# press, and a repeat would type the key again (a second Tab moves the focus on twice).
# Usage: with-xvfb.sh [--without-glx] <command> [arguments]; --without-glx starts a server without the
# GLX extension, as some remote and virtual displays are.
set -euo pipefail

glx="+extension GLX"
if [ "${1:-}" = "--without-glx" ]; then
    glx="-extension GLX"
    shift
fi

if ! command -v Xvfb > /dev/null; then
    echo "with-xvfb.sh: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

display_file="$(mktemp)"
home="$(mktemp -d "${TMPDIR:-/tmp}/qvn-xvfb-home-XXXXXX")"
Xvfb -displayfd 3 -screen 0 1280x1024x24 $glx -nolisten tcp -noreset -r 3> "$display_file" 2> /dev/null &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
    rm -f "$display_file"
    rm -rf "$home"
}
trap cleanup EXIT

# Bounded poll: the display number appears once the server accepts clients (generous for a loaded machine).
deadline=$((SECONDS + 60))
while [ ! -s "$display_file" ] && [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$xvfb_pid" 2> /dev/null; then
        echo "with-xvfb.sh: Xvfb exited before reporting its display" >&2
        exit 1
    fi
    sleep 0.05
done
if [ ! -s "$display_file" ]; then
    echo "with-xvfb.sh: Xvfb reported no display within 60 s" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$display_file")"
export LIBGL_ALWAYS_SOFTWARE=1
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_DIRS="$home/config-dirs" \
    XDG_DATA_DIRS="$home/data-dirs"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_DIRS" "$XDG_DATA_DIRS"
FONTCONFIG_FILE="$(cd "$(dirname "$0")/../fontconfig" && pwd)/fonts.conf"
export FONTCONFIG_FILE FC_LANG=en
unset FONTCONFIG_PATH FONTCONFIG_SYSROOT
# The editor shows the user's language while none is chosen: the tests see an English locale.
export LC_ALL=C.UTF-8
"$@"
