// Heap allocations and frees made by the audio thread while the processor runs blocks, counted on
// that thread alone.
#include "ProcessorTestHelpers.h"
#include "base/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace juce;
using namespace processor_test;

namespace
{
class FakePlayHead : public AudioPlayHead
{
public:
    Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};
} // namespace

TEST(AudioThreadAllocation, NoneAfterTheFirstBlock)
{
    ScopedJuceInitialiser_GUI messageThread;
    constexpr int blockSize = 256;
    auto processor = preparedProcessor(blockSize);
    processor->midiMapUpdated({ { { controllerMessage, 1 }, 1u }, { { controllerMessage, 2 }, 2u }, { { noteMessage, 60 }, 3u } });
    FakePlayHead playHead;
    playHead.position.setIsPlaying(true);
    playHead.position.setTimeInSeconds(3.0);
    playHead.position.setBpm(128.0);
    playHead.position.setPpqPosition(6.0);
    playHead.position.setFrameRate(AudioPlayHead::fps25);
    processor->setPlayHead(&playHead);

    // Everything the audio thread is handed is made here, before counting starts.
    MidiBuffer changes;
    for (int i = 0; i < 16; ++i)
        changes.addEvent(controller(1 + i % 2, (i * 37) % 128), i * 16);
    MidiBuffer learning;
    learning.addEvent(controller(40, 64), 5);
    MidiBuffer notes;
    notes.addEvent(MidiMessage::noteOn(1, 60, 0.0f), 100);
    std::vector<AudioBuffer<float>> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(sine(blockSize));
    auto longBlock = sine(3 * blockSize + 17);
    MidiBuffer longChanges;
    longChanges.addEvent(controller(1, 10), 300);
    longChanges.addEvent(controller(1, 90), 700);

    size_t counted = 1;
    size_t freed = 1;
    std::thread audio([&] {
        {
            // The counter itself must see an allocation and a free on this thread (through a volatile
            // pointer, which the compiler cannot leave out with the pair).
            AllocationCounter counter;
            int* volatile allocated = new int(1);
            delete allocated;
            EXPECT_EQ(counter.count(), 1u);
            EXPECT_EQ(counter.frees(), 1u);
        }

        processor->processBlock(blocks[0], changes);
        AllocationCounter counter;
        for (size_t i = 1; i < blocks.size(); ++i)
        {
            if (i % 5 == 0)
                processor->processBlockBypassed(blocks[i], changes);
            else
                processor->processBlock(blocks[i], i % 7 == 0 ? notes : changes);
        }
        processor->midiLearnTarget = 4;
        processor->midiLearnActive = true;
        processor->processBlock(blocks[1], learning);
        processor->midiLearnActive = false;
        processor->processBlock(longBlock, longChanges);
        counted = counter.count();
        freed = counter.frees();
    });
    audio.join();

    EXPECT_EQ(counted, 0u);
    EXPECT_EQ(freed, 0u);
    EXPECT_EQ(processor->midiMap.at({ controllerMessage, 40 }), 4u); // the learnt pair took the spare node

    // A new map is swapped in: the map it replaces is freed later by the message thread.
    const TKQMidiMap replacement { { { controllerMessage, 9 }, 0u } };
    processor->midiMapUpdated(replacement);
    std::thread installing([&] {
        AllocationCounter counter;
        processor->processBlock(blocks[2], changes);
        counted = counter.count();
        freed = counter.frees();
    });
    installing.join();
    EXPECT_EQ(counted, 0u);
    EXPECT_EQ(freed, 0u);
    EXPECT_EQ(processor->midiMap, replacement);
    processor->setPlayHead(nullptr);
}

namespace
{
// An open editor that only counts what it is told.
class CountingEditor : public TKQEditorNotices
{
public:
    void transportChanged(bool) override { ++notices; }
    void hostPositionChanged(double, double) override { ++notices; }
    void processorReset() override { ++notices; }
    void hostTempoChanged(double) override { ++notices; }
    int notices = 0;
};
} // namespace

TEST(AudioThreadAllocation, NoneForTheNoticesToAnOpenEditor)
{
    ScopedJuceInitialiser_GUI messageThread;
    constexpr int blockSize = 128;
    auto processor = preparedProcessor(blockSize);
    FakePlayHead playHead;
    playHead.position.setBpm(140.0);
    playHead.position.setPpqPosition(2.0);
    processor->setPlayHead(&playHead);
    CountingEditor editor;
    processor->renderRing.drain(&editor);
    processor->timerRing.drain(&editor);

    std::vector<AudioBuffer<float>> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(sine(blockSize));
    MidiBuffer midi;
    size_t counted = 1;
    size_t freed = 1;
    std::thread audio([&] {
        // More blocks than the rings hold, the transport flipping every block: the rings fill,
        // and later pushes reuse slots whose notices were run. Counted from the second block on.
        playHead.position.setIsPlaying(true);
        processor->processBlock(blocks[0], midi);
        AllocationCounter counter;
        for (size_t i = 1; i < blocks.size(); ++i)
        {
            playHead.position.setIsPlaying(i % 2 == 0);
            processor->processBlock(blocks[i], midi);
            if (i == 150)
            {
                processor->renderRing.drain(&editor);
                processor->timerRing.drain(&editor);
            }
        }
        counted = counter.count();
        freed = counter.frees();
    });
    audio.join();

    EXPECT_EQ(counted, 0u);
    EXPECT_EQ(freed, 0u);
    EXPECT_GT(editor.notices, 3 * TKQAudioProcessor::LockFreeFifo<TKQEditorNotices>::capacity / 2);
    processor->setPlayHead(nullptr);
}
