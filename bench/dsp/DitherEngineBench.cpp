#include "dsp/DitherEngine.h"
#include "vector/QVNArray.h"
#include "vector/QVNDispatch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr uint32_t kChannels = 2;

// A stereo signal well above the blanking threshold, so that every block takes the dithered path.
void makeSignal(QVNAudioBuffer<float>& io, uint32_t n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> hiss(-1e-3f, 1e-3f);
    for (uint32_t ch = 0; ch < kChannels; ++ch)
        for (uint32_t i = 0; i < n; ++i)
            io.getChannel(ch)[i] = 0.1f * std::sin(0.0137f * static_cast<float>(i + 31 * ch)) + hiss(random);
}

// The engine on a steady stream: the figure is the cost of one sample of one channel.
void BM_EngineSteady(benchmark::State& state)
{
    const auto blockSize = static_cast<uint32_t>(state.range(0));
    QVNDither::DitherEngine engine(static_cast<int32_t>(blockSize), 48000.0, kChannels, true);
    engine.setBitDepth(16);
    engine.setDitherAmount(2);
    engine.setNoiseShaping(0);
    engine.setAutoBlanking(1);
    QVNAudioBuffer<float> signal(kChannels);
    signal.setNumSamples(blockSize);
    makeSignal(signal, blockSize);
    QVNAudioBuffer<float> io(kChannels);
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
        benchmark::Counter(static_cast<double>(blockSize * kChannels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineSteady)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_DotProduct2Only)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_BlockWithRedesign)->ArgsProduct({{48000, 192000}, {0, 1}})->Unit(benchmark::kMicrosecond);
}
