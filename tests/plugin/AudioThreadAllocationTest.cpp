// Counts heap allocations and frees made by the audio thread while the processor runs blocks. The
// global operator new and delete of this test binary are replaced; they count only on a thread
// that asked for it.
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace
{
thread_local bool countAllocations = false;
std::atomic<int> allocations { 0 };
std::atomic<int> frees { 0 };

void* allocate(std::size_t size, std::size_t alignment)
{
    if (countAllocations)
        allocations.fetch_add(1);
    void* memory = nullptr;
    if (alignment <= alignof(std::max_align_t))
        memory = std::malloc(size == 0 ? 1 : size);
    else if (posix_memalign(&memory, alignment, size == 0 ? alignment : size) != 0)
        memory = nullptr;
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void release(void* memory) noexcept
{
    if (countAllocations && memory != nullptr)
        frees.fetch_add(1);
    std::free(memory);
}
} // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate(size, static_cast<std::size_t>(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate(size, static_cast<std::size_t>(alignment)); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { release(memory); }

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

    int counted = -1;
    std::thread audio([&] {
        // The counters themselves must see an allocation and a free on this thread.
        countAllocations = true;
        delete new int(1);
        countAllocations = false;
        EXPECT_EQ(allocations.exchange(0), 1);
        EXPECT_EQ(frees.exchange(0), 1);

        processor->processBlock(blocks[0], changes);
        countAllocations = true;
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
        countAllocations = false;
        counted = allocations.load();
    });
    audio.join();

    EXPECT_EQ(counted, 0);
    EXPECT_EQ(frees.exchange(0), 0);
    EXPECT_EQ(processor->midiMap.at({ controllerMessage, 40 }), 4u); // the learnt pair took the spare node

    // A new map is swapped in: the map it replaces is freed later by the message thread.
    const TKQMidiMap replacement { { { controllerMessage, 9 }, 0u } };
    processor->midiMapUpdated(replacement);
    std::thread installing([&] {
        countAllocations = true;
        processor->processBlock(blocks[2], changes);
        countAllocations = false;
    });
    installing.join();
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(frees.load(), 0);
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
    int counted = -1;
    std::thread audio([&] {
        // More blocks than the rings hold, the transport flipping every block: the rings fill,
        // and later pushes reuse slots whose notices were run. Counted from the second block on.
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            playHead.position.setIsPlaying(i % 2 == 0);
            processor->processBlock(blocks[i], midi);
            countAllocations = true;
            if (i == 150)
            {
                processor->renderRing.drain(&editor);
                processor->timerRing.drain(&editor);
            }
        }
        countAllocations = false;
        counted = allocations.exchange(0);
    });
    audio.join();

    EXPECT_EQ(counted, 0);
    EXPECT_EQ(frees.exchange(0), 0);
    EXPECT_GT(editor.notices, 3 * TKQAudioProcessor::LockFreeFifo<TKQEditorNotices>::capacity / 2);
    processor->setPlayHead(nullptr);
}
