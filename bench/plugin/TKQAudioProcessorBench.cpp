// processBlock of the plug-in's processor beside QVNPublicDSP::process alone, at 48 kHz stereo.
// Items are samples of one channel, so rates compare the cost per sample per channel. The
// overhead benchmarks run both side by side in one loop, so that a busy machine slows both alike,
// feed both the same input every block and check that both give the same output, so that the
// yardstick does the same DSP work: the same segments and the same value changes.
#include "dsp/QVNPublicDSP.h"
#include "plugin/TKQAudioProcessor.h"
#include "product/ProductDSPDefinition.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace juce;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int channels = 2;
constexpr int changesPerBlock = 16;
// The heaviest path: 16 bits, "Optimal" dither, "Optimal" noise shaping.
constexpr float settings[] { 1.0f, 2.0f, 2.0f, 1.0f, 0.0f };

AudioBuffer<float> signal(int numSamples)
{
    AudioBuffer<float> buffer(channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(c, i, 0.1f * std::sin(0.0137f * static_cast<float>(i + 31 * c)));
    return buffer;
}

// With changes, the dither amount alternates between "High" and "Optimal" at evenly spaced offsets.
float ditherAmountAtChange(int change)
{
    return change % 2 == 0 ? 3.0f : 2.0f;
}

// The wrapper alone, given the same segments and values the processor would give it.
class DSPAlone
{
public:
    DSPAlone(int blockSizeToUse, bool withChangesToUse)
        : blockSize(blockSizeToUse), withChanges(withChangesToUse), input(signal(blockSize)), output(signal(blockSize))
    {
        QVNPublicDSP::HostConfig config;
        config.maxBlockSize = blockSize;
        config.sampleRate = sampleRate;
        config.numInputChannels = channels;
        config.numOutputChannels = channels;
        config.inputLayout = 1;
        config.outputLayout = 1;
        config.inputChannelCodes = { 1, 2 };
        dsp = std::make_unique<QVNPublicDSP>(config);
        for (unsigned i = 0; i < 5; ++i)
            dsp->getDSP()->setParameterValue(i, settings[i], false);
    }

    void runBlock()
    {
        const int segments = withChanges ? changesPerBlock : 1;
        const int segmentLength = blockSize / segments;
        for (int segment = 0; segment < segments; ++segment)
        {
            const int start = segment * segmentLength;
            const int length = segment == segments - 1 ? blockSize - start : segmentLength;
            if (withChanges)
                dsp->getDSP()->setParameterValue(2, ditherAmountAtChange(segment), false);
            for (unsigned c = 0; c < channels; ++c)
            {
                in.pointChannelAt(c, const_cast<float*>(input.getReadPointer(static_cast<int>(c), start)));
                out.pointChannelAt(c, output.getWritePointer(static_cast<int>(c), start));
            }
            in.setViewNumSamples(static_cast<unsigned>(length));
            out.setViewNumSamples(static_cast<unsigned>(length));
            dsp->process(in, out, static_cast<unsigned>(length), false);
        }
        benchmark::DoNotOptimize(output.getReadPointer(0));
    }

    const AudioBuffer<float>& getOutput() const { return output; }

private:
    int blockSize;
    bool withChanges;
    std::unique_ptr<QVNPublicDSP> dsp;
    AudioBuffer<float> input;
    AudioBuffer<float> output;
    QVNAudioBuffer<float> in { channels };
    QVNAudioBuffer<float> out { channels };
};

class ProcessorUnderTest
{
public:
    ProcessorUnderTest(int blockSize, bool withChanges) : input(signal(blockSize)), buffer(input)
    {
        processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
        for (size_t i = 0; i < 5; ++i)
            processor.parameters[i]->setValue(settings[i] / paramSpecs[i].maxValue);
        processor.midiMapUpdated({ { { controllerMessage, 1 }, 2u } }); // controller 1 drives the dither amount
        if (withChanges)
            for (int change = 0; change < changesPerBlock; ++change)
                midi.addEvent(MidiMessage::controllerEvent(1, 1, ditherAmountAtChange(change) == 3.0f ? 127 : 85),
                              change * (blockSize / changesPerBlock));
    }

    // The block is processed in place: without a fresh input, every block would requantise the last.
    void refillInput()
    {
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom(c, 0, input, c, 0, input.getNumSamples());
    }

    void runBlock()
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    const AudioBuffer<float>& getOutput() const { return buffer; }

private:
    ScopedJuceInitialiser_GUI messageManager;
    TKQAudioProcessor processor;
    AudioBuffer<float> input;
    AudioBuffer<float> buffer;
    MidiBuffer midi;
};

void runAlone(benchmark::State& state, DSPAlone& dsp)
{
    for (auto _ : state)
        dsp.runBlock();
    state.SetItemsProcessed(state.iterations() * state.range(0) * channels);
}

void runAlone(benchmark::State& state, ProcessorUnderTest& processor)
{
    for (auto _ : state)
    {
        processor.refillInput();
        processor.runBlock();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * channels);
}

bool sameSamples(const AudioBuffer<float>& a, const AudioBuffer<float>& b)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample(c, i) != b.getSample(c, i))
                return false;
    return true;
}

// Both in one loop: the reported time is the processor's; the counters give both costs per sample
// per channel and the processor's overhead above the wrapper in percent.
void runSideBySide(benchmark::State& state, bool withChanges)
{
    const int blockSize = static_cast<int>(state.range(0));
    ProcessorUnderTest processor(blockSize, withChanges);
    DSPAlone dsp(blockSize, withChanges);
    using Clock = std::chrono::steady_clock;
    double processorSeconds = 0.0;
    double dspSeconds = 0.0;
    // Whichever runs first in an iteration pays for what the loop did before it (some points of
    // overhead at 64 samples), so the two take turns.
    bool processorFirst = true;
    for (auto _ : state)
    {
        processor.refillInput();
        const auto start = Clock::now();
        if (processorFirst)
            processor.runBlock();
        else
            dsp.runBlock();
        const auto middle = Clock::now();
        if (processorFirst)
            dsp.runBlock();
        else
            processor.runBlock();
        const auto end = Clock::now();
        const double first = std::chrono::duration<double>(middle - start).count();
        const double second = std::chrono::duration<double>(end - middle).count();
        const double processorTime = processorFirst ? first : second;
        processorSeconds += processorTime;
        dspSeconds += processorFirst ? second : first;
        state.SetIterationTime(processorTime);
        processorFirst = !processorFirst;
    }
    if (!sameSamples(processor.getOutput(), dsp.getOutput()))
        state.SkipWithError("the wrapper alone gave another output than the processor: the yardstick does other DSP work");
    const double items = static_cast<double>(state.iterations()) * blockSize * channels;
    state.counters["processor_ns"] = processorSeconds * 1e9 / items;
    state.counters["dsp_ns"] = dspSeconds * 1e9 / items;
    state.counters["overhead_pct"] = (processorSeconds / dspSeconds - 1.0) * 100.0;
    state.SetItemsProcessed(state.iterations() * blockSize * channels);
}

void BM_PublicDSPAlone(benchmark::State& state)
{
    DSPAlone dsp(static_cast<int>(state.range(0)), false);
    runAlone(state, dsp);
}

void BM_ProcessBlock(benchmark::State& state)
{
    ProcessorUnderTest processor(static_cast<int>(state.range(0)), false);
    runAlone(state, processor);
}

void BM_ProcessBlockOverhead(benchmark::State& state) { runSideBySide(state, false); }
void BM_ProcessBlockOverheadWith16MidiChanges(benchmark::State& state) { runSideBySide(state, true); }
} // namespace

BENCHMARK(BM_PublicDSPAlone)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ProcessBlock)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ProcessBlockOverhead)->Arg(32)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();
BENCHMARK(BM_ProcessBlockOverheadWith16MidiChanges)->Arg(32)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();
