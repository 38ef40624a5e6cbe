// Our render-thread work per frame with both scopes running: the block listeners' appends, both scopes'
// updates, their layer redraws and the composite onto their backing canvases (raster), at 100 % and 200 %.
// Reports the p50 and p95 frame time and the operator new calls per steady-state frame; a yardstick beside
// it: one plain copy of the frame's samples.
#include "base/AllocationCounter.h"
#include "dsp/SharedMeterTypes.h"
#include "ui/sk/SkImageInfo.h"
#include "ui/sk/SkSurface.h"
#include "ui/sketch/QVN0093TKQSketch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
TKSketchAudioParams stereo48k()
{
    TKSketchAudioParams p;
    p.processingBlockSize = p.hostBlockSize = 512;
    p.processingSampleRate = p.hostSampleRate = 48000;
    p.numInputChannels = p.numOutputChannels = 2;
    return p;
}

// A -6 dBFS sine for the input, the same quantised to 16 bits for the output, in 512-sample blocks.
struct Blocks
{
    Blocks() : input(2, 512), output(2, 512)
    {
        input.numSamples = output.numSamples = 512;
    }
    void next()
    {
        for (unsigned i = 0; i < 512; ++i, ++t)
        {
            const float v = 0.5f * std::sin(float(t) * 0.1305f);
            for (unsigned c = 0; c < 2; ++c)
            {
                input.buffer->getChannel(c)[i] = v;
                output.buffer->getChannel(c)[i] = std::round(v * 32768.0f) / 32768.0f;
            }
        }
    }
    SharedMeterTypes::QVNAudioBufferMeter<float> input, output;
    unsigned t = 0;
};

void BM_BothScopesPerFrame(benchmark::State& state)
{
    const float scale = float(state.range(0)) / 100.0f;
    QVN0093TKQSketch sketch({ 453, 312, false }, stereo48k(), nullptr);
    const int w = int(std::ceil(180 * scale)), h = int(std::ceil(260 * scale));
    std::vector<uint32_t> pixels(size_t(w * h));
    auto target = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(w, h), pixels.data(), size_t(w) * 4);
    target->getCanvas()->scale(scale, scale);
    Blocks blocks;
    std::vector<double> times;
    times.reserve(size_t(state.max_iterations));
    long frames = 0, framesWithNew = 0;

    for (auto _ : state)
    {
        // 800 samples a frame at 48 kHz: two blocks on odd frames, one on even frames (about 1.56 per frame).
        const int blocksThisFrame = frames % 16 < 9 ? 2 : 1;
        for (int b = 0; b < blocksThisFrame; ++b)
            blocks.next();
        const bool steady = frames >= 60;
        std::optional<AllocationCounter> counter;
        if (steady)
            counter.emplace();
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocksThisFrame; ++b)
        {
            sketch.inputBlockReceived(blocks.input);
            sketch.outputBlockReceived(blocks.output);
        }
        for (auto* scope : { sketch.inputScope.get(), sketch.outputScope.get() })
        {
            scope->update(1.0f / 60.0f);
            SkCanvas* canvas = target->getCanvas();
            canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
            scope->draw(canvas, false);
        }
        const auto end = std::chrono::steady_clock::now();
        if (steady)
        {
            framesWithNew += counter->count() != 0 ? 1 : 0;
            counter.reset();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        ++frames;
        benchmark::DoNotOptimize(pixels.data());
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
    {
        state.counters["p50_ms"] = times[times.size() / 2];
        state.counters["p95_ms"] = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
    }
    state.counters["frames_with_new"] = double(framesWithNew);
}
BENCHMARK(BM_BothScopesPerFrame)->Arg(100)->Arg(200)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Yardstick: copying one frame's 800 stereo samples.
void BM_CopyFrameSamples(benchmark::State& state)
{
    std::vector<float> from(1600, 0.25f), to(1600);
    for (auto _ : state)
    {
        std::copy(from.begin(), from.end(), to.begin());
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_CopyFrameSamples)->Unit(benchmark::kMicrosecond);
}
