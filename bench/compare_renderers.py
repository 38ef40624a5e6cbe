#!/usr/bin/env python3
"""Cost of our dither beside sox's and ffmpeg's, on the same generated file.

For 48, 96 and 192 kHz a stereo test signal (two sines and low noise, 32-bit float WAV) is
written once; every tool converts it to 16 bits plainly, with triangular dither and no noise
shaping, and with triangular dither and its noise shaping. The plain conversion's CPU time
(user + system, median of the repetitions) is subtracted from the others, so the figures are
the cost of dither and shaping alone, in ns per sample per channel. Our renderer writes 32-bit
float in every run; its plain run leaves the word length alone ("Pass Thru").

Shaping is not the same work everywhere: sox `dither -s` and ffmpeg `shibata` run filters of
a few taps (sox has them for 44.1 and 48 kHz only and falls back to sloped TPDF above), ours
a filter of 300 taps per 48 kHz octave. On a loaded machine use more seconds and repetitions.

Not run by CTest. sox and ffmpeg are used when installed and skipped with a message otherwise.
    bench/compare_renderers.py [--renderer build/tools/qvn_render_wav] [--seconds 20] [--repetitions 5] [--simd NAME]
"""

import argparse
import math
import os
import random
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

RATES = (48000, 96000, 192000)
CHANNELS = 2
MODES = ("plain", "tpdf", "shaped")


def write_float_wav(path, rate, seconds):
    frames = int(rate * seconds)
    rng = random.Random(7)
    step_left = 2.0 * math.pi * 441.0 / rate
    step_right = 2.0 * math.pi * 551.0 / rate
    samples = []
    for i in range(frames):
        samples.append(0.4 * math.sin(step_left * i) + 1e-3 * (rng.random() - 0.5))
        samples.append(0.3 * math.sin(step_right * i) + 1e-3 * (rng.random() - 0.5))
    data = struct.pack("<%df" % len(samples), *samples)
    # IEEE float format: an 18-byte fmt chunk with an empty extension, then a fact chunk.
    header = struct.pack("<4sI4s4sIHHIIHHH4sII4sI", b"RIFF", 50 + len(data), b"WAVE", b"fmt ", 18, 3, CHANNELS, rate,
                         rate * CHANNELS * 4, CHANNELS * 4, 32, 0, b"fact", 4, frames, b"data", len(data))
    with open(path, "wb") as out:
        out.write(header)
        out.write(data)
    return frames


def commands(tool, renderer, source, target, simd):
    if tool == "ours":
        base = [renderer, source, target, "block=512"] + (["simd=" + simd] if simd else [])
        return {
            "plain": base + ["bd=Pass Thru"],
            "tpdf": base + ["bd=16", "da=Optimal", "ns=None", "ab=On"],
            "shaped": base + ["bd=16", "da=Optimal", "ns=Optimal", "ab=On"],
        }
    if tool == "sox":
        base = ["sox", "-D", source, "-b", "16", target]
        return {"plain": base, "tpdf": base + ["dither"], "shaped": base + ["dither", "-s"]}
    base = ["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-c:a", "pcm_s16le", "-af"]
    return {
        "plain": base + ["aresample=osf=s16", target],
        "tpdf": base + ["aresample=osf=s16:dither_method=triangular", target],
        "shaped": base + ["aresample=osf=s16:dither_method=shibata", target],
    }


def cpu_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--renderer", default=os.path.join(root, "build", "tools", "qvn_render_wav"))
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--simd", help="our vector backend (sse41, avx, avx_fma, avx2_fma, avx512f); "
                        "default: the processor's widest")
    args = parser.parse_args()

    if not os.access(args.renderer, os.X_OK):
        sys.exit("no renderer at %s: build the project first (scripts/build.sh)" % args.renderer)
    tools = ["ours"]
    for tool in ("sox", "ffmpeg"):
        if shutil.which(tool):
            tools.append(tool)
        else:
            print("%s is not installed: skipped" % tool)

    print("ns per sample per channel, the plain conversion subtracted; median of %d runs of %g s of stereo%s"
          % (args.repetitions, args.seconds, "; ours on " + args.simd if args.simd else ""))
    with tempfile.TemporaryDirectory() as folder:
        for rate in RATES:
            source = os.path.join(folder, "in_%d.wav" % rate)
            target = os.path.join(folder, "out.wav")
            frames = write_float_wav(source, rate, args.seconds)
            samples = frames * CHANNELS
            cost = {}
            spread = {}
            runs = {tool: commands(tool, args.renderer, source, target, args.simd) for tool in tools}
            # Interleaved, so that a change in the machine's load touches every tool and mode alike.
            times = {(tool, mode): [] for tool in tools for mode in MODES}
            for _ in range(args.repetitions):
                for tool in tools:
                    for mode in MODES:
                        times[tool, mode].append(cpu_seconds(runs[tool][mode]))
            for tool in tools:
                plain = statistics.median(times[tool, "plain"])
                for mode in ("tpdf", "shaped"):
                    cost[tool, mode] = (statistics.median(times[tool, mode]) - plain) * 1e9 / samples
                    spread[tool, mode] = (max(times[tool, mode]) - min(times[tool, mode])) * 1e9 / samples
            print("\n%d Hz" % rate)
            for mode in ("tpdf", "shaped"):
                line = "  %-7s" % mode
                for tool in tools:
                    line += "  %s %7.2f (spread %5.2f)" % (tool, cost[tool, mode], spread[tool, mode])
                for tool in tools[1:]:
                    if cost[tool, mode] > 0:
                        line += "  ours/%s %5.2f" % (tool, cost["ours", mode] / cost[tool, mode])
                print(line)


if __name__ == "__main__":
    main()
