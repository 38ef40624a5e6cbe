#!/usr/bin/env bash
# Runs one GoogleTest case under an Xvfb of its own (with-xvfb.sh): the emulator qvn_add_xvfb_cases gives
# a test program. Listing the cases, as CMake's discovery does at build time, needs no server. Options of
# with-xvfb.sh (--without-glx) come first.
set -euo pipefail
options=()
if [ "${1:-}" = --without-glx ]; then
    options+=("$1")
    shift
fi
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done
exec "$(dirname "$0")/with-xvfb.sh" "${options[@]}" "$@"
