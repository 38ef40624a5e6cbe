#include "dsp/DitherEngine.h"
#include "dsp/QVNPublicDSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

// The whole audio path of the product, QVNPublicDSP::process, at 48 kHz stereo with 16-bit
// "Optimal" dither, against the dither engine alone on the same signal: the difference is what
// the wrapper (input copy, denormal guard, dry path, crossfade) and the product DSP (parameter
// mapping, output copy, meter pushes) add.
namespace
{
constexpr uint32_t channels = 2;
constexpr double rate = 48000.0;

void makeSignal(QVNAudioBuffer<float>& buffer, uint32_t n)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> hiss(-1e-3f, 1e-3f);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < n; ++i)
            buffer.getChannel(c)[i] = 0.1f * std::sin(0.0137f * static_cast<float>(i + 31 * c)) + hiss(random);
}

void reportPerSampleChannel(benchmark::State& state, uint32_t blockSize)
{
    // Seconds per sample of one channel (printed with an SI prefix: "n" is nanoseconds).
    state.counters["per_sample_channel"] = benchmark::Counter(
        static_cast<double>(blockSize * channels),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: block size, meters registered (0/1), fading (0: power on at rest; 1: a new
// "Master On/Off" fade is requested whenever the previous one has ended), bit depth (16, or 0
// for "Pass Thru", where the engine does almost nothing and the wrapper's own cost shows).
void BM_PublicDSP(benchmark::State& state)
{
    const auto blockSize = static_cast<uint32_t>(state.range(0));
    const bool meters = state.range(1) != 0;
    const bool fading = state.range(2) != 0;
    const bool passThru = state.range(3) == 0;

    QVNAbstractDSP::HostConfig config;
    config.maxBlockSize = static_cast<int32_t>(blockSize);
    config.sampleRate = rate;
    config.numInputChannels = channels;
    config.numOutputChannels = channels;
    QVNPublicDSP wrapper(config);
    QVN0093DSP& dsp = *wrapper.getDSP();
    dsp.setParameterValue(1, passThru ? 6.0f : 2.0f, false); // "Pass Thru" or 16 bits
    dsp.setParameterValue(2, 2.0f, false);                   // "Optimal"

    MeterMessaging& hub = *dsp.getMeterHub();
    if (meters)
    {
        hub.registerDataPointMeter([](MeterData const&) {});
        hub.registerAudioBufferMeter(
            QVN0093DSP::inputMeter, [](MeterData const&) {}, channels, blockSize);
        hub.registerAudioBufferMeter(
            QVN0093DSP::outputMeter, [](MeterData const&) {}, channels, blockSize);
        hub.setBlocked(false);
    }

    QVNAudioBuffer<float> input(channels), output(channels);
    input.setNumSamples(blockSize);
    output.setNumSamples(blockSize);
    makeSignal(input, blockSize);
    wrapper.process(input, output, blockSize, false); // first block applies the settings

    float power = 1.0f;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        if (fading && !wrapper.getBypass().crossfade.isCrossfading())
        {
            power = 1.0f - power;
            dsp.setParameterValue(0, power, false);
        }
        wrapper.process(input, output, blockSize, false);
        benchmark::ClobberMemory();
        // Drain the rings as the render thread would, outside the timing, before they fill.
        if (meters && ++blocks % 40 == 0)
        {
            state.PauseTiming();
            hub.dispatch();
            state.ResumeTiming();
        }
    }
    reportPerSampleChannel(state, blockSize);
}

// The yardstick: the engine alone, with the input copy the product DSP's caller makes.
void BM_EngineAlone(benchmark::State& state)
{
    const auto blockSize = static_cast<uint32_t>(state.range(0));
    QVNDither::DitherEngine engine(static_cast<int32_t>(blockSize), rate, channels, true);
    engine.setBitDepth(static_cast<int32_t>(state.range(1)));
    engine.setDitherAmount(2);
    engine.setNoiseShaping(0);
    engine.setAutoBlanking(1);
    QVNAudioBuffer<float> signal(channels), io(channels);
    signal.setNumSamples(blockSize);
    io.setNumSamples(blockSize);
    makeSignal(signal, blockSize);
    io.copyFrom(signal, blockSize);
    engine.process(io, blockSize);
    for (auto _ : state)
    {
        io.copyFrom(signal, blockSize);
        engine.process(io, blockSize);
        benchmark::ClobberMemory();
    }
    reportPerSampleChannel(state, blockSize);
}

void engineCases(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({ "block", "bits" });
    for (int64_t bits : { 16, 0 })
        for (int64_t block : { 32, 64, 512, 4096 })
            bench->Args({ block, bits });
}

void wrapperCases(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({ "block", "meters", "fading", "bits" });
    for (int64_t bits : { 16, 0 })
        for (int64_t block : { 32, 64, 512, 4096 })
            for (int64_t meters : { 0, 1 })
                for (int64_t fading : { 0, 1 })
                    bench->Args({ block, meters, fading, bits });
}
}

BENCHMARK(BM_EngineAlone)->Apply(engineCases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PublicDSP)->Apply(wrapperCases)->Unit(benchmark::kMicrosecond);
