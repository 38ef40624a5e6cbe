// Loads the freshly built LV2 and VST3 bundles in our headless host, as a DAW would, and checks
// what a host sees and hears against the processor and the DSP run in this process.
#include "QvnHeadlessHost.h"

#include "dsp/QVNPublicDSP.h"
#include "plugin/TKQAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace juce;

namespace
{
// The order is part of the data: a name's position is the index passed to TKQAudioParameter and
// the slot of its value in the arrays given to referenceOutput.
const char* const parameterNames[] { "Master On/Off", "Bit Depth", "Dither Amount", "Auto Blanking", "Noise Shaping" };
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Bundle
{
    // Compared with the format name the host reports, and also used by wrapperTypeOf to choose the
    // wrapper type of the reference run.
    const char* format;
    const char* path;
};
const Bundle bundles[] { { "VST3", QVN_VST3_BUNDLE }, { "LV2", QVN_LV2_BUNDLE } };

class HostedPluginTest : public testing::Test
{
protected:
    // JUCE's message manager has to exist before a plug-in is loaded. As a fixture member it
    // outlives the hosts, which are local to the test bodies.
    ScopedJuceInitialiser_GUI messageThread;
};

// A sine over the first soundSamples, digital silence after them.
AudioBuffer<float> testSignal(int numSamples, int soundSamples)
{
    AudioBuffer<float> buffer(2, numSamples);
    // A new AudioBuffer's samples are uninitialised, so the silent tail exists only because of
    // this clear.
    buffer.clear();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < soundSamples; ++i)
            buffer.setSample(c, i, 0.25f * std::sin(0.1305f * static_cast<float>(i) + static_cast<float>(c)));
    return buffer;
}

// The DSP wrapper run directly, block by block, with plain parameter values per block.
AudioBuffer<float> referenceOutput(const AudioBuffer<float>& input, int32_t wrapperType,
                                   const std::function<std::array<float, 5>(int)>& valuesAtBlock)
{
    QVNPublicDSP::HostConfig config;
    // The same block size and rate that the tests hand to host.prepare, so both runs start from
    // equal settings.
    config.maxBlockSize = blockSize;
    config.sampleRate = sampleRate;
    config.numInputChannels = 2;
    config.numOutputChannels = 2;
    config.inputLayout = 1;
    config.outputLayout = 1;
    config.inputChannelCodes = { 1, 2 };
    config.wrapperType = wrapperType;
    QVNPublicDSP dsp(config);

    AudioBuffer<float> output(input);
    QVNAudioBuffer<float> in(2);
    QVNAudioBuffer<float> out(2);
    // The last block may be short: 37900 samples make 74 blocks of 512 and one of 12.
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = std::min(blockSize, input.getNumSamples() - start);
        // These are plain values, not normalised ones: Bit Depth 2 is "16 Bit", which a host
        // writes as 2/6. They are set before the block is processed, so a change applies from its
        // first sample.
        const auto values = valuesAtBlock(start);
        for (unsigned i = 0; i < 5; ++i)
            dsp.getDSP()->setParameterValue(i, values[i], false);
        for (unsigned c = 0; c < 2; ++c)
        {
            // The views point into the buffers without copying. The cast is needed because the
            // input is const here while pointChannelAt is given a mutable pointer.
            in.pointChannelAt(c, const_cast<float*>(input.getReadPointer(static_cast<int>(c), start)));
            out.pointChannelAt(c, output.getWritePointer(static_cast<int>(c), start));
        }
        in.setViewNumSamples(static_cast<unsigned>(length));
        out.setViewNumSamples(static_cast<unsigned>(length));
        dsp.process(in, out, static_cast<unsigned>(length), false);
    }
    return output;
}

// Compares exactly, with no tolerance. A failed ASSERT leaves only this helper, at the first
// differing sample; the calling test carries on.
void expectIdentical(const AudioBuffer<float>& hosted, const AudioBuffer<float>& reference, const char* format)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < hosted.getNumSamples(); ++i)
            ASSERT_EQ(hosted.getSample(c, i), reference.getSample(c, i)) << format << " channel " << c << " sample " << i;
}

int32_t wrapperTypeOf(const char* format)
{
    // Converting to String compares the text rather than the pointers. Any format other than
    // "VST3" counts as LV2.
    return String(format) == "VST3" ? AudioProcessor::wrapperType_VST3 : AudioProcessor::wrapperType_LV2;
}
} // namespace

TEST_F(HostedPluginTest, HostsSeeTheNameBusesAndFiveParameters)
{
    for (const auto& bundle : bundles)
    {
        SCOPED_TRACE(bundle.format);
        QvnHeadlessHost host(File(bundle.path));
        auto& plugin = host.plugin();
        EXPECT_EQ(host.formatName(), bundle.format);
        EXPECT_EQ(plugin.getName(), "Qvn Tessaline 3");
        EXPECT_EQ(plugin.getTotalNumInputChannels(), 2);
        EXPECT_EQ(plugin.getTotalNumOutputChannels(), 2);
        EXPECT_TRUE(plugin.acceptsMidi());

        for (int32_t index = 0; index < 5; ++index)
        {
            // A parameter built in this process from the same index serves as the reference for
            // step count and texts.
            TKQAudioParameter ours(index, 0.0f);
            auto* hosted = host.parameterNamed(parameterNames[index]);
            ASSERT_NE(hosted, nullptr) << parameterNames[index];
            EXPECT_EQ(hosted->getNumSteps(), ours.getNumSteps()) << parameterNames[index];
            for (int step = 0; step < ours.getNumSteps(); ++step)
            {
                // Spreads the steps evenly over 0 to 1, both ends included: with 7 steps, step 2
                // is 2/6. This needs at least two steps.
                const float normalised = static_cast<float>(step) / static_cast<float>(ours.getNumSteps() - 1);
                EXPECT_EQ(hosted->getText(normalised, 1024), ours.getText(normalised, 1024)) << parameterNames[index];
            }
        }
    }
}

TEST_F(HostedPluginTest, LV2DescriptionNamesEveryParameterAndPlacesEachChoiceAtItsValue)
{
    const auto ttl = File(QVN_LV2_BUNDLE).getChildFile("dsp.ttl").loadFileAsString().toStdString();
    // Captures symbol, label, minimum, maximum and the remaining text of one parameter. A dot is
    // accepted inside only when a digit follows, so a decimal such as 0.5 does not end the match
    // but the statement's closing dot does.
    const std::regex parameter(R"re(plug:(\w+)\s+a lv2:Parameter ;\s+rdfs:label "([^"]+)" ;(?:[^.]|\.\d)*?lv2:minimum ([-\d.e]+) ;\s+lv2:maximum ([-\d.e]+)((?:[^.]|\.\d)*) \.)re");
    const std::regex point(R"re(rdfs:label "([^"]+)" ;\s+rdf:value ([-\d.e]+) ;)re");
    std::map<std::string, std::string> symbols;
    for (auto it = std::sregex_iterator(ttl.begin(), ttl.end(), parameter); it != std::sregex_iterator(); ++it)
    {
        const auto& match = *it;
        const std::string name = match[2];
        // Keyed by symbol, so two parameters sharing one would leave fewer than five entries, as
        // would a description the pattern fails to match.
        symbols[match[1]] = name;
        const auto found = std::find(std::begin(parameterNames), std::end(parameterNames), name);
        ASSERT_NE(found, std::end(parameterNames)) << name;
        TKQAudioParameter ours(static_cast<int32_t>(found - std::begin(parameterNames)), 0.0f);
        const double minimum = std::stod(match[3]);
        const double maximum = std::stod(match[4]);
        // Copied into a named string because the iterators below keep pointing into it while they
        // run.
        const std::string points = match[5];
        int count = 0;
        for (auto p = std::sregex_iterator(points.begin(), points.end(), point); p != std::sregex_iterator(); ++p, ++count)
        {
            // Points are on the minimum-to-maximum scale, while getText takes 0 to 1: in a range
            // of 0 to 6, the value 2 becomes 2/6.
            const double value = std::stod((*p)[2]);
            EXPECT_GE(value, minimum) << name;
            EXPECT_LE(value, maximum) << name;
            // The label a host shows at that value is the text the plug-in gives for it.
            EXPECT_EQ((*p)[1].str(), ours.getText(static_cast<float>((value - minimum) / (maximum - minimum)), 1024).toStdString()) << name;
        }
        // Every step needs its own labelled point, with none left over.
        EXPECT_EQ(count, ours.getNumSteps()) << name;
    }
    EXPECT_EQ(symbols.size(), 5u); // one symbol per parameter: every LV2 host reaches all five
}

TEST_F(HostedPluginTest, ProcessingMatchesTheDSPInThisProcess)
{
    // Auto blanking rounds plainly once the input has been silent for half a second.
    constexpr int sound = 9000;
    // At 48 kHz half a second is 24000 samples, so exact zeros are expected from sample 33000 on.
    constexpr int blankedFrom = sound + 24000;
    const auto input = testSignal(blankedFrom + 4800 + 100, sound);
    for (const auto& bundle : bundles)
    {
        SCOPED_TRACE(bundle.format);
        QvnHeadlessHost host(File(bundle.path));
        ASSERT_TRUE(host.setParameterByText("Bit Depth", "16 Bit"));
        ASSERT_TRUE(host.setParameterByText("Noise Shaping", "Optimal"));
        host.prepare(sampleRate, blockSize);
        // The host processes in place, so it gets a copy; the untouched input is still needed for
        // the reference.
        auto hosted = input;
        host.process(hosted, blockSize, false);
        // Bit Depth 2 is "16 Bit" and Noise Shaping 0 is "Optimal", as set above. Dither Amount 2
        // and Auto Blanking 1 are not set on the host, so the outputs match only if the plug-in
        // starts with those values.
        const auto reference = referenceOutput(input, wrapperTypeOf(bundle.format), [](int) { return std::array { 1.0f, 2.0f, 2.0f, 1.0f, 0.0f }; });
        expectIdentical(hosted, reference, bundle.format);
        for (int c = 0; c < 2; ++c)
            for (int i = blankedFrom; i < input.getNumSamples(); ++i)
                ASSERT_EQ(hosted.getSample(c, i), 0.0f) << "silence stays exact zeros after half a second, sample " << i;
        // Without this check, a plug-in that never dithers silence would also satisfy the zero
        // check above.
        EXPECT_NE(hosted.getSample(0, sound + 100), 0.0f); // dithered until then
    }
}

TEST_F(HostedPluginTest, AutomationTakesEffectAtTheBlockItArrivesIn)
{
    const auto input = testSignal(20 * blockSize, 15 * blockSize);
    // Must be a multiple of blockSize, here 3584, because the callback acts only when a block
    // starts exactly there.
    constexpr int changeAt = 7 * blockSize;
    for (const auto& bundle : bundles)
    {
        SCOPED_TRACE(bundle.format);
        QvnHeadlessHost host(File(bundle.path));
        ASSERT_TRUE(host.setParameterByText("Dither Amount", "None"));
        ASSERT_TRUE(host.setParameterByText("Bit Depth", "16 Bit"));
        host.prepare(sampleRate, blockSize);
        auto* bitDepth = host.parameterNamed("Bit Depth");
        auto hosted = input;
        host.process(hosted, blockSize, false, [&](int start) {
            if (start == changeAt)
                bitDepth->setValueNotifyingHost(0.0f); // "8 Bit"
        });
        // The reference switches from "16 Bit" to "8 Bit" in the block starting at 3584. A change
        // that arrived a block early or late in the plug-in would show up as differing samples.
        const auto reference = referenceOutput(input, wrapperTypeOf(bundle.format), [](int start) {
            return std::array { 1.0f, start < changeAt ? 2.0f : 0.0f, 0.0f, 1.0f, 0.0f };
        });
        expectIdentical(hosted, reference, bundle.format);
    }
}

TEST_F(HostedPluginTest, HostBypassFadesToTheDrySignal)
{
    // Sound runs to the end, so the dry signal is never just silence.
    const auto input = testSignal(16 * blockSize, 16 * blockSize);
    for (const auto& bundle : bundles)
    {
        SCOPED_TRACE(bundle.format);
        QvnHeadlessHost host(File(bundle.path));
        ASSERT_TRUE(host.setParameterByText("Bit Depth", "8 Bit"));
        host.prepare(sampleRate, blockSize);
        auto hosted = input;
        host.process(hosted, blockSize, true);
        // Host bypass is expected to sound exactly like Master On/Off at 0 from the first block
        // on.
        const auto reference = referenceOutput(input, wrapperTypeOf(bundle.format), [](int) { return std::array { 0.0f, 0.0f, 2.0f, 1.0f, 0.0f }; });
        expectIdentical(hosted, reference, bundle.format);
        // Bypass must leave the parameter itself alone: it still reads on although the output is
        // dry.
        EXPECT_EQ(host.parameterNamed("Master On/Off")->getValue(), 1.0f);
        // By sample 4096 the fade must be over; one whole block is then compared with the input
        // itself.
        for (int i = 8 * blockSize; i < 9 * blockSize; ++i)
            ASSERT_EQ(hosted.getSample(0, i), input.getSample(0, i));
    }
}

TEST_F(HostedPluginTest, LV2BlockLongerThanPreparedIsProcessedWhole)
{
    // VST3 hosts must not send one (JUCE 7.0.5's VST3 wrapper overruns on it); LV2 hosts may.
    const auto input = testSignal(6 * blockSize + 37, 6 * blockSize);
    QvnHeadlessHost host(File(QVN_LV2_BUNDLE));
    ASSERT_TRUE(host.setParameterByText("Bit Depth", "16 Bit"));
    host.prepare(sampleRate, blockSize);
    auto hosted = input;
    // Blocks of 1547 samples against the 512 prepared: the 3109 samples arrive as 1547, 1547 and
    // 15, so a short block follows the long ones.
    host.process(hosted, 3 * blockSize + 11, false);

    // The same blocks through the processor in this process, prepared alike.
    TKQAudioProcessor processor;
    // prepareToPlay does not store the rate and block size in JUCE's base class; this call does,
    // and a wrapper makes it first.
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    // Index 1 is Bit Depth, and setValue takes the normalised value: 2/6 is the "16 Bit" chosen on
    // the host.
    processor.parameters[1]->setValue(2.0f / 6.0f);
    auto reference = input;
    MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += 3 * blockSize + 11)
    {
        // This buffer refers to the reference's own memory at the given offset, so processBlock
        // writes its result straight into it.
        AudioBuffer<float> block(reference.getArrayOfWritePointers(), 2, start, std::min(3 * blockSize + 11, input.getNumSamples() - start));
        processor.processBlock(block, midi);
    }
    expectIdentical(hosted, reference, "LV2");
}
