/*
 * Drives the toggle control as a host and a user would: pointer, focus and key events go straight
 * into its handlers, and the tests read back the parameter, gesture counts, indicator, tooltip or
 * painted pixels. Specs are copied from the product table and given simple geometry, so hits can
 * be worked out by hand. The fixture owns the parameters and builds a new control from a spec. A
 * parameter change reaches the control when the test polls it, which stands in for the editor's
 * frame update.
 */
#include "ui/controls/kinds/TKQToggle.h"

#include "ui/controls/PointerEvents.h"
#include "product/ProductParamDefinitions.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::KeyPress;
using juce::TKQAudioParameter;

namespace
{
// An on/off switch over "Auto Blanking": the ring position at (10, 10), the bar position at (50, 10).
TKParamSpec switchRecord()
{
    // A copy, so the shared table stays as it is. Areas use the same coordinates as the bounds:
    // 110 - 100 and 210 - 200 put position 0 at (10, 10) inside the control.
    TKParamSpec record = paramDefinitions[3];
    record.controlKind = 7;
    record.textCode = 7;
    record.bounds = { 100, 200, 90, 50 };
    record.choiceAreas = { { 110, 210, 30, 30 }, { 150, 210, 30, 30 } };
    record.choiceTooltips = { "Off here", "On here" };
    return record;
}

// "Dither Amount" (four choices) with its positions in a row, a column from the top, or a column
// from the bottom.
enum class Arrangement
{
    row,
    columnDown,
    columnUp
};

// With the bounds at the origin, areas are already control coordinates. Position 1 is at x 40 in a
// row and y 40 in columnDown; in columnUp it is at y 80, with position 0 below it at y 120.
TKParamSpec choicesRecord(Arrangement arrangement, int32_t kind = 7)
{
    TKParamSpec record = paramDefinitions[2];
    record.controlKind = kind;
    record.textCode = 5;
    record.bounds = { 0, 0, 200, 200 };
    record.choiceAreas.clear();
    for (int i = 0; i < 4; ++i)
    {
        const float step = 40.0f * static_cast<float>(i);
        if (arrangement == Arrangement::row)
            record.choiceAreas.push_back({ step, 0, 40, 30 });
        else if (arrangement == Arrangement::columnDown)
            record.choiceAreas.push_back({ 0, step, 60, 40 });
        else
            record.choiceAreas.push_back({ 0, 120 - step, 60, 40 });
    }
    return record;
}

class ToggleTest : public ::testing::Test
{
protected:
    // Value animation is switched off before the first poll, so the indicator stands at its final
    // place after one update. The control keeps a raw pointer to the parameter, so it must not
    // outlive the fixture's members.
    std::unique_ptr<TKQToggle> make(TKQAudioParameter& parameter, const TKParamSpec& record)
    {
        auto toggle = std::make_unique<TKQToggle>(&parameter, static_cast<uint32_t>(record.index), record.choiceAreas, record);
        toggle->setBounds(0, 0, static_cast<int>(record.bounds.width), static_cast<int>(record.bounds.height));
        toggle->getPainter()->animations[TKQControl::valueAnimation].setAnimate(false);
        poll(*toggle, parameter);
        return toggle;
    }

    // Passes the normalised value in first, then runs the update that acts on it. Tests call it
    // after a change whenever the next step depends on the control knowing the new value.
    void poll(TKQToggle& toggle, TKQAudioParameter& parameter)
    {
        toggle.setNormalisedValue(parameter.getValue());
        toggle.updateAnimations(true);
    }

    // Turns the normalised value back into a position number: 1/3 of a maximum of 3 gives 1.
    // Rounding removes the float error, so the tests can compare exactly.
    static float plain(const TKQAudioParameter& parameter)
    {
        return std::round(parameter.getValue() * paramDefinitions[static_cast<size_t>(parameter.index)].maxValue);
    }

    static TKQControl::KeyRecord key(int code, bool repeat = false)
    {
        TKQControl::KeyRecord record;
        record.key = KeyPress(code);
        record.repeat = repeat;
        return record;
    }

    // Declared first so that JUCE is initialised before the parameters are built and shut down
    // after they are destroyed.
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter blanking { 3, 0.0f };
    // The constructor takes the plain value, so this starts at position 1 of 0 to 3, whereas
    // setValueNotifyingHost takes a normalised one.
    TKQAudioParameter dither { 2, 1.0f };
};
} // namespace

TEST_F(ToggleTest, TheSwitchAdvancesOnClicksOutsideTheCurrentPositionAndFlipsOnItAtRelease)
{
    struct Case
    {
        // Names the failing row in the assertion messages.
        const char* what;
        float x, y;
        bool moved;
        bool focusJustGainedByClick;
        float afterDown, afterUp;
    };
    // Off (position 0 at 10..40); the switch is on after a click anywhere but on position 0, where the
    // release flips it, unless the press moved or came right after the click that gave the focus.
    const Case cases[] = {
        { "on the other position", 60, 20, false, false, 1, 1 },
        { "outside both positions", 5, 45, false, false, 1, 1 },
        { "on the current position", 20, 20, false, false, 0, 1 },
        { "on it, moved", 20, 20, true, false, 0, 0 },
        { "on it, the focusing click", 20, 20, false, true, 0, 0 },
    };
    for (const Case& c : cases)
    {
        blanking.setValueNotifyingHost(0.0f);
        auto toggle = make(blanking, switchRecord());
        // Focus has to arrive before the press, as it does with a real focusing click, for the
        // release to be ignored.
        if (c.focusJustGainedByClick)
            toggle->focusGained(juce::Component::focusChangedByMouseClick);
        PointerEvents pointer(*toggle);
        toggle->mouseDown(pointer.down(c.x, c.y));
        EXPECT_EQ(plain(blanking), c.afterDown) << c.what;
        toggle->mouseUp(pointer.up(c.x, c.y, 0, c.moved));
        EXPECT_EQ(plain(blanking), c.afterUp) << c.what;
        // Whichever path the click took, no pointer gesture may stay open after the release.
        EXPECT_EQ(blanking.getGestureCount(TKQAudioParameter::pointerGesture), 0) << c.what;
    }
}

TEST_F(ToggleTest, DraggingAcrossPositionsSelectsEachOneEntered)
{
    auto toggle = make(dither, choicesRecord(Arrangement::row));
    PointerEvents pointer(*toggle);
    toggle->mouseDown(pointer.down(50, 10));
    EXPECT_EQ(plain(dither), 1.0f) << "pressed on the current position";
    struct Step
    {
        float x, y, expected;
    };
    // Positions are 40 wide and 30 high with exclusive far edges. At (125, 30) the pointer has
    // left the row, so 3 stays; at (160, 10) it is just past position 3, so the 0 chosen before
    // stays.
    const Step steps[] = { { 85, 10, 2 }, { 125, 29, 3 }, { 125, 30, 3 }, { 5, 10, 0 }, { 160, 10, 0 } };
    for (const Step& step : steps)
    {
        toggle->mouseDrag(pointer.drag(step.x, step.y));
        poll(*toggle, dither);
        EXPECT_EQ(plain(dither), step.expected) << "drag to " << step.x << ", " << step.y;
    }
    toggle->mouseUp(pointer.up(5, 10, 0, true));
}

TEST_F(ToggleTest, ReturnAdvancesAndWrapsInsideOneKeyboardGesturePerPress)
{
    auto toggle = make(dither, choicesRecord(Arrangement::row));
    const float expected[] = { 2, 3, 0, 1 };
    for (float value : expected)
    {
        // The press opens the gesture and changes the value; the release closes it. Starting from
        // 1, four presses give 2, 3, 0 and 1, so the third one shows the wrap.
        EXPECT_TRUE(toggle->keyDown(key(KeyPress::returnKey)));
        EXPECT_EQ(dither.getGestureCount(TKQAudioParameter::keyboardGesture), 1);
        EXPECT_TRUE(toggle->keyUp(key(KeyPress::returnKey)));
        EXPECT_EQ(dither.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
        poll(*toggle, dither);
        EXPECT_EQ(plain(dither), value);
    }
    // A key the toggle has no use for is reported as not handled.
    EXPECT_FALSE(toggle->keyUp(key('a')));
}

TEST_F(ToggleTest, ArrowKeysMoveToThePositionThatLiesThatWay)
{
    struct Case
    {
        Arrangement arrangement;
        int32_t kind;
        int keyCode;
        float expected; // from position 1
    };
    // The last row is the one that tells the kinds apart: down in a columnDown layout gives 2 for
    // kind 7, which looks at the geometry, but 0 for kind 8, which just steps down.
    const Case cases[] = {
        { Arrangement::columnDown, 7, KeyPress::downKey, 2 }, // the next position is below
        { Arrangement::columnUp, 7, KeyPress::downKey, 0 },   // the previous one is below
        { Arrangement::columnUp, 7, KeyPress::upKey, 2 },
        { Arrangement::columnDown, 7, KeyPress::rightKey, 2 }, // nothing to the right: up as usual
        { Arrangement::columnUp, 7, KeyPress::leftKey, 0 },
        { Arrangement::row, 7, KeyPress::rightKey, 2 },
        { Arrangement::columnUp, 8, KeyPress::downKey, 0 }, // kind 8 steps as any control
        { Arrangement::columnDown, 8, KeyPress::downKey, 0 },
    };
    for (const Case& c : cases)
    {
        // Set before make, whose poll hands it to the control: 1/3 normalised is position 1,
        // leaving room to step either way.
        dither.setValueNotifyingHost(1.0f / 3.0f);
        auto toggle = make(dither, choicesRecord(c.arrangement, c.kind));
        toggle->handleArrowKey(key(c.keyCode));
        EXPECT_EQ(plain(dither), c.expected) << "kind " << c.kind << " key " << c.keyCode;
        EXPECT_EQ(dither.getGestureCount(TKQAudioParameter::keyboardGesture), 1);
        EXPECT_TRUE(toggle->keyUp(key(c.keyCode)));
        EXPECT_EQ(dither.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    }

    // Two positions: every arrow advances.
    auto onOff = make(blanking, switchRecord());
    onOff->handleArrowKey(key(KeyPress::leftKey));
    EXPECT_EQ(plain(blanking), 1.0f);
    poll(*onOff, blanking);
    // A held key repeats without a release in between. The same left arrow now takes 1 back to 0,
    // so with two positions the direction of the arrow does not matter.
    onOff->handleArrowKey(key(KeyPress::leftKey, true));
    EXPECT_EQ(plain(blanking), 0.0f);
    onOff->keyUp(key(KeyPress::leftKey));
}

TEST_F(ToggleTest, TheSwitchIndicatorSitsInsideItsPositionWithAMargin)
{
    auto toggle = make(blanking, switchRecord());
    struct Case
    {
        float value;
        TKQToggle::Rect expected;
    };
    // The margin is 2.25 on each side: 10 + 2.25 = 12.25 for the origin and 30 - 2 * 2.25 = 25.5
    // for the size. Position 1 differs only in x, 50 + 2.25.
    const Case cases[] = { { 0.0f, { 12.25f, 12.25f, 25.5f, 25.5f } }, { 1.0f, { 52.25f, 12.25f, 25.5f, 25.5f } } };
    for (const Case& c : cases)
    {
        blanking.setValueNotifyingHost(c.value);
        poll(*toggle, blanking);
        const TKQToggle::Rect r = toggle->getIndicator();
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
        // The focus ring data follows the indicator in the same update, and is marked visible
        // although this test never gives the control focus.
        EXPECT_EQ(toggle->focusRingData->x, r.x);
        EXPECT_TRUE(toggle->focusRingData->visible);
    }
}

TEST_F(ToggleTest, PositionTooltipsFollowThePointer)
{
    auto toggle = make(blanking, switchRecord());
    PointerEvents pointer(*toggle);
    // The pointer helper's release event serves as a plain move here; (60, 20) lies in position 1,
    // which spans x 50 to 80.
    toggle->mouseMove(pointer.up(60, 20));
    EXPECT_EQ(toggle->getStoredTip(), "On here");
    toggle->mouseMove(pointer.up(5, 5));
    EXPECT_EQ(toggle->getStoredTip(), "On here") << "outside every position the tip stays";
    toggle->mouseMove(pointer.up(20, 20));
    EXPECT_EQ(toggle->getStoredTip(), "Off here");
}

TEST_F(ToggleTest, ChoiceDrawingsSwitchWithTheThemeAtTheNextFrame)
{
    // The row below the parameter's own backdrop and name (which follow the theme too).
    TKParamSpec record = choicesRecord(Arrangement::row);
    // Changed before make, because the areas are passed to the toggle's constructor. The row now
    // covers y 60 to 90.
    for (TKRect& area : record.choiceAreas)
        area.y = 60.0f;
    auto toggle = make(dither, record);
    ASSERT_TRUE(toggle->drawsChoiceDrawings());
    const auto& painter = toggle->getControlPainter();

    auto paintRow = [&]() {
        TestRaster raster(200, 100);
        raster.canvas()->clear(0xff808080u);
        painter->paint(raster.canvas());
        // Position 0 only: the outline around the current position (1) follows the theme as well.
        std::vector<uint32_t> pixels;
        // Stops at x 36, four pixels short of position 1 at x 40, to keep that position's outline
        // out of the comparison.
        for (int y = 60; y < 90; ++y)
            for (int x = 0; x < 36; ++x)
                pixels.push_back(raster.at(x, y));
        return pixels;
    };
    toggle->setLanguageAndTheme(0, 0);
    const auto light = paintRow();
    EXPECT_EQ(painter->getChoiceEntryCount(), 4u);
    // Bit 32 of the first argument selects the dark theme. The 64-bit literal is needed, since
    // shifting a 32-bit int by 32 is undefined.
    toggle->setLanguageAndTheme(uint64_t { 1 } << 32, 0);
    const auto dark = paintRow();
    EXPECT_NE(light, dark) << "the dark drawings at the first frame after the change";
    // Going back must reproduce the first picture exactly, so nothing of the dark drawings may
    // linger.
    toggle->setLanguageAndTheme(0, 0);
    EXPECT_EQ(paintRow(), light);
}
