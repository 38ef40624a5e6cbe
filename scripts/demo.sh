#!/usr/bin/env bash
# From a fresh machine to sound: installs what is missing, builds the plug-in and the tools only
# (in the build folder and configuration scripts/test.sh uses, so the tests reuse the work),
# installs the LV2 and VST3 bundles into ~/.lv2 and ~/.vst3, and runs a test signal (a quiet
# 997 Hz sine at -40 dBFS with a silent tail, stereo, 48 kHz) through both installed bundles in
# our headless host at a few settings. Auto blanking keeps silence exact zeros once it has lasted
# half a second, so the tail is 1.5 s. The WAV files land in build/demo/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVN_BUILD_DIR:-$root/build}"
demo="$build/demo"

bash "$root/scripts/install-deps.sh"

mkdir -p "$demo"
log="$demo/build.log"
echo "Building the plug-in and the tools (minutes on a fresh clone; log: $log)"
if ! QVN_BUILD_TARGETS="QvnTessaline_All qvn_plugin_host qvn_render_wav" bash "$root/scripts/build.sh" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "The build failed; the whole log is $log" >&2
    exit 1
fi

name="Qvn Tessaline 3"
artefacts="$build/target/QvnTessaline_artefacts/Release"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
rm -rf "$HOME/.lv2/$name.lv2" "$HOME/.vst3/$name.vst3"
cp -R "$artefacts/LV2/$name.lv2" "$HOME/.lv2/"
cp -R "$artefacts/VST3/$name.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.lv2/$name.lv2 and $HOME/.vst3/$name.vst3"
# The artwork's translations, in the data folder where the editor looks first.
i18n="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvane/v3.15.0"
mkdir -p "$i18n" && cp "$root/resources/i18n/0093_i18n.gz" "$i18n/"

sox -q -n -r 48000 -c 2 -b 32 -e floating-point "$demo/input.wav" synth 1.0 sine 997 vol 0.01 pad 0 1.5

host="$build/tools/qvn_plugin_host"
run() {
    local format="$1" bundle="$2" label="$3"
    shift 3
    printf '%-5s %-22s ' "$format" "$label"
    (cd "$demo" && "$host" "$bundle" process input.wav "$format-$label.wav" --block 512 "$@")
}

echo
echo "The test signal through each installed bundle:"
for format in VST3 LV2; do
    if [ "$format" = VST3 ]; then bundle="$HOME/.vst3/$name.vst3"; else bundle="$HOME/.lv2/$name.lv2"; fi
    run "$format" "$bundle" "16bit-optimal-shaping" --set "Bit Depth=16 Bit" --set "Noise Shaping=Optimal"
    run "$format" "$bundle" "8bit-no-dither" --set "Bit Depth=8 Bit" --set "Dither Amount=None"
    run "$format" "$bundle" "pass-thru" --set "Bit Depth=Pass Thru"
done
cat <<'LEGEND'

What the figures mean:
  peak             the output's largest sample. The input peaks at -40 dBFS; without dither the
                   8-bit grid (steps of 2^-7, -42.1 dBFS) rounds it to one step.
  difference RMS   the RMS of output minus input: the added requantisation noise and dither.
                   -inf dBFS means the output is bit-identical to the input (Pass Thru).
  silent tail      whether the input's 1.5 s of digital silence came out as exact zeros: auto
                   blanking stops the dither once silence has lasted half a second.
LEGEND
echo
echo "WAV files in $demo"
