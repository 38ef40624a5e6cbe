/*
 * Drives a plugin's audio processor in-process, the way a host would, and checks its bus layouts,
 * MIDI mapping and learning, bypass, play head, preparation and block splitting. Most tests
 * prepare a processor, hand it a map through midiMapUpdated, run processBlock on a sine and then
 * read back the samples, the host-facing parameter and the value inside the DSP. Bit depth serves
 * as the marker: at its default of 6 samples pass unchanged, at 0 they land on an 8-bit grid, so
 * the output shows where a change took effect. The test body plays both message and audio thread,
 * so queued notices arrive when it handles the pending update itself.
 */
#include "ProcessorTestHelpers.h"

#include "dsp/QVNPublicDSP.h"
#include "product/ParameterSnapping.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace juce;
using namespace processor_test;

namespace
{
// googletest builds a new fixture for each test, so JUCE is initialised before the body runs and
// shut down after the body's locals, processors included, have been destroyed.
class TKQAudioProcessorTest : public testing::Test
{
protected:
    ScopedJuceInitialiser_GUI messageThread; // this test thread is the message thread
};

// Hands back whatever the test last wrote to position, so one instance can describe a different
// transport state for each block. A default PositionInfo has its optional fields unset, which lets
// a test leave out exactly the field it is interested in.
class FakePlayHead : public AudioPlayHead
{
public:
    Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

// Which samples of a processed block kept the input and which were requantised to 8 bits.
std::vector<bool> requantisedSamples(const AudioBuffer<float>& input, const AudioBuffer<float>& output)
{
    std::vector<bool> requantised;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        // Both channels have to match the input for a sample to count as kept. Equality is the
        // sole criterion: a requantised sample that happened to equal its input would be recorded
        // as kept, so the expected patterns depend on a test signal that lies off the grid.
        const bool kept = output.getSample(0, i) == input.getSample(0, i) && output.getSample(1, i) == input.getSample(1, i);
        const bool onGrid = onEightBitGrid(output.getSample(0, i)) && onEightBitGrid(output.getSample(1, i));
        // Catches a third outcome the returned flags cannot express: a sample that is neither the
        // input nor on the grid, for instance one channel changed to an off-grid value. It is
        // reported here and still enters the result as requantised, which keeps the indices
        // aligned.
        EXPECT_TRUE(kept || onGrid) << "sample " << i;
        requantised.push_back(!kept);
    }
    return requantised;
}

// Expands run lengths into one flag per sample, so { 40, false }, { 50, true }, { 38, false }
// becomes 128 flags that compare directly with the result of requantisedSamples. The lengths have
// to add up to the block size, or the vectors differ in size and the comparison fails.
std::vector<bool> segments(std::initializer_list<std::pair<int, bool>> runs)
{
    std::vector<bool> expected;
    for (const auto& [length, requantised] : runs)
        expected.insert(expected.end(), static_cast<size_t>(length), requantised);
    return expected;
}
} // namespace

// Support depends on the exact channel sets on both sides, not on the channel count.
TEST_F(TKQAudioProcessorTest, AcceptsMonoToMonoAndStereoToStereoOnly)
{
    TKQAudioProcessor processor;
    const auto mono = AudioChannelSet::mono();
    const auto stereo = AudioChannelSet::stereo();
    struct Case
    {
        AudioChannelSet input;
        AudioChannelSet output;
        bool accepted;
    };
    // Two discrete channels have the same count as stereo and are still refused, and so is 5.1 to
    // 5.1, although its input and output match. Disabled buses cover a layout where the bus exists
    // but carries no channels.
    const Case cases[] {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { AudioChannelSet::disabled(), stereo, false },
        { stereo, AudioChannelSet::disabled(), false },
        { AudioChannelSet::discreteChannels(2), AudioChannelSet::discreteChannels(2), false },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.isBusesLayoutSupported(layout), c.accepted) << c.input.getDescription() << " -> " << c.output.getDescription();
    }
    // An empty inputBuses array differs from a disabled bus: there is no first entry to look at,
    // so the layout check has to cope with a missing main input before it compares channel sets.
    AudioProcessor::BusesLayout withoutInput;
    withoutInput.outputBuses.add(stereo);
    EXPECT_FALSE(processor.isBusesLayoutSupported(withoutInput));

    EXPECT_EQ(processor.getChannelLayoutOfBus(true, 0), stereo);
    EXPECT_EQ(processor.getChannelLayoutOfBus(false, 0), stereo);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
}

TEST_F(TKQAudioProcessorTest, FreshInstanceDescribesItself)
{
    TKQAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Tessaline");
    EXPECT_EQ(processor.getAlternateDisplayNames()[0], "Qvn Tessaline 3");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    // Neither call may have an effect: there is a single program, so index 3 is out of range and
    // the current program stays 0, and its name stays empty after the rename.
    processor.changeProgramName(0, "renamed");
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), "");

    const char* names[] { "Master On/Off", "Bit Depth", "Dither Amount", "Auto Blanking", "Noise Shaping" };
    // These are plain values, not the normalised 0 to 1 values a host sees. Bit Depth runs from 0
    // to 6 and Dither Amount from 0 to 3, so their defaults normalise to 1.0 and about 0.667.
    const float defaults[] { 1.0f, 6.0f, 2.0f, 1.0f, 0.0f };
    ASSERT_EQ(processor.getParameters().size(), 5);
    for (size_t i = 0; i < 5; ++i)
    {
        auto* parameter = processor.parameters[i];
        EXPECT_EQ(parameter->getParameterID(), String(static_cast<int>(i)));
        EXPECT_EQ(parameter->getName(100), names[i]);
        EXPECT_EQ(parameter->value.load(), defaults[i]);
        // The host's parameter list and the processor's own array must hold the same objects in
        // the same order, because MIDI maps and the DSP address parameters by this index. The
        // pointers are cast to void* to compare plain addresses.
        EXPECT_EQ(static_cast<void*>(processor.getParameters()[static_cast<int>(i)]), static_cast<void*>(parameter));
    }
    // Construction creates no DSP wrapper; prepareToPlay does. Code that can run before
    // preparation has to allow for null here.
    EXPECT_EQ(processor.dsp, nullptr);
}

// Before prepareToPlay there is no DSP, so processBlock must return the samples untouched and also
// ignore the mapped controller. Had the message been applied, Bit Depth would have dropped from 6
// to 0.
TEST_F(TKQAudioProcessorTest, UnpreparedBlockIsLeftAlone)
{
    TKQAudioProcessor processor;
    processor.midiMapUpdated({ { { controllerMessage, 1 }, 1u } });
    const auto input = sine(64);
    auto buffer = input;
    MidiBuffer midi;
    midi.addEvent(controller(1, 0), 0);
    processor.processBlock(buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i));
    EXPECT_EQ(processor.parameters[1]->value.load(), 6.0f);
}

TEST_F(TKQAudioProcessorTest, MidiChangesSplitTheBlockAtTheirOffsets)
{
    auto processor = preparedProcessor(128);
    plainRequantisation(*processor);
    processor->midiMapUpdated({ { { controllerMessage, 1 }, 1u } }); // controller 1 drives "Bit Depth"

    struct Case
    {
        std::vector<std::pair<int, int>> events; // (offset, controller value)
        std::vector<bool> expected;
    };
    // The cases run in order on one processor, so Bit Depth carries over. The first relies on the
    // default of 6 for its untouched half; the later ones set a value at offset 0 and so do not
    // depend on how the previous case ended. In the second, 0 to 39 is kept, 40 to 89 requantised
    // and 90 to 127 kept.
    const std::vector<Case> cases {
        { { { 64, 0 } }, segments({ { 64, false }, { 64, true } }) },
        { { { 0, 127 }, { 40, 0 }, { 90, 127 } }, segments({ { 40, false }, { 50, true }, { 38, false } }) },
        { { { 0, 127 }, { 500, 0 } }, segments({ { 127, false }, { 1, true } }) }, // beyond the block: its last sample
        { { { 0, 0 }, { 10, 127 }, { 10, 0 } }, segments({ { 128, true } }) },     // the later change at one offset wins
    };
    for (const auto& c : cases)
    {
        const auto input = sine(128);
        auto buffer = input;
        MidiBuffer midi;
        for (const auto& [offset, value] : c.events)
            midi.addEvent(controller(1, value), offset);
        processor->processBlock(buffer, midi);
        EXPECT_EQ(requantisedSamples(input, buffer), c.expected);
    }

    // 64 / 127 of the range is 3.02, which the parameter grid snaps to 3, "20 Bit".
    auto buffer = sine(128);
    MidiBuffer midi;
    midi.addEvent(controller(1, 64), 3);
    processor->processBlock(buffer, midi);
    // The snapped value must reach both places: the parameter that the host and editor read, and
    // the DSP's own copy that shapes the sound.
    EXPECT_EQ(processor->parameters[1]->value.load(), 3.0f);
    EXPECT_EQ(processor->dsp->getDSP()->getParam(1).value, 3.0f);
}

TEST_F(TKQAudioProcessorTest, ManyChangesGiveTheWrapperTheSegmentsAndValuesOfTheMessages)
{
    // The wrapper run by hand, with each segment's values handed over in full, must give the
    // processor's output sample for sample: the processor may skip work, never a segment or a value.
    constexpr int blockSize = 128;
    auto processor = preparedProcessor(blockSize);
    processor->midiMapUpdated({
        { { controllerMessage, 1 }, 1u }, // "Bit Depth"
        { { controllerMessage, 2 }, 2u }, // "Dither Amount"
        { { controllerMessage, 4 }, 4u }, // "Noise Shaping"
        { { noteMessage, 60 }, 3u },      // "Auto Blanking"
        { { pitchBendMessage, -1 }, 0u }, // "Master On/Off"
    });
    // Built from the processor's own host configuration so that both wrappers start alike. It
    // lives across all blocks because the DSP's internal state carries over from one block to the
    // next; a new reference per block could drift from the processor.
    QVNPublicDSP reference(processor->dsp->getHostConfig());

    struct Segment
    {
        int start;
        // The complete parameter state in index order: master, bit depth, dither, auto blanking,
        // noise shaping. Values that no message touched are listed too, since the reference
        // receives all five for each segment.
        std::array<float, 5> plainValues;
    };
    struct Block
    {
        std::vector<std::pair<int, MidiMessage>> events;
        std::vector<Segment> segments;
    };
    // Each block pairs its messages with the segments they should produce. In the second block
    // controller 4 at 32 gives 32 / 127 * 4 = 1.008, snapped to 1, and 95 gives 2.99, snapped to
    // 3. Dither starts that block at 3 because the first block ended there. The third block has no
    // messages and must run as one segment with the values carried over.
    const Block blocks[] {
        { {
              { 0, controller(2, 127) },
              { 0, controller(1, 0) },
              { 40, controller(2, 0) },
              { 40, controller(2, 85) }, // the later change at one offset wins: 2.008 snaps to 2
              { 40, controller(1, 0) },  // the value it already has
              { 40, controller(4, 127) },
              { 41, MidiMessage::noteOn(1, 60, static_cast<uint8_t>(0)) },
              { 41, controller(1, 64) },
              { 90, MidiMessage::pitchWheel(1, 0) },
              { 127, controller(2, 127) },
              { 500, controller(4, 0) }, // beyond the block: its last sample
          },
          { { 0, { 1, 0, 3, 1, 0 } }, { 40, { 1, 0, 2, 1, 4 } }, { 41, { 1, 3, 2, 0, 4 } }, { 90, { 0, 3, 2, 0, 4 } }, { 127, { 0, 3, 3, 0, 0 } } } },
        { {
              { 0, controller(1, 127) },
              { 0, MidiMessage::pitchWheel(1, 16383) },
              { 8, controller(2, 0) },
              { 8, controller(2, 0) },
              { 16, controller(1, 127) }, // a segment without a new value
              { 24, MidiMessage::noteOn(1, 60, 0.8f) },
              { 32, controller(4, 32) },
              { 33, controller(4, 95) },
          },
          { { 0, { 1, 6, 3, 0, 0 } }, { 8, { 1, 6, 0, 0, 0 } }, { 16, { 1, 6, 0, 0, 0 } }, { 24, { 1, 6, 0, 1, 0 } }, { 32, { 1, 6, 0, 1, 1 } }, { 33, { 1, 6, 0, 1, 3 } } } },
        { {}, { { 0, { 1, 6, 0, 1, 3 } } } },
    };

    const auto input = sine(blockSize);
    AudioBuffer<float> expected(2, blockSize);
    // These two act as views: they own no samples here but are pointed at a slice of input and
    // expected for each segment, with their length set to match.
    QVNAudioBuffer<float> in { 2 };
    QVNAudioBuffer<float> out { 2 };
    for (size_t b = 0; b < std::size(blocks); ++b)
    {
        const auto& block = blocks[b];
        auto buffer = input;
        MidiBuffer midi;
        for (const auto& [offset, message] : block.events)
            midi.addEvent(message, offset);
        processor->processBlock(buffer, midi);

        for (size_t s = 0; s < block.segments.size(); ++s)
        {
            const int start = block.segments[s].start;
            // A segment lasts until the next one starts, and the last runs to the end of the
            // block. In the first block that makes the segment at 127 a single sample long.
            const int end = s + 1 < block.segments.size() ? block.segments[s + 1].start : blockSize;
            for (unsigned i = 0; i < 5; ++i)
                reference.getDSP()->setParameterValue(i, block.segments[s].plainValues[i], false);
            for (unsigned c = 0; c < 2; ++c)
            {
                // The view takes a mutable pointer, hence the cast. The same input is reused for
                // the following blocks and was also copied into the processor's buffer, so the
                // comparison depends on the wrapper leaving its input unmodified.
                in.pointChannelAt(c, const_cast<float*>(input.getReadPointer(static_cast<int>(c), start)));
                out.pointChannelAt(c, expected.getWritePointer(static_cast<int>(c), start));
            }
            in.setViewNumSamples(static_cast<unsigned>(end - start));
            out.setViewNumSamples(static_cast<unsigned>(end - start));
            reference.process(in, out, static_cast<unsigned>(end - start), false);
        }
        // Comparing bit patterns is stricter than comparing floats: 0.0 and -0.0 count as
        // different, and identical NaNs count as equal.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(buffer.getSample(c, i)), std::bit_cast<uint32_t>(expected.getSample(c, i)))
                    << "block " << b << " channel " << c << " sample " << i;
        // After the block the parameters must hold the last segment's values, so the host sees the
        // state the next block starts from.
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(processor->parameters[i]->value.load(), block.segments.back().plainValues[i]) << "block " << b << " parameter " << i;
            EXPECT_EQ(processor->dsp->getDSP()->getParam(static_cast<unsigned>(i)).value, block.segments.back().plainValues[i]);
        }
    }
}

TEST_F(TKQAudioProcessorTest, MappedChangesHoldThePlainValueSetValueWouldStore)
{
    // A change is snapped once, when it is mapped: setting its normalised value must land on the
    // same plain value, and snapping that value again must keep it (the audio thread caches it as
    // its own snapped value), for every value a message can carry to every parameter.
    TKQAudioProcessor processor;
    // Covers all 128 controller values, and pitch bend in steps of 7 to keep the run short. Those
    // steps stop at 16380, so full bend, 16383, is added separately to test the top of the range.
    // The two notes cover on and off.
    std::vector<TKQMidiEvent> events;
    for (int value = 0; value <= 127; ++value)
        events.push_back(TKQMidiEvent { 0, controllerMessage, 1, static_cast<float>(value) / 127.0f, false, false });
    for (int bend = 0; bend <= 16383; bend += 7)
        events.push_back(TKQMidiEvent { 0, pitchBendMessage, -1, static_cast<float>(bend) / 16383.0f, false, false });
    events.push_back(TKQMidiEvent { 0, pitchBendMessage, -1, 1.0f, false, false });
    for (const bool noteOn : { true, false })
        events.push_back(TKQMidiEvent { 0, noteMessage, 60, noteOn ? 0.5f : 0.0f, noteOn, true });

    for (uint32_t index = 0; index < 5; ++index)
    {
        // All three message kinds point at the same parameter, so each pass of the loop tests one
        // parameter's snapping with the full set of events. The map is passed straight to
        // applyMidiMapping, which needs no prepared processor.
        const TKQMidiMap map { { { controllerMessage, 1 }, index }, { { pitchBendMessage, -1 }, index }, { { noteMessage, 60 }, index } };
        TKQParameterChangeList changes;
        for (const auto& event : events)
            ASSERT_TRUE(processor.applyMidiMapping(event, changes, map));
        for (const auto& change : changes.getChanges())
        {
            // A separate parameter object takes the route a host would, through setValue with a
            // normalised value. The result must match the plain value that the mapping computed on
            // its own, down to the last bit.
            TKQAudioParameter parameter(static_cast<int32_t>(index), 0.5f);
            parameter.setValue(change.normalisedValue);
            ASSERT_EQ(std::bit_cast<uint32_t>(parameter.value.load()), std::bit_cast<uint32_t>(change.plainValue))
                << "parameter " << index << " normalised " << change.normalisedValue;
            // Snapping has to be idempotent: feeding a snapped value back in must return it
            // unchanged, or the cached value and the stored one would drift apart.
            ASSERT_EQ(std::bit_cast<uint32_t>(snapParameterValue(index, change.plainValue)), std::bit_cast<uint32_t>(change.plainValue))
                << "parameter " << index << " plain " << change.plainValue;
        }
    }
}

TEST_F(TKQAudioProcessorTest, DecodedMessagesDriveTheirParameters)
{
    auto processor = preparedProcessor(64);
    processor->midiMapUpdated({
        { { noteMessage, 60 }, 3u },      // a note drives the "Auto Blanking" switch
        { { noteMessage, 61 }, 1u },      // a note drives "Bit Depth"
        { { pitchBendMessage, -1 }, 2u }, // pitch bend drives "Dither Amount"
        { { controllerMessage, 7 }, 4u },
    });
    struct Case
    {
        MidiMessage message;
        size_t parameter;
        float expected;
    };
    // Order matters, because the cases share one processor and some expect nothing to change.
    // Pressure 0 on note 60 leaves the 1.0 set by the note-on before it, and the last two rows
    // expect the 4.0 that controller 7 has just set. Note-off with velocity 0.5 still gives 0, so
    // release velocity does not count as a value.
    const Case cases[] {
        { MidiMessage::noteOn(1, 60, 0.0f), 3, 0.0f }, // velocity 0 turns the switch off
        { MidiMessage::noteOn(1, 60, 0.5f), 3, 1.0f },
        { MidiMessage::aftertouchChange(1, 60, 0), 3, 1.0f }, // pressure on a switch does nothing
        { MidiMessage::noteOff(1, 60, 0.5f), 3, 0.0f },
        { MidiMessage::noteOn(1, 61, 1.0f), 1, 6.0f },
        { MidiMessage::noteOff(1, 61), 1, 0.0f },
        { MidiMessage::aftertouchChange(3, 61, 127), 1, 6.0f }, // pressure acts as a value
        { MidiMessage::pitchWheel(1, 8192), 2, 2.0f },          // 1.5 of 3 rounds away from zero
        { MidiMessage::pitchWheel(1, 0), 2, 0.0f },
        { MidiMessage::controllerEvent(16, 7, 127), 4, 4.0f }, // any channel
        { MidiMessage::controllerEvent(1, 8, 0), 4, 4.0f },    // unmapped
        { MidiMessage::programChange(1, 7), 4, 4.0f },
    };
    for (const auto& c : cases)
    {
        auto buffer = sine(64);
        MidiBuffer midi;
        midi.addEvent(c.message, 0);
        processor->processBlock(buffer, midi);
        EXPECT_EQ(processor->parameters[c.parameter]->value.load(), c.expected) << c.message.getDescription();
    }
}

TEST_F(TKQAudioProcessorTest, HostBypassTurnsTheDSPOffAndKeepsTheParameter)
{
    auto processor = preparedProcessor(512);
    plainRequantisation(*processor);
    setPlain(*processor, 1, 0.0f); // 8 bits
    const auto input = sine(512);
    MidiBuffer midi;
    auto buffer = input;
    processor->processBlock(buffer, midi);
    // Shows that the DSP really alters this sample at 8 bits; without it, the later check that
    // bypass returns the input could pass on a processor that does nothing.
    EXPECT_NE(buffer.getSample(0, 100), input.getSample(0, 100));

    // Eight blocks of 512 are 4096 samples, about 85 ms at 48 kHz. The loop refills the buffer
    // each time because processing happens in place, so the last pass compares against fresh
    // input.
    for (int block = 0; block < 8; ++block) // past the 50 ms fade
    {
        buffer = input;
        processor->processBlockBypassed(buffer, midi);
    }
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(buffer.getSample(0, i), input.getSample(0, i));
    // Bypass is applied to the DSP's master switch alone. The host-facing parameter stays at 1, so
    // bypassing neither shows up as an edit nor overwrites the user's setting.
    EXPECT_EQ(processor->dsp->getDSP()->getParam(0).value, 0.0f);
    EXPECT_EQ(processor->parameters[0]->value.load(), 1.0f);

    // No parameter changes between bypassed and normal blocks, so processBlock itself has to hand
    // the master value back to the DSP. The loop again outlasts the fade before the grid is
    // checked.
    for (int block = 0; block < 8; ++block)
    {
        buffer = input;
        processor->processBlock(buffer, midi);
    }
    EXPECT_EQ(processor->dsp->getDSP()->getParam(0).value, 1.0f);
    EXPECT_TRUE(onEightBitGrid(buffer.getSample(0, 100)));
}

TEST_F(TKQAudioProcessorTest, PlayHeadReachesTheDSPSegmentBySegment)
{
    auto processor = preparedProcessor(512);
    processor->midiMapUpdated({ { { controllerMessage, 1 }, 1u } });
    FakePlayHead playHead;
    playHead.position.setIsPlaying(true);
    playHead.position.setTimeInSeconds(10.0);
    playHead.position.setBpm(120.0);
    playHead.position.setPpqPosition(20.0);
    playHead.position.setFrameRate(AudioPlayHead::fps2997drop);
    processor->setPlayHead(&playHead);

    auto buffer = sine(512);
    MidiBuffer midi;
    // Splits the block at sample 480, which is 10 ms at 48 kHz. The DSP should end with the second
    // segment's position: 10 + 0.01 s, and 20 + 0.01 * 120 / 60 = 20.02 quarter notes.
    midi.addEvent(controller(1, 0), 480);
    processor->processBlock(buffer, midi);
    // This reference belongs to the current wrapper. It stays valid for the rest of the test
    // because nothing prepares the processor again.
    const auto& product = *processor->dsp->getDSP();
    EXPECT_DOUBLE_EQ(product.getTimeInSeconds(), 10.01); // the second segment starts 480 samples later
    EXPECT_DOUBLE_EQ(product.getPpqPosition(), 20.02);
    EXPECT_EQ(product.getBpm(), 120.0);
    EXPECT_EQ(product.getFrameRate(), 5);
    EXPECT_TRUE(product.getIsPlaying().value);
    EXPECT_TRUE(processor->hostData.isPlaying.value());

    // A tempo without a musical position reaches nobody.
    playHead.position = {};
    playHead.position.setBpm(90.0);
    playHead.position.setTimeInSeconds(11.0);
    buffer = sine(512);
    midi.clear();
    processor->processBlock(buffer, midi);
    EXPECT_EQ(product.getBpm(), 120.0);
    EXPECT_EQ(product.getTimeInSeconds(), 11.0);
    EXPECT_FALSE(processor->hostData.tempo.isValid());
    // The processor holds a raw pointer, and playHead is destroyed before it because it was
    // declared later. Detaching avoids leaving a dangling pointer.
    processor->setPlayHead(nullptr);
}

TEST_F(TKQAudioProcessorTest, MidiLearnCompletesThroughTheMessageLoop)
{
    auto processor = preparedProcessor(64);
    struct MapChangeCounter : TKQSignals::Trackable
    {
        void changed() { ++count; }
        int count = 0;
    } mapChanges;
    processor->midiMapChanged.connect(&MapChangeCounter::changed, &mapChanges);
    struct Listener : AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float newValue) override { values.push_back(newValue); }
        void parameterGestureChanged(int, bool) override {}
        std::vector<float> values;
    } listener;
    processor->parameters[3]->addListener(&listener);

    const auto processWith = [&](std::initializer_list<MidiMessage> messages) {
        auto buffer = sine(64);
        MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent(message, 7);
        processor->processBlock(buffer, midi);
    };
    // The work thread triggers the update, however late it runs; the message thread then drains the queue.
    const auto deliverNotices = [&] {
        // Waiting comes first because handleUpdateNowIfNeeded does nothing while no update is
        // pending; calling it too early would skip the notice and fail the counts below. Once
        // pending, the update runs right here instead of through a running message loop.
        while (!processor->asyncQueue.isUpdatePending())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        processor->asyncQueue.handleUpdateNowIfNeeded();
    };

    processor->midiLearnActive = true;
    processWith({ controller(20, 0) }); // no target yet: nothing is learnt
    EXPECT_TRUE(processor->midiMap.empty());

    // With a target set, the unmapped controller is stored in the audio thread's map and applied
    // within the same block, so its value 0 already switches parameter 3 off. The map signal and
    // the parameter listener hear of it after the queue has been drained.
    processor->midiLearnTarget = 3;
    processWith({ controller(20, 0) });
    EXPECT_EQ(processor->midiMap.at({ controllerMessage, 20 }), 3u);
    EXPECT_EQ(processor->parameters[3]->value.load(), 0.0f); // in the block that learnt it
    deliverNotices();
    EXPECT_EQ(mapChanges.count, 1);
    ASSERT_FALSE(listener.values.empty());
    EXPECT_EQ(listener.values.back(), 0.0f);

    // The learnt pair maps from now on; a second pair learns with the node the message thread sent.
    processor->midiLearnTarget = 2;
    // Controller 20 comes first while target 2 is waiting, yet it keeps driving parameter 3
    // because it is already mapped. The unmapped pitch bend is the one that takes the target.
    processWith({ controller(20, 127), MidiMessage::pitchWheel(1, 0) });
    EXPECT_EQ(processor->parameters[3]->value.load(), 1.0f);
    EXPECT_EQ(processor->midiMap.at({ pitchBendMessage, -1 }), 2u);
    EXPECT_EQ(processor->parameters[2]->value.load(), 0.0f);
    deliverNotices();
    EXPECT_EQ(mapChanges.count, 2);

    // Once learning is switched off, an unmapped controller leaves the map at its two pairs.
    processor->midiLearnActive = false;
    processWith({ controller(21, 0) });
    EXPECT_EQ(processor->midiMap.size(), 2u);
    // The listener is a local that is destroyed before the processor, so it has to be removed
    // while both still exist.
    processor->parameters[3]->removeListener(&listener);
}

TEST_F(TKQAudioProcessorTest, PreparingWithAnUnchangedConfigurationOnlyResets)
{
    TKQAudioProcessor processor;
    EXPECT_EQ(processor.editorSnapshots.acquire(), nullptr);
    processor.prepareToPlay(48000.0, 256);
    const auto* wrapper = processor.dsp.get();
    const auto* snapshot = processor.editorSnapshots.acquire();
    ASSERT_NE(snapshot, nullptr);
    // A copy rather than the pointer, so the values and the weak meterHub reference can still be
    // examined after a later preparation publishes a new snapshot.
    const auto first = *snapshot;
    EXPECT_EQ(first.hostBlockSize, 256);
    EXPECT_EQ(first.processingBlockSize, 256);
    EXPECT_EQ(first.hostSampleRate, 48000.0);
    EXPECT_EQ(first.processingSampleRate, 48000.0);
    EXPECT_EQ(first.numInputChannels, 2);
    EXPECT_EQ(first.numOutputChannels, 2);
    EXPECT_EQ(first.latencySamples, 0);
    EXPECT_EQ(first.inputLayout, 1);
    EXPECT_EQ(first.outputLayout, 1);
    EXPECT_FALSE(first.meterHub.expired());
    EXPECT_NE(processor.renderSnapshots.acquire(), nullptr);
    EXPECT_EQ(processor.dsp->getHostConfig().inputChannelCodes, (std::vector<int32_t> { 1, 2 }));

    // The offline flag is not a reason to rebuild. The second call keeps the wrapper and the
    // published snapshot but must still pass the new flag on to the DSP.
    processor.setNonRealtime(true);
    processor.prepareToPlay(48000.0, 256);
    EXPECT_EQ(processor.dsp.get(), wrapper);
    EXPECT_EQ(processor.editorSnapshots.acquire(), snapshot); // nothing new published
    EXPECT_TRUE(processor.dsp->getDSP()->isNonRealtime());

    // A different block size does change the configuration, so the wrapper is replaced and a new
    // snapshot is published. The old meter hub goes away with the old wrapper.
    processor.prepareToPlay(48000.0, 512);
    EXPECT_NE(processor.dsp.get(), wrapper);
    EXPECT_EQ(processor.editorSnapshots.acquire()->hostBlockSize, 512);
    EXPECT_TRUE(first.meterHub.expired()); // a snapshot never keeps the old hub alive

    const auto* rebuilt = processor.dsp.get();
    processor.prepareToPlay(std::nan(""), 512);
    EXPECT_NE(processor.dsp.get(), rebuilt); // a NaN rate never matches
}

TEST_F(TKQAudioProcessorTest, MonoToMonoPreparesAndProcessesOneChannel)
{
    TKQAudioProcessor processor;
    AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(AudioChannelSet::mono());
    mono.outputBuses.add(AudioChannelSet::mono());
    ASSERT_TRUE(processor.setBusesLayout(mono));
    // Handed over before the DSP exists, so the map has to wait for the preparation below and must
    // not get lost.
    processor.midiMapUpdated({ { { controllerMessage, 1 }, 1u } });
    processor.prepareToPlay(44100.0, 100);
    EXPECT_EQ(processor.midiMap.size(), 1u); // a rebuild runs what waits for the audio thread

    const auto& config = processor.dsp->getHostConfig();
    EXPECT_EQ(config.numInputChannels, 1u);
    EXPECT_EQ(config.numOutputChannels, 1u);
    EXPECT_EQ(config.inputLayout, 0);
    EXPECT_EQ(config.outputLayout, 0);
    // Mono carries its own channel code, 3, rather than the first of the stereo pair's codes 1 and
    // 2.
    EXPECT_EQ(config.inputChannelCodes, (std::vector<int32_t> { 3 }));

    plainRequantisation(processor);
    setPlain(processor, 1, 0.0f);
    const auto input = sine(100, 1);
    auto buffer = input;
    MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(onEightBitGrid(buffer.getSample(0, i))) << i;
    // Lying on the grid would also hold for input that was already there, so this confirms that
    // the single channel was really altered.
    EXPECT_NE(buffer.getSample(0, 1), input.getSample(0, 1));
}

TEST_F(TKQAudioProcessorTest, LongBlocksRunInChunksOfThePreparedSize)
{
    // A host that sends more than it prepared for gets what a host that prepared enough gets.
    auto chunked = preparedProcessor(64);
    auto whole = preparedProcessor(1024);
    const auto input = sine(1000);
    AudioBuffer<float> outputs[2] { input, input };
    TKQAudioProcessor* processors[2] { chunked.get(), whole.get() };
    for (int p = 0; p < 2; ++p)
    {
        plainRequantisation(*processors[p]);
        setPlain(*processors[p], 1, 2.0f); // 16 bits until the change to 8 bits
        processors[p]->midiMapUpdated({ { { controllerMessage, 1 }, 1u } });
        MidiBuffer midi;
        midi.addEvent(controller(1, 0), 700);
        processors[p]->processBlock(outputs[p], midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(outputs[0].getSample(c, i), outputs[1].getSample(c, i)) << c << " " << i;
    // Pins the change to the exact sample: 699 still has 16-bit resolution and 700 is the first at
    // 8 bits. Equality of the two outputs alone would not notice if both switched at the same
    // wrong place.
    EXPECT_FALSE(onEightBitGrid(outputs[0].getSample(0, 699)));
    EXPECT_TRUE(onEightBitGrid(outputs[0].getSample(0, 700)));
    EXPECT_EQ(chunked->parameters[1]->value.load(), 0.0f);

    // A host that prepared for empty blocks still gets every sample processed, one at a time.
    auto empty = preparedProcessor(0);
    plainRequantisation(*empty);
    setPlain(*empty, 1, 0.0f);
    auto buffer = sine(40);
    MidiBuffer midi;
    empty->processBlock(buffer, midi);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(onEightBitGrid(buffer.getSample(0, i))) << i;
}

// A host may call reset at any time. Without a DSP it must do nothing and not create one; with a
// DSP it must keep the same wrapper, since replacing it is the job of prepareToPlay.
TEST_F(TKQAudioProcessorTest, ResetBeforePreparationChangesNothing)
{
    TKQAudioProcessor processor;
    processor.reset();
    EXPECT_EQ(processor.dsp, nullptr);
    auto prepared = preparedProcessor(64);
    const auto* wrapper = prepared->dsp.get();
    prepared->reset();
    EXPECT_EQ(prepared->dsp.get(), wrapper);
}
