#include "ui/controls/kinds/TKQSlider.h"

#include "ui/controls/PointerEvents.h"
#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::TKQAudioParameter;

namespace
{
// "Bit Depth" (0..6) on a slider with a 120-point travel: 20 points per choice.
TKParamSpec sliderRecord(bool horizontal, int32_t style, bool inverted = false)
{
    TKParamSpec record = paramDefinitions[1];
    record.controlKind = 0;
    record.textCode = style;
    record.bounds = { 0, 0, 200, 160 };
    record.valueArea = horizontal ? TKRect { 20, 20, 120, 20 } : TKRect { 20, 10, 40, 120 };
    record.dragHorizontal = horizontal;
    record.dragInverted = inverted;
    record.cornerRadius = 3.0f;
    return record;
}

class SliderTest : public ::testing::Test
{
protected:
    std::unique_ptr<TKQSlider> make(const TKParamSpec& record, float thumbLength = 12.0f)
    {
        auto slider = std::make_unique<TKQSlider>(&bitDepth, 1, TKQSlider::standalone, thumbLength, record);
        slider->setBounds(0, 0, 200, 160);
        // Thumbs jump in these tests: easing is the painter's frames.
        slider->getPainter()->animations[TKQControl::valueAnimation].setAnimate(false);
        poll(*slider);
        return slider;
    }

    // The editor's poll and tick.
    void poll(TKQSlider& slider)
    {
        slider.setNormalisedValue(bitDepth.getValue());
        slider.updateAnimations(true);
    }

    float plain() const { return std::round(bitDepth.getValue() * 6.0f); }

    juce::Point<float> thumbCentre(const TKQSlider& slider) const
    {
        const TKQSlider::Rect t = slider.getThumb();
        return { t.x + t.w / 2.0f, t.y + t.h / 2.0f };
    }

    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter bitDepth { 1, 3.0f };
};
} // namespace

TEST_F(SliderTest, AClickOnTheThumbKeepsTheValueAndElsewhereTheThumbJumpsUnderTheMouse)
{
    struct Case
    {
        float x, y;
        int keys;
        float expected;
    };
    // The thumb (12 x 20, tilted) sits at x 80 on the travel line y 30; a choice is 20 points.
    const Case cases[] = {
        { 80, 30, 0, 3 },                       // on the thumb
        { 120, 30, 0, 5 },                      // two choices to the right
        { 40, 5, 0, 1 },                        // only x counts
        { 95, 30, 0, 4 },                       // 0.75 of a choice rounds to one
        { 115, 30, PointerEvents::command, 5 }, // fine steps: 1.75 choices round to 2
        { 80, 30, PointerEvents::shift, 3 },    // coarse: still on the thumb
    };
    for (const Case& c : cases)
    {
        bitDepth.setValueNotifyingHost(0.5f);
        auto slider = make(sliderRecord(true, 5));
        PointerEvents pointer(*slider);
        slider->mouseDown(pointer.down(c.x, c.y, c.keys));
        EXPECT_EQ(plain(), c.expected) << "click at " << c.x << ", " << c.y;
        slider->mouseUp(pointer.up(c.x, c.y));
        EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::pointerGesture), 0);
    }
}

TEST_F(SliderTest, SnapRegionsCatchClicksStrictlyInsideThem)
{
    TKParamSpec record = sliderRecord(true, 5);
    record.clickZones = { { 0.0f, 100.0f, 130.0f } };
    struct Case
    {
        float x;
        int keys;
        float expected;
    };
    const Case cases[] = {
        { 115, 0, 0 },                     // inside: the region's value
        { 100, 0, 4 },                     // on "from": a jump by one choice
        { 130, 0, 6 },                     // on "to": 2.5 choices round away from zero
        { 115, PointerEvents::command, 5 } // Command alone never snaps
    };
    for (const Case& c : cases)
    {
        bitDepth.setValueNotifyingHost(0.5f);
        auto slider = make(record);
        PointerEvents pointer(*slider);
        slider->mouseDown(pointer.down(c.x, 30, c.keys));
        EXPECT_EQ(plain(), c.expected) << "click at " << c.x;
        slider->mouseUp(pointer.up(c.x, 30));
    }
}

TEST_F(SliderTest, CommandDragsTakeWholeStepsOncePastHalfAStep)
{
    struct Step
    {
        float to;
        float expected;
    };
    struct Case
    {
        bool horizontal;
        std::vector<Step> steps;
    };
    // One choice is 1/6 of 120 points, doubled: 40 points per step; 19 points change nothing, 21 take a
    // step, and the drag counts from where the last step was taken.
    const Case cases[] = {
        { true, { { 99, 3 }, { 101, 4 }, { 120, 4 }, { 122, 5 }, { 103, 5 }, { 101, 4 } } },
        // Vertical: upwards raises, downwards lowers (the thumb sits at y 70).
        { false, { { 51, 3 }, { 49, 4 }, { 30, 4 }, { 28, 5 }, { 70, 4 } } },
    };
    for (const Case& c : cases)
    {
        bitDepth.setValueNotifyingHost(0.5f);
        auto slider = make(sliderRecord(c.horizontal, 5));
        PointerEvents pointer(*slider);
        const juce::Point<float> start = c.horizontal ? juce::Point<float>(80, 30) : juce::Point<float>(40, 70);
        slider->mouseDown(pointer.down(start.x, start.y, PointerEvents::command));
        for (const Step& step : c.steps)
        {
            const juce::Point<float> at = c.horizontal ? juce::Point<float>(step.to, 30) : juce::Point<float>(40, step.to);
            slider->mouseDrag(pointer.drag(at.x, at.y, PointerEvents::command));
            poll(*slider);
            EXPECT_EQ(plain(), step.expected) << (c.horizontal ? "x " : "y ") << step.to;
        }
        slider->mouseUp(pointer.up(start.x, start.y, 0, true));
    }
}

TEST_F(SliderTest, ThumbPlacementFollowsTheValueAlongTheTravel)
{
    struct Case
    {
        bool horizontal, inverted;
        float plainValue;
        float centre; // along the travel axis
    };
    const Case cases[] = {
        { true, false, 0, 20 }, { true, false, 6, 140 }, { true, true, 0, 140 }, { true, true, 6, 20 }, { false, false, 0, 130 }, { false, false, 6, 10 }, { false, true, 0, 130 }, // a vertical slider is never inverted
    };
    for (const Case& c : cases)
    {
        bitDepth.setValueNotifyingHost(c.plainValue / 6.0f);
        auto slider = make(sliderRecord(c.horizontal, 5, c.inverted));
        const juce::Point<float> centre = thumbCentre(*slider);
        EXPECT_FLOAT_EQ(c.horizontal ? centre.x : centre.y, c.centre)
            << (c.horizontal ? "horizontal" : "vertical") << (c.inverted ? " inverted " : " ") << c.plainValue;
    }
}

TEST_F(SliderTest, TheValueBadgeGrowsWhileGrabbedAndShrinksByTheRules)
{
    // Without keyboard focus (a focused control keeps the badge in either mode).
    struct Case
    {
        bool keyEntryOnDoubleClick;
        bool grabbedAfterRelease;
    };
    const Case cases[] = { { false, true }, { true, false } };
    for (const Case& c : cases)
    {
        auto slider = make(sliderRecord(true, 10), 8.0f);
        slider->setKeyEntryOnDoubleClick(c.keyEntryOnDoubleClick);
        EXPECT_EQ(slider->getThumb().w, 8.0f);
        EXPECT_EQ(slider->getThumb().h, 8.0f) << "a badge is as thick as it is long";

        PointerEvents pointer(*slider);
        slider->mouseDown(pointer.down(80, 30, PointerEvents::shift));
        ASSERT_TRUE(slider->isGrabbed());
        EXPECT_TRUE(slider->getControlPainter()->valueTextShown.load());
        slider->updateAnimations(true);
        EXPECT_GT(slider->getThumb().w, 8.0f + 6.0f) << "room for the value text";
        EXPECT_GE(slider->getThumb().h, 19.0f);

        slider->mouseUp(pointer.up(80, 30));
        EXPECT_EQ(slider->isGrabbed(), c.grabbedAfterRelease) << "key entry on double click " << c.keyEntryOnDoubleClick;
        slider->focusLost(juce::Component::focusChangedDirectly);
        EXPECT_FALSE(slider->isGrabbed()) << "losing the focus always lets go";
        slider->updateAnimations(true);
        EXPECT_EQ(slider->getThumb().w, 8.0f);
    }
}

TEST_F(SliderTest, ChangingModifiersDuringADragReanchorsWithoutAJump)
{
    auto slider = make(sliderRecord(true, 5));
    PointerEvents pointer(*slider);
    slider->mouseDown(pointer.down(80, 30));
    slider->mouseDrag(pointer.drag(100, 30));
    poll(*slider);
    EXPECT_EQ(plain(), 4.0f);

    // Shift pressed far away: this event only re-anchors at the thumb (now at x 100).
    slider->mouseDrag(pointer.drag(150, 30, PointerEvents::shift));
    poll(*slider);
    EXPECT_EQ(plain(), 4.0f);
    slider->mouseDrag(pointer.drag(120, 30, PointerEvents::shift));
    poll(*slider);
    EXPECT_EQ(plain(), 5.0f) << "from the thumb centre, not from the press";
    slider->mouseUp(pointer.up(120, 30, 0, true));
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::pointerGesture), 0);
}

TEST_F(SliderTest, HandlesAreHitOnTheirSideOfTheBand)
{
    TKParamSpec record = sliderRecord(true, 5);
    TKQSlider first(&bitDepth, 1, TKQSlider::firstHandle, 12.0f, record);
    TKQSlider second(&bitDepth, 1, TKQSlider::secondHandle, 12.0f, record);
    // The band line is y 30 with a gap of 11: the first handle above 24.5, the second from 35.5.
    first.setBounds(0, 0, 200, 30);
    second.setBounds(0, 30, 200, 40);
    struct Case
    {
        TKQSlider* slider;
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        { &first, 5, 0, true },
        { &first, 5, 24, true },
        { &first, 5, 25, false },
        { &first, 200, 5, false },
        { &second, 5, 5, false },
        { &second, 5, 6, true },
        { &second, 5, 39, true },
        { &second, -1, 10, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slider->hitTest(c.x, c.y), c.hit)
            << (c.slider == &first ? "first " : "second ") << c.x << ", " << c.y;

    record.hitExclusions = { { 0, 0, 10, 10 }, { 50, 0, 0, 10 } };
    TKQSlider standalone(&bitDepth, 1, TKQSlider::standalone, 12.0f, record);
    standalone.setBounds(0, 0, 200, 160);
    EXPECT_FALSE(standalone.hitTest(10, 10)) << "an exclusion includes its edges";
    EXPECT_TRUE(standalone.hitTest(11, 5));
    EXPECT_TRUE(standalone.hitTest(50, 5)) << "an exclusion without width excludes nothing";
}
