/*
 * Follows play head data and resets from the processor to an open editor. The fake play head
 * supplies a position, processBlock or reset pushes notices into the processor's render and timer
 * rings, and the log drains a ring and returns what it was told as text. A ring takes notices only
 * after a first drain has attached a consumer, so the order of draining and processing decides
 * what each test sees.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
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

// An editor that writes down what it was told, in order.
class NoticeLog : public TKQEditorNotices
{
public:
    void transportChanged(bool isPlaying) override { entries.push_back(isPlaying ? "playing" : "stopped"); }
    void hostPositionChanged(double quarterNotes, double tempo) override
    {
        // The expected strings are built with the same std::to_string calls, so 8 at 120 reads
        // "position 8.000000 at 120.000000" on both sides and can be compared as text.
        entries.push_back("position " + std::to_string(quarterNotes) + " at " + std::to_string(tempo));
    }
    void processorReset() override { entries.push_back("reset"); }
    void hostTempoChanged(double tempo) override { entries.push_back("tempo " + std::to_string(tempo)); }

    // Runs what waits in a ring (attaching the ring as an editor does) and returns it.
    std::vector<std::string> take(TKQAudioProcessor::LockFreeFifo<TKQEditorNotices>& ring)
    {
        // Clearing first means each call returns only what this drain delivered, not entries from
        // an earlier ring or step.
        entries.clear();
        ring.drain(this);
        return entries;
    }

    std::vector<std::string> entries;
};

std::string position(double quarterNotes, double tempo)
{
    return "position " + std::to_string(quarterNotes) + " at " + std::to_string(tempo);
}

std::string tempo(double bpm) { return "tempo " + std::to_string(bpm); }

class EditorNotices : public testing::Test
{
protected:
    void SetUp() override { processor->setPlayHead(&playHead); }
    // The play head is declared after the processor and so is destroyed before it; unsetting it
    // here keeps the processor from holding a dangling pointer.
    void TearDown() override { processor->setPlayHead(nullptr); }

    void processOneBlock()
    {
        auto buffer = sine(64);
        MidiBuffer midi;
        processor->processBlock(buffer, midi);
    }

    // Declared first so that JUCE is initialised before the processor is built and shut down after
    // it is gone.
    ScopedJuceInitialiser_GUI messageThread; // this test thread is the message, audio and render thread
    std::unique_ptr<TKQAudioProcessor> processor = preparedProcessor(64);
    FakePlayHead playHead;
    NoticeLog editor;
};
} // namespace

TEST_F(EditorNotices, PlayHeadReachesTheRenderThreadAndTheTimerOnlyWhileAnEditorDrains)
{
    struct Step
    {
        const char* what;
        bool playing;
        std::optional<double> bpm;
        std::optional<double> quarterNotes;
        std::vector<std::string> render;
        std::vector<std::string> timer;
    };
    // Each step depends on the one before: "playing" or "stopped" appears only when the flag
    // changes, while position and tempo come with each block that has both. The render ring gets
    // transport and position, the timer ring the tempo alone.
    const std::vector<Step> steps {
        { "start", true, 120.0, 8.0, { "playing", position(8.0, 120.0) }, { tempo(120.0) } },
        { "keep playing", true, 121.5, 9.0, { position(9.0, 121.5) }, { tempo(121.5) } },
        { "tempo without a position", true, 90.0, std::nullopt, {}, {} },
        { "position without a tempo", true, std::nullopt, 10.0, {}, {} },
        { "stop", false, 121.5, 10.0, { "stopped", position(10.0, 121.5) }, { tempo(121.5) } },
        { "stay stopped, no musical time", false, std::nullopt, std::nullopt, {}, {} },
    };

    // No editor drains the rings yet: the notices are dropped, none waits for the first editor.
    playHead.position.setIsPlaying(true);
    playHead.position.setBpm(100.0);
    playHead.position.setPpqPosition(1.0);
    processOneBlock();
    // Ending on a stopped block makes the first step's start a real change of transport.
    playHead.position.setIsPlaying(false);
    processOneBlock();
    // Besides finding nothing, these two drains attach the rings, which the steps below rely on.
    EXPECT_TRUE(editor.take(processor->renderRing).empty());
    EXPECT_TRUE(editor.take(processor->timerRing).empty());

    for (const auto& step : steps)
    {
        // Starting from an empty position keeps a tempo or time of the previous step from leaking
        // into one that leaves it out.
        playHead.position = {};
        playHead.position.setIsPlaying(step.playing);
        playHead.position.setBpm(step.bpm);
        playHead.position.setPpqPosition(step.quarterNotes);
        processOneBlock();
        EXPECT_EQ(editor.take(processor->renderRing), step.render) << step.what;
        EXPECT_EQ(editor.take(processor->timerRing), step.timer) << step.what;
    }

    // The editor closed: nothing piles up for the next one.
    processor->renderRing.detach();
    processor->timerRing.detach();
    // The last step was stopped, so this block is a transport change that an attached ring would
    // have received.
    playHead.position.setIsPlaying(true);
    processOneBlock();
    processor->renderRing.discardAll();
    processor->timerRing.discardAll();
    EXPECT_TRUE(editor.take(processor->renderRing).empty());
    EXPECT_TRUE(editor.take(processor->timerRing).empty());
}

TEST_F(EditorNotices, EachResetTellsTheRenderThreadOnceWhileAnEditorDrains)
{
    processor->reset();
    // This drain attaches the ring, so the next two resets are kept, one entry for each and not
    // merged.
    EXPECT_TRUE(editor.take(processor->renderRing).empty()) << "no editor was open";

    processor->reset();
    processor->reset();
    EXPECT_EQ(editor.take(processor->renderRing), (std::vector<std::string> { "reset", "reset" }));
    EXPECT_TRUE(editor.take(processor->renderRing).empty());
    EXPECT_TRUE(editor.take(processor->timerRing).empty());

    // Before the first preparation a reset only tells the editor.
    TKQAudioProcessor unprepared;
    // Attaches the new processor's ring first; otherwise the reset notice would be dropped as
    // above.
    editor.take(unprepared.renderRing);
    unprepared.reset();
    EXPECT_EQ(unprepared.dsp, nullptr);
    EXPECT_EQ(editor.take(unprepared.renderRing), std::vector<std::string> { "reset" });
}
