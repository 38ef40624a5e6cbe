#!/usr/bin/env bash
# From a fresh machine to sound: installs what is missing, builds, installs the LV2 and VST3
# bundles into ~/.lv2 and ~/.vst3, and runs a test signal (a quiet 997 Hz sine with a silent
# tail, stereo, 48 kHz) through both installed bundles in our headless host at a few settings.
# Auto blanking keeps silence exact zeros once it has lasted half a second, so the tail is 1.5 s.
# The WAV files land in build/demo/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVN_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

name="Qvn Tessaline 3"
artefacts="$build/plugin/QvnTessaline_artefacts/Release"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
rm -rf "$HOME/.lv2/$name.lv2" "$HOME/.vst3/$name.vst3"
cp -R "$artefacts/LV2/$name.lv2" "$HOME/.lv2/"
cp -R "$artefacts/VST3/$name.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.lv2/$name.lv2 and $HOME/.vst3/$name.vst3"
# The artwork's translations, in the data folder where the editor looks first.
i18n="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvane/v3.15.0"
mkdir -p "$i18n" && cp "$root/resources/i18n/0093_i18n.gz" "$i18n/"

demo="$build/demo"
mkdir -p "$demo"
sox -q -n -r 48000 -c 2 -b 32 -e floating-point "$demo/input.wav" synth 1.0 sine 997 vol 0.01 pad 0 1.5

host="$build/tools/qvn_plugin_host"
run() {
    local format="$1" bundle="$2" label="$3"
    shift 3
    local out="$demo/${format}-${label}.wav"
    printf '%-5s %-24s ' "$format" "$label:"
    (cd "$demo" && "$host" "$bundle" process input.wav "$out" --block 512 "$@")
}

for format in VST3 LV2; do
    if [ "$format" = VST3 ]; then bundle="$HOME/.vst3/$name.vst3"; else bundle="$HOME/.lv2/$name.lv2"; fi
    run "$format" "$bundle" "16bit-optimal-shaping" --set "Bit Depth=16 Bit" --set "Noise Shaping=Optimal"
    run "$format" "$bundle" "8bit-no-dither" --set "Bit Depth=8 Bit" --set "Dither Amount=None"
    run "$format" "$bundle" "pass-thru" --set "Bit Depth=Pass Thru"
done
echo "WAV files in $demo"
