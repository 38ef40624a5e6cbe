#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

using namespace juce;
using namespace processor_test;

namespace
{
class TKQAudioProcessorStateTest : public testing::Test
{
protected:
    ScopedJuceInitialiser_GUI messageThread; // this test thread is the message thread
};

struct MapChangeCounter : TKQSignals::Trackable
{
    void changed()
    {
        ++count;
        onMessageThread = onMessageThread && MessageManager::existsAndIsCurrentThread();
    }
    int count = 0;
    bool onMessageThread = true;
};

MemoryBlock savedState(AudioProcessor& processor)
{
    MemoryBlock blob;
    processor.getStateInformation(blob);
    return blob;
}

void processSilence(TKQAudioProcessor& processor, std::initializer_list<MidiMessage> messages = {})
{
    AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    MidiBuffer midi;
    for (const auto& message : messages)
        midi.addEvent(message, 0);
    processor.processBlock(buffer, midi);
}

TEST_F(TKQAudioProcessorStateTest, SavingAfterConstructionWritesTheDefaultState)
{
    TKQAudioProcessor processor;
    const auto blob = savedState(processor);
    EXPECT_EQ(std::string(static_cast<const char*>(blob.getData()) + 8, blob.getSize() - 9),
              R"(<?xml version="1.0" encoding="UTF-8"?> <MYPLUGINSETTINGS _0="1.0" _1="1.0" _2="0.6666666865348816" _3="1.0" _4="0.0">)"
              R"(<PluginState LastPresetRecorded="" InstantiationVersion="3.15.0" ParameterLockStates="{&quot;0&quot;:false,)"
              R"(&quot;1&quot;:false,&quot;2&quot;:false,&quot;3&quot;:false,&quot;4&quot;:false}"/></MYPLUGINSETTINGS>)");
    EXPECT_FALSE(processor.undoManager.canUndo());
}

// LV2 gives its parameters other IDs; the blob is still the one every other format writes.
TEST_F(TKQAudioProcessorStateTest, EveryFormatWritesAndReadsTheSameBlob)
{
    const auto makeProcessor = [](AudioProcessor::WrapperType format) {
        AudioProcessor::setTypeOfNextNewPlugin(format);
        auto processor = std::make_unique<TKQAudioProcessor>();
        AudioProcessor::setTypeOfNextNewPlugin(AudioProcessor::wrapperType_Undefined);
        return processor;
    };
    auto vst3 = makeProcessor(AudioProcessor::wrapperType_VST3);
    auto lv2 = makeProcessor(AudioProcessor::wrapperType_LV2);
    ASSERT_NE(lv2->parameters[1]->getParameterID(), vst3->parameters[1]->getParameterID());

    setPlain(*vst3, 1, 2);
    setPlain(*vst3, 4, 3);
    vst3->midiMapUpdated({ { { controllerMessage, 7 }, 1u } });
    const auto blob = savedState(*vst3);
    lv2->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(savedState(*lv2), blob);
    EXPECT_EQ(lv2->parameters[1]->value.load(), 2.0f);
    EXPECT_EQ(lv2->parameters[4]->value.load(), 3.0f);
}

TEST_F(TKQAudioProcessorStateTest, ARestoredMidiMapReachesTheAudioThreadAndIsAnnounced)
{
    auto source = preparedProcessor(64);
    source->midiMapUpdated({ { { controllerMessage, 7 }, 1u }, { { pitchBendMessage, -1 }, 2u } });
    source->pluginState.setParameterLockStates({ false, true, false, false, false });
    const auto blob = savedState(*source);

    auto target = preparedProcessor(64);
    MapChangeCounter mapChanges;
    target->midiMapChanged.connect(&MapChangeCounter::changed, &mapChanges);
    target->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(mapChanges.count, 1);
    EXPECT_EQ(target->pluginState.getParameterLockStates(), (std::array<bool, 5> { false, true, false, false, false }));

    processSilence(*target, { MidiMessage::controllerEvent(1, 7, 0) });
    EXPECT_EQ(target->midiMap, source->pluginState.getMidiMap());
    EXPECT_EQ(target->parameters[1]->value.load(), 0.0f); // controller 7 now drives bit depth
}

// A Linux host saves and restores on its own thread: the map still reaches the audio thread
// through the ring, and the announcement waits for the message thread.
TEST_F(TKQAudioProcessorStateTest, ARestoreOnTheHostsThreadAnnouncesOnTheMessageThread)
{
    auto source = preparedProcessor(64);
    source->midiMapUpdated({ { { noteMessage, 60 }, 3u } });
    const auto blob = savedState(*source);

    auto target = preparedProcessor(64);
    MapChangeCounter mapChanges;
    target->midiMapChanged.connect(&MapChangeCounter::changed, &mapChanges);
    std::thread host([&] { target->setStateInformation(blob.getData(), static_cast<int>(blob.getSize())); });
    host.join();
    EXPECT_EQ(mapChanges.count, 0);
    EXPECT_TRUE(target->midiMapChangedEmitter.isUpdatePending());
    target->midiMapChangedEmitter.handleUpdateNowIfNeeded();
    EXPECT_EQ(mapChanges.count, 1);
    EXPECT_TRUE(mapChanges.onMessageThread);

    processSilence(*target);
    EXPECT_EQ(target->midiMap, (TKQMidiMap { { { noteMessage, 60 }, 3u } }));
}

TEST_F(TKQAudioProcessorStateTest, ALearntPairIsStoredAndSaved)
{
    auto processor = preparedProcessor(64);
    processor->midiLearnActive = true;
    processor->midiLearnTarget = 3;
    processSilence(*processor, { MidiMessage::controllerEvent(1, 20, 127) });

    // The work thread triggers the update, however late it runs.
    while (!processor->asyncQueue.isUpdatePending())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    processor->asyncQueue.handleUpdateNowIfNeeded();

    const TKQMidiMap learnt { { { controllerMessage, 20 }, 3u } };
    EXPECT_EQ(processor->pluginState.getMidiMap(), learnt);
    auto copy = std::make_unique<TKQAudioProcessor>();
    const auto blob = savedState(*processor);
    copy->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(copy->pluginState.getMidiMap(), learnt);
}

// A target that names no parameter would put an index past the five parameters into the map.
TEST_F(TKQAudioProcessorStateTest, ALearnTargetOutsideTheParametersLearnsNothing)
{
    auto processor = preparedProcessor(64);
    processor->midiLearnActive = true;
    for (const int32_t target : { 5, 1000, -2, std::numeric_limits<int32_t>::min() })
    {
        processor->midiLearnTarget = target;
        processSilence(*processor, { MidiMessage::controllerEvent(1, 20, 64) });
        EXPECT_TRUE(processor->midiMap.empty()) << target;
    }
    processor->asyncQueue.handleUpdateNowIfNeeded();
    EXPECT_TRUE(processor->pluginState.getMidiMap().empty());
}

// With no block running, restores and map changes pile up far beyond the audio ring's 99 free
// slots. The first block afterwards must map with the newest map, and the ring must still have room.
TEST_F(TKQAudioProcessorStateTest, TheNewestMapReachesTheAudioThreadAfterManyChangesWithoutBlocks)
{
    auto processor = preparedProcessor(64);
    processor->midiMapUpdated({ { { pitchBendMessage, -1 }, 2u } });
    const auto blob = savedState(*processor);
    for (int32_t i = 0; i < 3 * TKQAudioProcessor::LockFreeFifo<TKQAudioProcessor>::capacity; ++i)
    {
        processor->midiMapUpdated({ { { controllerMessage, i % 128 }, static_cast<uint32_t>(i % 5) } });
        processor->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    }
    const TKQMidiMap newest { { { controllerMessage, 7 }, 1u }, { { noteMessage, 60 }, 3u } };
    processor->midiMapUpdated(newest);

    processSilence(*processor, { MidiMessage::controllerEvent(1, 7, 0) });
    EXPECT_EQ(processor->midiMap, newest);
    EXPECT_EQ(processor->parameters[1]->value.load(), 0.0f); // controller 7 drives bit depth in this block
    bool ran = false;
    EXPECT_TRUE(processor->audioRing.push([&ran](TKQAudioProcessor*) { ran = true; }));
    processSilence(*processor);
    EXPECT_TRUE(ran);
    EXPECT_EQ(processor->midiMap, newest); // an install with nothing new leaves the map alone
    processor->midiMapChangedEmitter.handleUpdateNowIfNeeded();
}

// The host's thread saves and restores while the message thread stores maps and locks and the
// audio thread processes. Afterwards the audio side holds the map the state holds, however the
// threads were scheduled: the last hand-over holds the stored map and an install is on its way.
TEST_F(TKQAudioProcessorStateTest, StateCallsOnTheHostsThreadBesideTheMessageAndAudioThreads)
{
    auto processor = preparedProcessor(64);
    const TKQMidiMap maps[] = { { { { controllerMessage, 1 }, 0u } }, { { { noteMessage, 2 }, 4u }, { { pitchBendMessage, -1 }, 3u } } };
    processor->midiMapUpdated(maps[1]);
    const auto blob = savedState(*processor);

    std::atomic<bool> done { false };
    std::thread audio([&] {
        while (!done)
            processSilence(*processor);
    });
    std::thread host([&] {
        for (int i = 0; i < 300; ++i)
        {
            const auto saved = savedState(*processor);
            const auto& restored = i % 2 == 0 ? blob : saved;
            processor->setStateInformation(restored.getData(), static_cast<int>(restored.getSize()));
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        processor->midiMapUpdated(maps[i % 2]);
        processor->pluginState.setParameterLockStates({ i % 2 == 0, false, false, false, true });
    }
    host.join();
    done = true;
    audio.join();

    processSilence(*processor);
    EXPECT_EQ(processor->midiMap, processor->pluginState.getMidiMap());
    processor->midiMapChangedEmitter.handleUpdateNowIfNeeded();
}
} // namespace
