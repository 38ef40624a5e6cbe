#include "ui/controls/kinds/TKQRangeControl.h"

#include "PeripheryHarness.h"
#include "ui/controls/PointerEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using juce::KeyPress;
using juce::ModifierKeys;
using juce::TKQAudioParameter;

namespace
{
// Remembers which way focus was asked to move, and offers nothing.
class RecordingTraverser : public juce::ComponentTraverser
{
public:
    // Keeps a reference, so the log has to outlive the traverser. It belongs to the parent,
    // because the caller owns each traverser and may drop it after a single question.
    explicit RecordingTraverser(std::vector<std::string>& log) : log(log) {}
    juce::Component* getDefaultComponent(juce::Component*) override { return nullptr; }
    juce::Component* getNextComponent(juce::Component*) override
    {
        log.push_back("next");
        return nullptr;
    }
    juce::Component* getPreviousComponent(juce::Component*) override
    {
        log.push_back("previous");
        return nullptr;
    }
    std::vector<juce::Component*> getAllComponents(juce::Component*) override { return {}; }

private:
    std::vector<std::string>& log;
};

// The editor's place: takes context-menu clicks and hands out its focus order.
class Parent : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    // Focus moves between siblings are asked of this traverser, so an entry in the log means the
    // control looked outside itself and not to its own two handles.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
    {
        return std::make_unique<RecordingTraverser>(moves);
    }
    int downs = 0;
    std::vector<std::string> moves;
};

class RangeControlTest : public ::testing::Test
{
protected:
    // The harness's range: "Bit Depth" (first, 0..6) and "Dither Amount" (second, 0..3) over a
    // 160-point travel from x 20.
    std::unique_ptr<TKQRangeControl> make(float firstPlain, float secondPlain)
    {
        // Parameters take the share of their range, so 1 of 6 is sent as 0.167 and 3 of 3 as 1.
        // Both are set before construction, so the control starts from them.
        bitDepth.setValueNotifyingHost(firstPlain / 6.0f);
        dither.setValueNotifyingHost(secondPlain / 3.0f);
        const auto records = harnessDefinitions();
        auto range = std::make_unique<TKQRangeControl>(&bitDepth, 1, records[1], &dither, 2, records[2]);
        parent.setBounds(0, 0, 400, 300);
        // The parent does not take ownership: the range stays with the returned pointer, and the
        // tests take it out of the parent again when they are done with it.
        parent.addAndMakeVisible(*range);
        range->setBounds(110, 0, 200, 110);
        // No timer runs the frames here, so the first update is forced by hand; the band and ring
        // are read straight after it.
        range->updateAnimations(true);
        return range;
    }

    // What the frames do: the handles' animations run out; then the update they asked for is taken.
    static void settle(TKQRangeControl& range)
    {
        for (TKQSlider* slider : { range.getFirstSlider().get(), range.getSecondSlider().get() })
            for (TKQAnimatedValue& animation : slider->getPainter()->animations)
                animation.advance();
        range.updateAnimations(false);
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter bitDepth { 1, 0.0f };
    TKQAudioParameter dither { 2, 0.0f };
    Parent parent;
};
} // namespace

TEST_F(RangeControlTest, TheBandJoinsTheThumbsAndTheRingShowsOnlyWhenTheSecondLiesRight)
{
    struct Case
    {
        float first, second;
        float left, right;
        bool ringShown;
    };
    // A handle sits at 20 plus its share of 160. In the first case 1 of 6 gives 46.67 and 3 of 3
    // gives 180; in the last, 6 of 6 gives 180 and 0 gives 20, so left lies beyond right.
    const Case cases[] = {
        { 1, 3, 20 + 160 / 6.0f, 180, true },
        { 3, 2, 100, 20 + 160 * 2 / 3.0f, true },
        { 0, 0, 20, 20, false },  // level: a band of no width
        { 6, 0, 180, 20, false }, // crossed: still published, inverted
    };
    for (const Case& c : cases)
    {
        auto range = make(c.first, c.second);
        const TKQRangeControl::Painter::Data& data = range->getPainter()->mover.data;
        EXPECT_NEAR(data.band.fLeft, c.left, 1e-3f) << c.first << " to " << c.second;
        EXPECT_NEAR(data.band.fRight, c.right, 1e-3f);
        // The band line is the travel's middle (y 55) with the handles' gap of 11 around it.
        EXPECT_FLOAT_EQ(data.band.fTop, 49.5f);
        EXPECT_FLOAT_EQ(data.band.fBottom, 60.5f);
        EXPECT_LT(data.firstCentre.fY, data.band.fTop) << "the first handle sits above the band";
        EXPECT_GT(data.secondCentre.fY, data.band.fBottom) << "the second below it";
        EXPECT_EQ(data.colour, 0xff315f84u);
        EXPECT_EQ(range->focusRingData->visible, c.ringShown);
        if (c.ringShown)
        {
            // The ring is as wide as the band, 180 - 46.67 = 133.33 in the first case. A hidden
            // ring's width is left unchecked.
            EXPECT_FLOAT_EQ(range->focusRingData->width, c.right - c.left);
            EXPECT_EQ(range->focusRingData->cornerRadius, 0.0f);
        }
        parent.removeChildComponent(range.get());
    }
}

TEST_F(RangeControlTest, AContextClickGoesToTheParentAndPressesNothing)
{
    auto range = make(1, 2);
    settle(*range);
    PointerEvents pointer(*range);
    range->mouseDown(pointer.down(100, 55, 0, 1, true));
    EXPECT_EQ(parent.downs, 1);
    EXPECT_FALSE(range->isPressed());

    // The same point with a plain click, so the kind of click alone decides between passing it up
    // and pressing.
    range->mouseDown(pointer.down(100, 55));
    EXPECT_TRUE(range->isPressed());
    EXPECT_TRUE(range->updateAnimations(false)) << "a press asks for an update";
    range->mouseUp(pointer.up(100, 55));
    EXPECT_FALSE(range->isPressed());
    EXPECT_TRUE(range->updateAnimations(false)) << "so does the release";
    // A tick uses up the request it takes, so with no new event the next one has nothing to do.
    EXPECT_FALSE(range->updateAnimations(false));
    parent.removeChildComponent(range.get());
}

TEST_F(RangeControlTest, TabAndBackquoteMoveTheFocusBetweenSiblings)
{
    auto range = make(1, 2);
    struct Case
    {
        KeyPress key;
        const char* expected;
    };
    // Shift turns Tab round only when held alone: with Command added the focus goes forward again.
    const Case cases[] = {
        { KeyPress(KeyPress::tabKey), "next" },
        { KeyPress(KeyPress::tabKey, ModifierKeys::shiftModifier, 0), "previous" },
        { KeyPress(KeyPress::tabKey, ModifierKeys(ModifierKeys::shiftModifier | ModifierKeys::commandModifier), 0),
          "next" },
        { KeyPress('`', ModifierKeys(), '`'), "previous" },
    };
    for (const Case& c : cases)
    {
        parent.moves.clear();
        TKQKeyHandler::KeyRecord record;
        record.key = c.key;
        // The key counts as handled even though the traverser offers no component, so the result
        // does not depend on whether the focus found a new place.
        EXPECT_TRUE(range->keyDown(record));
        ASSERT_EQ(parent.moves.size(), 1u);
        EXPECT_EQ(parent.moves.front(), c.expected) << c.key.getTextDescription();
    }
    TKQKeyHandler::KeyRecord other;
    other.key = KeyPress('a', ModifierKeys(), 'a');
    EXPECT_FALSE(range->keyDown(other));
    parent.removeChildComponent(range.get());
}

TEST_F(RangeControlTest, ArrowKeysStepBothHandles)
{
    auto range = make(1, 2);
    TKQKeyHandler::KeyRecord record;
    record.key = KeyPress(KeyPress::rightKey);
    EXPECT_TRUE(range->keyDown(record));
    // Each handle moves by one choice of its own range: Bit Depth by 1/6, from 1 to 2, and Dither
    // Amount by 1/3, from 2 to 3.
    EXPECT_FLOAT_EQ(bitDepth.getValue() * 6.0f, 2.0f);
    EXPECT_FLOAT_EQ(dither.getValue() * 3.0f, 3.0f);
    EXPECT_TRUE(range->keyUp(record));
    // Releasing the key has to close the keyboard gesture on both parameters, not just on one.
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    EXPECT_EQ(dither.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    parent.removeChildComponent(range.get());
}

TEST_F(RangeControlTest, ClicksAreTakenOnlyWhileBothHandlesAreEnabled)
{
    auto range = make(1, 2);
    struct Case
    {
        bool first, second, intercepts;
    };
    const Case cases[] = { { true, false, false }, { false, true, false }, { true, true, true } };
    for (const Case& c : cases)
    {
        // Each case sets both handles, so nothing carries over; the last one shows that clicks
        // come back once both are enabled again.
        range->getFirstSlider()->setEnabled(c.first);
        range->getSecondSlider()->setEnabled(c.second);
        bool self = false, children = false;
        range->getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, c.intercepts);
        EXPECT_EQ(children, c.intercepts);
    }
    parent.removeChildComponent(range.get());
}

TEST_F(RangeControlTest, TheFirstHandlesDimmingFadesTheWholeControl)
{
    auto range = make(1, 2);
    TKQSlider& first = *range->getFirstSlider();
    first.disabledBy[0] = true;
    first.updateDimmedState();
    range->updateAnimations(true);
    EXPECT_FLOAT_EQ(range->getAlpha(), 0.4f);
    // Takes the update that the dimming asked for. Otherwise the tick below could return true
    // because of it.
    settle(*range);

    // A tick that publishes nothing still sets the alpha.
    first.getPainter()->pending().dimLevel = 0.0f;
    EXPECT_FALSE(range->updateAnimations(false));
    EXPECT_FLOAT_EQ(range->getAlpha(), 1.0f);
    parent.removeChildComponent(range.get());
}

TEST_F(RangeControlTest, FocusTraversalInsideStaysOnTheTwoHandles)
{
    auto range = make(1, 2);
    // The traverser is given the handles as plain pointers, so the range that holds them has to
    // live as long as it does.
    TKQRangeControl::TKQKeyboardFocusTraverser traverser(range->getFirstSlider().get(), range->getSecondSlider().get());
    juce::Component* first = range->getFirstSlider().get();
    juce::Component* second = range->getSecondSlider().get();
    EXPECT_EQ(traverser.getDefaultComponent(range.get()), first);
    EXPECT_EQ(traverser.getNextComponent(first), second);
    EXPECT_EQ(traverser.getNextComponent(second), second) << "never past the second";
    EXPECT_EQ(traverser.getPreviousComponent(second), first);
    EXPECT_EQ(traverser.getPreviousComponent(first), first);
    range->getSecondSlider()->setEnabled(false);
    // Skipping a disabled handle differs from stopping at the end: at the end the traverser
    // returns the handle it was asked about, here it returns null.
    EXPECT_EQ(traverser.getNextComponent(first), nullptr) << "a disabled handle is not offered";
    EXPECT_EQ(traverser.getAllComponents(range.get()), std::vector<juce::Component*> { first });
    parent.removeChildComponent(range.get());
}
