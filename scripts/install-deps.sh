#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent: asks apt only when a package is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source nlohmann-json3-dev zlib1g-dev
    libfreetype-dev libharfbuzz-dev lv2-dev liblilv-dev lilv-utils
    libcairo2-dev libpixman-1-dev libfontconfig-dev libx11-dev libgl-dev
    xvfb xauth libgl1-mesa-dri mesa-utils fonts-dejavu-core
    # the colour emoji font most desktops have, which the goldens draw emoji with
    fonts-noto-color-emoji
    # Thai and Tamil faces taller than Latin, which the goldens of the one-line field draw
    fonts-tlwg-garuda-ttf fonts-lohit-taml
    # Thai (Loma, Noto Sans Thai), Khmer, Myanmar and another Tamil face with marks far above and below the
    # line, which the goldens of the one-line field draw inside it; Padauk also gives the isolation marks a missing
    # glyph, and Noto Sans the combining marks DejaVu lacks, in two weights, for the goldens of fallback faces
    fonts-tlwg-loma-ttf fonts-khmeros fonts-sil-padauk fonts-noto-core
    # end-to-end tests: window unmap and map, keys, screenshots, the clipboard, the window tree
    # (xwininfo, xprop) and the system theme
    xdotool imagemagick xclip x11-utils xsettingsd
    libsndfile1-dev sox
    # resource generation and its check (python3-munkres keeps apt from pulling SciPy in for fontTools)
    python3-fonttools python3-munkres fonts-dejavu-extra fonts-wqy-microhei libicu-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" != 0 ]; then sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
