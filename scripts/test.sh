#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (the perf label, registered
# only with -DQVN_PERF_TESTS=ON, stays out). $QVN_JOBS holds the build and the tests to that many
# jobs at once (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVN_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --parallel "${QVN_JOBS:-$(nproc)}" --timeout 600 --label-exclude perf
