#!/usr/bin/env bash
# Configures and builds (Release, Ninja) into build/ or $QVN_BUILD_DIR: everything, or only the
# targets named in $QVN_BUILD_TARGETS (space-separated) in the same build folder and configuration.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVN_BUILD_DIR:-$root/build}"

# ccache settings that make JUCE's sources cacheable across clones and worktrees.
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1

# JUCE's LV2 helper loads the plug-in during the build, and without DISPLAY JUCE takes display :0 and
# attaches to whatever X server runs there (a test's Xvfb), dying when it ends: give it one that cannot exist.
export DISPLAY="${DISPLAY:-:none}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QVN_BUILD_TYPE:-Release}" "$@"
targets=()
for target in ${QVN_BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "${QVN_JOBS:-$(nproc)}" "${targets[@]}"
