#include "dsp/DitherEngine.h"
#include "vector/QVNArray.h"
#include "vector/QVNDispatch.h"

#include "BenchBackends.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr uint32_t kChannels = 2;

// A signal well above the blanking threshold, so that every block takes the dithered path.
void makeSignal(QVNAudioBuffer<float>& io, uint32_t n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> hiss(-1e-3f, 1e-3f);
    for (uint32_t ch = 0; ch < io.getNumChannels(); ++ch)
        for (uint32_t i = 0; i < n; ++i)
            io.getChannel(ch)[i] = 0.1f * std::sin(0.0137f * static_cast<float>(i + 31 * ch)) + hiss(random);
}

// What a steady-stream run varies: channels, the "Noise Shaping" index and the sample rate.
struct EngineRun
{
    uint32_t channels = kChannels;
    int32_t shaping = 0;
    double sampleRate = 48000.0;
};

// The engine on a steady stream at 16 bits with "Optimal" (triangular) dither: the figure is the
// cost of one sample of one channel. The block size is the benchmark's argument.
void runEngineSteady(benchmark::State& state, EngineRun run)
{
    const auto blockSize = static_cast<uint32_t>(state.range(0));
    QVNDither::DitherEngine engine(static_cast<int32_t>(blockSize), run.sampleRate, run.channels, true);
    engine.setBitDepth(16);
    engine.setDitherAmount(2);
    engine.setNoiseShaping(run.shaping);
    engine.setAutoBlanking(1);
    QVNAudioBuffer<float> signal(run.channels);
    signal.setNumSamples(blockSize);
    makeSignal(signal, blockSize);
    QVNAudioBuffer<float> io(run.channels);
    io.setNumSamples(blockSize);
    io.copyFrom(signal, blockSize);
    engine.process(io, blockSize); // first block designs the filter
    for (auto _ : state)
    {
        io.copyFrom(signal, blockSize); // the engine works in place
        engine.process(io, blockSize);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample_channel"] =
        benchmark::Counter(static_cast<double>(blockSize * run.channels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineSteady(benchmark::State& state) { runEngineSteady(state, {}); }

// "None": the designed filter is all zeros.
void BM_EngineNone(benchmark::State& state) { runEngineSteady(state, { kChannels, 1, 48000.0 }); }

// One channel, to set beside a channel of the stereo run.
void BM_EngineMono(benchmark::State& state) { runEngineSteady(state, { 1, 0, 48000.0 }); }

// Blocks of 512 at the sample rate given as the second argument; the filter grows with the rate.
void BM_EngineRate(benchmark::State& state) { runEngineSteady(state, { kChannels, 0, static_cast<double>(state.range(1)) }); }

// EngineRate with one channel.
void BM_EngineMonoRate(benchmark::State& state) { runEngineSteady(state, { 1, 0, static_cast<double>(state.range(1)) }); }

// The yardstick: only the dotProduct2 calls the engine makes for one stereo block, over a
// history that slides by one sample per call as the engine's does.
void BM_DotProduct2Only(benchmark::State& state)
{
    const auto blockSize = static_cast<uint32_t>(state.range(0));
    constexpr uint32_t filterLength = 304;
    QVNArray<double> coefficients(filterLength, true);
    QVNArray<double> left(2 * filterLength + blockSize, true);
    QVNArray<double> right(2 * filterLength + blockSize, true);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (uint32_t i = 0; i < filterLength; ++i)
        coefficients[i] = value(random) * 0.01;
    for (uint32_t i = 0; i < left.size(); ++i)
    {
        left[i] = value(random);
        right[i] = value(random);
    }
    double out1 = 0.0;
    double out2 = 0.0;
    for (auto _ : state)
    {
        for (uint32_t j = 0; j < blockSize; ++j)
        {
            gQVNSIMD->dotProduct2(left.data() + j + 1, right.data() + j + 1, coefficients.data(), &out1, &out2, filterLength - 1);
            // The engine's next call depends on this one's result.
            left[j + filterLength] = out1 * 1e-3;
            right[j + filterLength] = out2 * 1e-3;
        }
        benchmark::DoNotOptimize(out1);
        benchmark::DoNotOptimize(out2);
    }
    state.counters["ns_per_sample_channel"] =
        benchmark::Counter(static_cast<double>(blockSize * kChannels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The block sums as the engine computes them: per channel, one sliding dot product of as many
// windows as the argument every as many samples, over the history (288 terms, the block part
// at 48 kHz).
void BM_DotProductWindowsOnly(benchmark::State& state)
{
    constexpr uint32_t blockSize = 512;
    constexpr uint32_t filterLength = 304;
    constexpr uint32_t terms = 288;
    const auto windows = static_cast<uint32_t>(state.range(0));
    QVNArray<double> coefficients(filterLength, true);
    QVNArray<double> left(2 * filterLength + blockSize, true);
    QVNArray<double> right(2 * filterLength + blockSize, true);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (uint32_t i = 0; i < filterLength; ++i)
        coefficients[i] = value(random) * 0.01;
    for (uint32_t i = 0; i < left.size(); ++i)
    {
        left[i] = value(random);
        right[i] = value(random);
    }
    double sums[2][16] = {};
    for (auto _ : state)
    {
        // Each first window on a vector boundary, as the engine places its batches.
        for (uint32_t j = 0; j + windows <= blockSize; j += windows)
        {
            gQVNSIMD->dotProductWindows(left.data() + j, coefficients.data(), sums[0], terms, windows);
            gQVNSIMD->dotProductWindows(right.data() + j, coefficients.data(), sums[1], terms, windows);
            left[j + filterLength] = sums[0][windows - 1] * 1e-3;
            right[j + filterLength] = sums[1][windows - 1] * 1e-3;
        }
        benchmark::DoNotOptimize(sums);
    }
    state.counters["ns_per_sample_channel"] =
        benchmark::Counter(static_cast<double>(blockSize * kChannels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Blocks of 512; with the second argument 1 the noise-shaping choice changes in every block, so
// each block redesigns the filter in place. The cost of a redesign is the difference to 0.
void BM_BlockWithRedesign(benchmark::State& state)
{
    const double sampleRate = static_cast<double>(state.range(0));
    const bool redesign = state.range(1) != 0;
    constexpr uint32_t blockSize = 512;
    QVNDither::DitherEngine engine(blockSize, sampleRate, kChannels, true);
    engine.setBitDepth(16);
    engine.setDitherAmount(2);
    engine.setAutoBlanking(1);
    QVNAudioBuffer<float> signal(kChannels);
    signal.setNumSamples(blockSize);
    makeSignal(signal, blockSize);
    QVNAudioBuffer<float> io(kChannels);
    io.setNumSamples(blockSize);
    int32_t choice = 0;
    for (auto _ : state)
    {
        if (redesign)
            choice = choice == 0 ? 4 : 0;
        engine.setNoiseShaping(choice);
        io.copyFrom(signal, blockSize);
        engine.process(io, blockSize);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlockWithRedesign)->ArgsProduct({ { 48000, 192000 }, { 0, 1 } })->Unit(benchmark::kMicrosecond);

// The steady engine and its dotProduct2 yardstick once per vector backend, each installed as
// the library's backend for its run, so the backends stand side by side.
void registerPerBackend()
{
    using Body = void (*)(benchmark::State&);
    const std::pair<const char*, Body> bodies[] = {
        { "EngineSteady/", &BM_EngineSteady },
        { "EngineNone/", &BM_EngineNone },
        { "EngineMono/", &BM_EngineMono },
        { "EngineRate/", &BM_EngineRate },
        { "EngineMonoRate/", &BM_EngineMonoRate },
        { "DotProduct2Only/", &BM_DotProduct2Only },
        { "DotProductWindowsOnly/", &BM_DotProductWindowsOnly },
    };
    for (const BenchBackend& backend : benchBackends())
        for (auto [label, body] : bodies)
        {
            auto* registered = benchmark::RegisterBenchmark((label + backend.name).c_str(),
                                                            [backend, body](benchmark::State& state) {
                                                                vQVN_vSSETestInit(backend.level, backend.fma);
                                                                body(state);
                                                                vQVN_wrapperReset();
                                                            });
            if (body == &BM_EngineRate || body == &BM_EngineMonoRate)
                registered->ArgsProduct({ { 512 }, { 48000, 96000, 192000, 384000 } });
            else if (body == &BM_EngineSteady || body == &BM_DotProduct2Only)
                registered->Arg(64)->Arg(512)->Arg(4096);
            else if (body == &BM_DotProductWindowsOnly)
                registered->Arg(4)->Arg(8)->Arg(16);
            else
                registered->Arg(512);
            registered->Unit(benchmark::kMicrosecond);
        }
}

const bool registered = (registerPerBackend(), true);
}
