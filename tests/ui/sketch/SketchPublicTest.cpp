/*
 * Drives a TKQSketchPublic host directly, without a window, and reads the state each call leaves
 * behind. updateSketch takes a meter hub and an audio configuration and decides whether the sketch
 * is built, kept or removed; applyPendingState hands over settings stored on the host earlier, so
 * a setting shows in the sketch only after both have run. A rebuild is recognised by the changed
 * address of one element that the test keeps alive. The last tests cover the choice of step mode
 * and the edits applied on a file drop.
 */
#include "plugin/TKQAudioParameter.h"
#include "plugin/TKQAudioProcessor.h"
#include "ui/sketch/TKQSketchPublic.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TKSketchAudioParams stereo48k()
{
    TKSketchAudioParams p;
    p.processingBlockSize = p.hostBlockSize = 512;
    p.processingSampleRate = p.hostSampleRate = 48000;
    p.numInputChannels = p.numOutputChannels = 2;
    p.inputLayout = p.outputLayout = 1;
    return p;
}

// Members are built in this order and destroyed in reverse: JUCE must be running before the
// processor exists, and the host is constructed from the processor.
struct SketchPublic : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TKQAudioProcessor processor;
    TKQSketchPublic host { processor, 0 };
    std::shared_ptr<MeterMessaging> hub = std::make_shared<MeterMessaging>(3);
};
}

TEST_F(SketchPublic, RebuildsOnlyForAnotherHubOrConfiguration)
{
    host.updateSketch(hub, stereo48k());
    ASSERT_NE(host.getSketch(), nullptr);
    EXPECT_TRUE(host.sketchRebuilt);
    EXPECT_TRUE(hub->isMeterEnabled({ 0, 1 }));
    EXPECT_FALSE(hub->isBlocked());
    // Each kept element outlives its sketch here, so a rebuilt sketch can never reuse its address.
    auto first = host.getSketch()->freqResp;

    // An equal configuration in a new object must not rebuild: the comparison is by value, so the
    // element keeps its address.
    host.updateSketch(hub, stereo48k());
    EXPECT_EQ(host.getSketch()->freqResp, first);

    TKSketchAudioParams latency = stereo48k();
    // The latency alone is enough to count as another configuration, although block size, rate and
    // channels are unchanged.
    latency.latencySamples = 64;
    host.updateSketch(hub, latency);
    auto second = host.getSketch()->freqResp;
    EXPECT_NE(second, first);

    auto otherHub = std::make_shared<MeterMessaging>(3);
    // Here only the hub differs. The old hub must be left inactive, or it would go on serving a
    // sketch that no longer exists.
    host.updateSketch(otherHub, latency);
    EXPECT_NE(host.getSketch()->freqResp, second);
    EXPECT_FALSE(hub->isActive());
    EXPECT_TRUE(otherHub->isMeterEnabled({ 1, 0 }));

    // A hub that is gone counts as none: a sketch without meters.
    std::weak_ptr<MeterMessaging> gone;
    {
        auto temporary = std::make_shared<MeterMessaging>(3);
        // The local pointer is the sole owner, so the weak pointer has expired once this block
        // ends.
        gone = temporary;
    }
    host.updateSketch(gone, stereo48k());
    ASSERT_NE(host.getSketch(), nullptr);
    EXPECT_EQ(host.getMeterHub(), nullptr);
}

TEST_F(SketchPublic, AnUnusableConfigurationRemovesTheSketch)
{
    host.updateSketch(hub, stereo48k());
    // Pointers to members let one loop zero a different field in each pass while the rest of the
    // configuration stays usable.
    for (const auto& broken : { &TKSketchAudioParams::numInputChannels, &TKSketchAudioParams::numOutputChannels,
                                &TKSketchAudioParams::processingBlockSize })
    {
        TKSketchAudioParams p = stereo48k();
        p.*broken = 0;
        // The same usable configuration again builds the sketch again after a removal.
        host.updateSketch(hub, stereo48k());
        ASSERT_NE(host.getSketch(), nullptr);
        host.updateSketch(hub, p);
        EXPECT_EQ(host.getSketch(), nullptr);
        // The host still reports the last usable configuration after the removal. A rebuild
        // therefore cannot depend on the configuration alone: the next pass sends an equal one and
        // must get a sketch again.
        EXPECT_EQ(host.getAudioParams(), stereo48k());
    }
    // Without a sketch the mouse falls through to the parent.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event(source, { 300, 100 }, {}, 1.0f, 0, 0, 0, 0, &host, &host, juce::Time(), { 300, 100 },
                                 juce::Time(), 1, false);
    EXPECT_FALSE(host.handleMouseEvent(TKQSketchMouse::down, event));
}

// The mend: a new GL context after a release builds the sketch again for the same hub and configuration,
// so the meters run again.
TEST_F(SketchPublic, ANewContextAfterAReleaseRebuildsForTheSameHubAndConfiguration)
{
    host.updateSketch(hub, stereo48k());
    host.applyPendingState(nullptr);
    auto before = host.getSketch()->freqResp;
    host.releaseGPUResources();
    EXPECT_FALSE(hub->isActive());
    EXPECT_TRUE(hub->isBlocked());

    // No updateSketch comes between the release and this call, so the sketch has to be rebuilt
    // from the hub and configuration the host remembers.
    host.applyPendingState(nullptr);
    ASSERT_NE(host.getSketch(), nullptr);
    EXPECT_NE(host.getSketch()->freqResp, before);
    EXPECT_TRUE(hub->isActive());
    EXPECT_FALSE(hub->isBlocked());
    EXPECT_EQ(host.getAudioParams(), stereo48k());
}

TEST_F(SketchPublic, PendingSettingsApplyOnceWithTheirLatestValue)
{
    host.updateSketch(hub, stereo48k());
    // Flushes whatever was pending from the start, so that the next apply shows just the settings
    // made below.
    host.applyPendingState(nullptr);
    // The raw pointer stays usable because nothing below changes the hub or the configuration.
    auto* sketch = host.getSketch();
    host.colourScheme.set(0);
    // Two values are set before one apply; the sketch must show 1, the later one.
    host.colourScheme.set(1);
    host.language.set(3);
    host.applyPendingState(nullptr);
    EXPECT_TRUE(sketch->outputScope->colourVariant);
    EXPECT_FALSE(sketch->freqResp->colourVariant); // in the right-hand strip
    EXPECT_EQ(sketch->inputScope->bars[0][5].colour, (std::array<float, 4> { 1, 1, 1, 0.1f }));
    EXPECT_EQ(sketch->statusLight->hostLanguage, 3);
    EXPECT_FALSE(host.colourScheme.changed.load());

    // Undone by hand to expose a second application: if the next apply sent scheme 1 again, this
    // would turn true.
    sketch->outputScope->colourVariant = false;
    host.applyPendingState(nullptr);
    EXPECT_FALSE(sketch->outputScope->colourVariant);

    EXPECT_FALSE(host.hostPositionChanged); // told with the first frame
    host.setHostPosition(0, 120);
    EXPECT_FALSE(host.hostPositionChanged);
    // Only a difference raises the flag. Going from tempo 120 to 96 does, and 120 is kept as the
    // previous tempo.
    host.setHostPosition(0, 96);
    EXPECT_TRUE(host.hostPositionChanged);
    EXPECT_EQ(host.previousHostPosition.tempo, 120);
}

TEST_F(SketchPublic, ElementVisibilityPublishesOnlyChanges)
{
    host.setElementVisibility(2, 1, true);
    // The exchange reads the flag and clears it, so the next check sees the effect of the repeated
    // call alone.
    EXPECT_TRUE(host.elementDisablingChanged.exchange(false));
    host.setElementVisibility(2, 1, true);
    EXPECT_FALSE(host.elementDisablingChanged.load());
    host.setElementVisibility(2, 2, false);
    EXPECT_TRUE(host.elementDisablingChanged.load());
    const auto* published = host.elementDisablingMover.acquire();
    ASSERT_NE(published, nullptr);
    // The whole map is published, not just the latest change: element 2 holds reason 1 as true and
    // reason 2 as false.
    EXPECT_EQ(*published, (TKQSketchPublic::ElementDisabling { { 2, { { 1, true }, { 2, false } } } }));

    // The visibility was set before a sketch existed, so it must be kept on the host until a
    // sketch can take it. One true reason disables the element even though the other is false.
    host.updateSketch(hub, stereo48k());
    host.applyPendingState(nullptr);
    EXPECT_TRUE(host.getSketch()->freqResp->disabledByParameters);
}

TEST(SketchPublicModes, ModifierKeysChooseTheGranularityMode)
{
    using M = juce::ModifierKeys;
    // The table shows the rule. Without modifiers the granularity decides: false gives standard,
    // true gives coarse. Shift swaps those two, and Command gives fine with either. When valid is
    // false the result is fine whatever the keys say, as in the last row.
    constexpr TKStepMode fine = TKStepMode::fine, standard = TKStepMode::standard, coarse = TKStepMode::coarse;
    struct
    {
        int flags;
        bool valid;
        bool coarseGranularity;
        TKStepMode mode;
    } cases[] {
        { M::commandModifier, true, false, fine },
        { M::commandModifier | M::leftButtonModifier, true, true, fine },
        { M::shiftModifier, true, false, coarse },
        { M::shiftModifier | M::leftButtonModifier, true, true, standard },
        { 0, true, false, standard },
        { M::altModifier, true, true, coarse },
        { M::shiftModifier, false, false, fine },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKQSketchPublic::stepModeFor(c.flags, c.valid, c.coarseGranularity), c.mode) << c.flags;
}

TEST_F(SketchPublic, FileDropEditsSnapOnTheValueGridInsideGestures)
{
    host.updateSketch(hub, stereo48k());
    auto* bitDepth = host.parameters[1];
    ASSERT_NE(bitDepth, nullptr);
    host.pendingEdits.push_back({ 1, 0.4f, 0, false }); // plain 2.4: snaps to 2 ("16 Bit")
    host.filesDropped({ "/tmp/x.wav" }, 10, 10);
    // Parameter 1 has a plain range of 0 to 6, so 0.4 becomes 2.4, snaps to 2 and is stored as
    // 2/6.
    EXPECT_FLOAT_EQ(bitDepth->getValue(), 2.0f / 6.0f);
    EXPECT_TRUE(host.pendingEdits.empty());

    // While MIDI learn is active a drop must not write the edit: applied, 1.0 would move the value
    // from 2/6 to 1.
    host.midiLearnActive = true;
    host.pendingEdits.push_back({ 1, 1.0f, 0, false });
    host.filesDropped({ "/tmp/x.wav" }, 10, 10);
    EXPECT_FLOAT_EQ(bitDepth->getValue(), 2.0f / 6.0f);

    host.midiLearnActive = false;
    // Index 7 names no parameter, and the exception must come out of filesDropped instead of being
    // swallowed.
    host.pendingEdits.push_back({ 7, 1.0f, 0, false });
    EXPECT_THROW(host.filesDropped({ "/tmp/x.wav" }, 10, 10), std::out_of_range);
}
