/*
 * Exercises a parameter control without an editor: keyboard steps, typed choice numbers, drags,
 * locks, dimming and theme changes. The control writes to its parameter and also holds a value of
 * its own, so the tests feed the parameter's new value back between steps. What the painter would
 * be given is read from pending(). Bit depth has choices 0 to 6, so choice 3 is 0.5 normalised.
 */
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"

#include "product/ProductParamDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::KeyPress;
using juce::TKQAudioParameter;

namespace
{
class TKQControlTest : public ::testing::Test
{
protected:
    // repeat stands for the auto-repeat of a held key. The code need not be an arrow: one test
    // passes 'a' to see it refused.
    TKQControl::KeyRecord arrow(int keyCode, bool repeat)
    {
        TKQControl::KeyRecord record;
        record.key = KeyPress(keyCode);
        record.repeat = repeat;
        return record;
    }

    // The editor's poll: the control learns the parameter's new value.
    void poll(TKQControl& control) { control.setNormalisedValue(bitDepth.getValue()); }

    // Scales the normalised value back to a choice number: 0.5 * 6 is 3 for bit depth. The tests
    // compare the result with EXPECT_EQ, so it has to come out as the exact whole number.
    float plain(const TKQAudioParameter& parameter) { return parameter.getValue() * paramDefinitions[static_cast<size_t>(parameter.index)].maxValue; }

    // Declared first, so that it is set up before the parameters and torn down after them. The
    // controls are locals of the tests and go before the fixture does, so the parameters they
    // point to outlive them.
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter power { 0, 1.0f };
    TKQAudioParameter bitDepth { 1, 3.0f };
};
} // namespace

TEST_F(TKQControlTest, ConstructionCopiesTheRecordAndPublishesTheValue)
{
    // Parameter indices run from 0 to 4, so 5 is the first that must throw.
    EXPECT_THROW(TKQBlankControl(&bitDepth, 5, {}), std::out_of_range);
    TKQBlankControl control(&bitDepth, 1, {});
    EXPECT_EQ(control.focusRingData->index, 1);
    EXPECT_EQ(control.getStoredTip(), "Bit Depth");
    EXPECT_FLOAT_EQ(control.getNormalisedValue(), 0.5f);
    EXPECT_FLOAT_EQ(control.getPainter()->pending().value, 0.5f);
    EXPECT_EQ(control.getPainter()->animations.size(), 7u);
    EXPECT_TRUE(control.getWantsKeyboardFocus());

    EXPECT_FALSE(control.setNormalisedValue(0.5f)) << "the stored value starts no animation";
    // A NaN is unequal even to itself, so the same call reports a change the second time too.
    EXPECT_TRUE(control.setNormalisedValue(std::nanf(""))) << "a NaN always differs";
    EXPECT_TRUE(control.setNormalisedValue(std::nanf("")));
}

TEST_F(TKQControlTest, ArrowKeysStepInsideOneKeyboardGesturePerKeyHold)
{
    TKQBlankControl control(&bitDepth, 1, {});
    // The first press opens the gesture and moves 3 to 4; the two repeats go on to 5 and 6 inside
    // it, and the release closes it.
    control.handleArrowKey(arrow(KeyPress::upKey, false));
    EXPECT_EQ(plain(bitDepth), 4.0f);
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 1);
    poll(control);
    control.handleArrowKey(arrow(KeyPress::upKey, true));
    poll(control);
    control.handleArrowKey(arrow(KeyPress::rightKey, true));
    EXPECT_EQ(plain(bitDepth), 6.0f);
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 1) << "repeats begin no gesture";
    EXPECT_TRUE(control.keyUp(arrow(KeyPress::upKey, false)));
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    // The return value tells whether the key is one the control handles, not whether a gesture was
    // still open. The count must stay at 0 and not go negative.
    EXPECT_TRUE(control.keyUp(arrow(KeyPress::upKey, false))) << "a second release ends nothing more";
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    EXPECT_FALSE(control.keyUp(arrow('a', false)));

    poll(control);
    control.handleArrowKey(arrow(KeyPress::upKey, false));
    EXPECT_EQ(plain(bitDepth), 6.0f) << "no wrap: the top stays";
    control.keyUp(arrow(KeyPress::upKey, false));
    control.handleArrowKey(arrow(KeyPress::leftKey, false));
    EXPECT_EQ(plain(bitDepth), 5.0f);
    control.keyUp(arrow(KeyPress::leftKey, false));

    TKQControl::ControlOptions wrapping;
    wrapping.wrap = true;
    TKQBlankControl wrapper(&bitDepth, 1, wrapping);
    // Parameter and control are both put at the top, so the step starts from choice 6 and has to
    // wrap to 0.
    bitDepth.setValueNotifyingHost(1.0f);
    wrapper.setNormalisedValue(1.0f);
    wrapper.stepUp({});
    EXPECT_EQ(plain(bitDepth), 0.0f);
}

TEST_F(TKQControlTest, StepsPassOverRejectedChoices)
{
    TKQBlankControl control(&bitDepth, 1, {});
    // disabledValues holds plain choice numbers, not normalised ones. From 3 a step up passes over
    // 4 and 5 to 6, and the step down from 6 passes over the same two back to 3.
    bitDepth.disabledValues = { 4.0f, 5.0f };
    control.stepUp({});
    EXPECT_EQ(plain(bitDepth), 6.0f);
    poll(control);
    control.stepDown({});
    EXPECT_EQ(plain(bitDepth), 3.0f);
    bitDepth.disabledValues = { 4.0f, 5.0f, 6.0f };
    poll(control);
    control.stepUp({});
    EXPECT_EQ(plain(bitDepth), 3.0f) << "nothing acceptable above: unchanged";
}

TEST_F(TKQControlTest, TypedChoiceNumbersSelectTheirChoice)
{
    TKQControl::ControlOptions options;
    options.entryMode = TKQEntryMode::choiceNumbers;
    TKQBlankControl control(&bitDepth, 1, options);
    // Typed numbers count from 1 and values from 0, so '3' stores 2. With seven choices no second
    // digit could extend a 3 to a valid number, as 30 is already too large, so there is nothing to
    // wait for.
    EXPECT_TRUE(control.typeCharacter('3'));
    EXPECT_EQ(plain(bitDepth), 2.0f) << "digit 3 is the third choice, committed at once with seven choices";
    // By the time typeCharacter() returns, the gesture count is back at 0 and the typed text is
    // empty, so the next digit starts a new number.
    EXPECT_EQ(bitDepth.getGestureCount(TKQAudioParameter::keyboardGesture), 0);
    EXPECT_TRUE(control.getPainter()->animations[TKQControl::typedChoiceAnimation].isRunning());
    EXPECT_TRUE(control.getTypedText().isEmpty());
    EXPECT_FALSE(control.typeCharacter(' '));

    bitDepth.disabledValues = { 0.0f };
    // '1' means plain value 0, which is now rejected; 1 is the closest value left.
    control.typeCharacter('1');
    EXPECT_EQ(plain(bitDepth), 1.0f) << "a rejected choice falls to the nearest accepted one";
}

TEST_F(TKQControlTest, DimmingFollowsTheDisablingParametersAndJumps)
{
    TKQBlankControl control(&bitDepth, 1, {});
    // The flags are indexed by parameter, so this is power disabling the control.
    // updateDimmedState() works out the dimmed state from them and updateAnimations() carries it
    // to the painter, so the order of the two calls matters.
    control.disabledBy[0] = true;
    control.updateDimmedState();
    EXPECT_TRUE(control.isDimmed());
    control.updateAnimations(true);
    EXPECT_EQ(control.getPainter()->pending().dimLevel, 1.0f) << "the dim animation does not animate";
    EXPECT_EQ(control.focusRingData->alpha, 1.0f);
    // 0x31 is the red byte of bit depth's light accent, 0xff315f84, as a fraction of 255.
    EXPECT_NEAR(control.focusRingData->red, 0x31 / 255.0f, 1e-6f);

    control.disabledBy[0] = false;
    control.updateDimmedState();
    control.updateAnimations(true);
    EXPECT_EQ(control.getPainter()->pending().dimLevel, 0.0f);

    // A parameter held by a layout override is inactive: disabled and dimmed.
    bitDepth.editable = false;
    control.updateParameterActivity();
    EXPECT_FALSE(control.isParameterActive());
    EXPECT_FALSE(control.isEnabled());
    EXPECT_TRUE(control.isDimmed());
    bitDepth.editable = true;
    control.updateParameterActivity();
    EXPECT_TRUE(control.isEnabled());
    EXPECT_FALSE(control.isDimmed());
}

TEST_F(TKQControlTest, LocksApplyOnlyToLockableParameters)
{
    TKQBlankControl powerControl(&power, 0, {});
    powerControl.updateParameterActivity();
    powerControl.setLocked(true);
    EXPECT_FALSE(powerControl.getPainter()->pending().locked) << "power is never locked";

    // Both controls get the same calls and only the parameter differs, so the refused lock above
    // is due to the parameter.
    TKQBlankControl control(&bitDepth, 1, {});
    control.updateParameterActivity();
    EXPECT_TRUE(control.getPainter()->pending().lockable);
    control.setLocked(true);
    EXPECT_TRUE(control.getPainter()->pending().locked);
    control.setObscured(true);
    EXPECT_TRUE(control.getPainter()->pending().obscured);
}

TEST_F(TKQControlTest, LanguageAndThemeArePublishedAndHoverMarkersCanBeSwitchedOff)
{
    TKQBlankControl control(&bitDepth, 1, {});
    // Starts with a hover, so that its loss below can be seen.
    control.getPainter()->pending().hovered = true;
    // The packed word holds the language in its low 32 bits and the theme above them, here 13 and
    // 1. The second argument, 0, switches the hover markers off.
    control.setLanguageAndTheme((uint64_t { 1 } << 32) | 13u, 0);
    const TKQControl::Painter::Data& data = control.getPainter()->pending();
    EXPECT_EQ(data.language, 13) << "an unknown language is still published";
    EXPECT_EQ(data.theme, 1);
    EXPECT_FALSE(data.hoverMarkers);
    EXPECT_FALSE(data.hovered) << "switching the markers off drops the hover";
    EXPECT_TRUE(control.getTransform().isIdentity()) << "no offset for the empty code";
}

TEST_F(TKQControlTest, ClickExclusionsOfNoSizeAreIgnored)
{
    TKQBlankControl control(&bitDepth, 1, {});
    control.setSize(211, 65);
    // hitTest() accepts a point left of the value area, while isPointInControlArea() covers only
    // that area: x from 95 up to, but not including, 195.
    EXPECT_TRUE(control.hitTest(10, 10));
    EXPECT_TRUE(control.isPointInControlArea({ 95.0f, 18.0f }));
    EXPECT_FALSE(control.isPointInControlArea({ 195.0f, 30.0f })) << "the right edge is outside";
}

TEST_F(TKQControlTest, DragsMoveAlongTheValueAreaAndSnap)
{
    TKQBlankControl control(&bitDepth, 1, {});
    // 100 points of value area for the whole range: 20 points is 1.2 choices.
    EXPECT_FLOAT_EQ(control.applyDragDelta(TKStepMode::standard, 0.5f, { 20.0f, 0.0f }), 4.0f / 6.0f);
    EXPECT_EQ(plain(bitDepth), 4.0f);
    // Each call starts from the 0.5 passed in, not from the last result. 500 points to the left
    // would be 30 choices down, so the value clamps at 0.
    EXPECT_FLOAT_EQ(control.applyDragDelta(TKStepMode::standard, 0.5f, { -500.0f, 0.0f }), 0.0f);
    EXPECT_FLOAT_EQ(control.applyDragDelta(TKStepMode::standard, 0.5f, { 0.0f, 40.0f }), 0.5f) << "horizontal: y is ignored";
}
