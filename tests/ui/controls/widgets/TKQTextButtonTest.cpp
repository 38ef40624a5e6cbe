/*
 * Exercises a text button without a window: the tests build buttons, call their mouse and key
 * handlers directly with made-up events, then read the state, the emitted signals and the data
 * handed to the painter. The fixture wires four signals of each button it makes to one shared
 * recorder, so a test sees the emissions of all its buttons in one place. No frame is painted
 * here. Where an animation has to move on, the test plays the render side by advancing the
 * painter's animated values, and the next updateAnimations call lets the button react to them.
 */
#include "ui/controls/widgets/TKQTextButton.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
using juce::ModifierKeys;

struct Recorder : TKQSignals::Trackable
{
    // Stored as state first, id second, the order the signal passes them: button 2 arriving in
    // state 1 gives { 1, 2 }.
    void onClicked(unsigned int state, unsigned int id) { clicks.push_back({ state, id }); }
    void onCommand(unsigned int id) { commandIds.push_back(id); }
    void onAlt(unsigned int id) { altIds.push_back(id); }
    void onPulse(unsigned int id) { pulseIds.push_back(id); }
    // Needed between the cases of a table, since the recorder outlives each case's button and the
    // counts would add up.
    void clear()
    {
        clicks.clear();
        commandIds.clear();
        altIds.clear();
        pulseIds.clear();
    }

    std::vector<std::pair<unsigned int, unsigned int>> clicks;
    std::vector<unsigned int> commandIds, altIds, pulseIds;
};

struct RecordingParent : juce::Component
{
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

// True only when both the component and its children take clicks, so a false answer means that at
// least one of the two is off.
bool intercepts(const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks(self, children);
    return self && children;
}

// A single click at (0, 0) with zero times; the modifiers are the only part of the event that the
// callers vary.
juce::MouseEvent mouseEventFor(juce::Component& target, ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {}, mods, 1.0f, 0, 0, 0, 0, &target, &target, juce::Time(), {}, juce::Time(), 1, false);
}

class TextButton : public ::testing::Test
{
protected:
    // A button as the editor ticks it: the first tick clears the start suppression of the pop.
    std::unique_ptr<TKQTextButton> makeButton(unsigned int id, unsigned int states)
    {
        auto button = std::make_unique<TKQTextButton>(id, states);
        button->clicked.connect(&Recorder::onClicked, &recorder);
        button->commandClicked.connect(&Recorder::onCommand, &recorder);
        button->altClicked.connect(&Recorder::onAlt, &recorder);
        button->pulseFinished.connect(&Recorder::onPulse, &recorder);
        button->updateAnimations(false);
        return button;
    }

    // Running alone does not show a restart, because a button fresh from makeButton already has
    // this animation running. A progress of exactly 0 does, as long as the test asks before
    // anything advances the values.
    static bool popRestarted(const TKQTextButton& button)
    {
        const TKQAnimatedValue& pop = button.getPainter()->animations[TKQTextButton::Painter::stateChangeAnimation];
        return pop.isRunning() && pop.getProgress() == 0.0f;
    }

    // Lets the render side finish the pop.
    static void settle(TKQTextButton& button)
    {
        // Each round advances first and ticks second, so the last tick sees the animations where
        // they ended. Callers rely on 20 rounds being enough for updateAnimations(false) to answer
        // false afterwards.
        for (int i = 0; i < 20; ++i)
        {
            for (TKQAnimatedValue& value : button.getPainter()->animations)
                value.advance();
            button.updateAnimations(false);
        }
    }

    // Declared before the recorder, and outliving the buttons the tests hold as locals, so JUCE is
    // set up before any component exists and is shut down after the last one is gone.
    juce::ScopedJuceInitialiser_GUI messageThread;
    Recorder recorder;
};
} // namespace

// Only the two "on" colours depend on the number of states: they are 0 for the single-state button
// and set for the two-state one, while the single-state button keeps its highlight colour.
TEST_F(TextButton, ZeroStatesMeanOneWithTransparentOnColours)
{
    TKQTextButton none(7, 0);
    EXPECT_EQ(none.getNumStates(), 1u);
    EXPECT_EQ(none.scaffold->findColour(TKQTextButton::fillOnColourId), 0x00000000u);
    EXPECT_EQ(none.scaffold->findColour(TKQTextButton::outlineOnColourId), 0x00000000u);
    EXPECT_EQ(none.scaffold->findColour(TKQTextButton::fillHighlightColourId), 0x1a000000u);
    TKQTextButton two(7, 2);
    EXPECT_EQ(two.scaffold->findColour(TKQTextButton::fillOnColourId), 0x66000000u);
    EXPECT_EQ(two.scaffold->findColour(TKQTextButton::outlineOnColourId), 0x40000000u);
    EXPECT_TRUE(two.getNeedsRepaint());
}

// Every case starts from a new button in state 0. A plain click emits even when the state stays
// the same, and Shift turns a Command or Option press back into a plain click; without Shift those
// two emit their own signal and leave both state and pop alone.
TEST_F(TextButton, MouseDownByStatesCyclingAndModifiers)
{
    const ModifierKeys left = ModifierKeys::leftButtonModifier;
    struct Case
    {
        const char* what;
        unsigned int states;
        bool cycle;
        int mods;
        unsigned int stateAfter;
        size_t clicks, commands, alts;
        bool pop;
    };
    const int cmd = ModifierKeys::commandModifier, alt = ModifierKeys::altModifier, shift = ModifierKeys::shiftModifier;
    const Case cases[] = {
        { "one state re-selects 0", 1, true, 0, 0, 1, 0, 0, true },
        { "two states advance", 2, true, 0, 1, 1, 0, 0, true },
        { "no cycling keeps the state", 3, false, 0, 0, 1, 0, 0, true },
        { "shift is a plain click", 2, true, shift, 1, 1, 0, 0, true },
        { "command-shift is a plain click", 2, true, cmd | shift, 1, 1, 0, 0, true },
        { "option-shift is a plain click", 2, true, alt | shift, 1, 1, 0, 0, true },
        { "command alone", 2, true, cmd, 0, 0, 1, 0, false },
        { "option alone", 2, true, alt, 0, 0, 0, 1, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        recorder.clear();
        auto button = makeButton(4, c.states);
        button->cycleOnClick = c.cycle;
        button->mouseDown(mouseEventFor(*button, left.withFlags(c.mods)));
        EXPECT_EQ(button->getCurrentState(), c.stateAfter);
        // An assertion rather than an expectation, because element 0 is read next; a wrong count
        // ends the whole test, not just this case.
        ASSERT_EQ(recorder.clicks.size(), c.clicks);
        if (c.clicks == 1)
        {
            // The signal carries the state after the click: with two states the pair is { 1, 4 },
            // with one state { 0, 4 }.
            EXPECT_EQ(recorder.clicks[0], std::make_pair(c.stateAfter, 4u));
        }
        EXPECT_EQ(recorder.commandIds.size(), c.commands);
        EXPECT_EQ(recorder.altIds.size(), c.alts);
        EXPECT_EQ(popRestarted(*button), c.pop);
    }
}

TEST_F(TextButton, RightClickGoesToTheParentUnchanged)
{
    RecordingParent parent;
    auto button = makeButton(1, 2);
    parent.addAndMakeVisible(*button);
    button->mouseDown(mouseEventFor(*button, ModifierKeys::rightButtonModifier));
    EXPECT_EQ(parent.downs, 1);
    EXPECT_EQ(button->getCurrentState(), 0u);
    EXPECT_TRUE(recorder.clicks.empty());
}

// State 0 is made non-clickable, which switches off mouse interception. Return still advances to
// state 1, and since that state is clickable, interception comes back with it.
TEST_F(TextButton, NonClickableStateIgnoresTheMouseButClicksOnReturn)
{
    auto button = makeButton(2, 2);
    button->addNonClickableState();
    EXPECT_FALSE(intercepts(*button));
    EXPECT_TRUE(button->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(button->getCurrentState(), 1u);
    EXPECT_TRUE(intercepts(*button));
    ASSERT_EQ(recorder.clicks.size(), 1u);
    EXPECT_EQ(recorder.clicks[0], std::make_pair(1u, 2u));
}

// The button is disabled through its parent, and all five key presses meet it in that condition.
// Return is refused without a click, Tab, Shift-Tab and the backquote are still answered, and an
// ordinary letter is left to others. The second button gives the focus another place to go.
TEST_F(TextButton, KeysOnDisabledAndEnabledButtons)
{
    juce::Component parent;
    auto button = makeButton(3, 2);
    auto after = makeButton(4, 1);
    parent.addAndMakeVisible(*button);
    parent.addAndMakeVisible(*after);
    button->setWantsKeyboardFocus(true);
    after->setWantsKeyboardFocus(true);
    parent.setEnabled(false);
    EXPECT_FALSE(button->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(recorder.clicks.empty());
    EXPECT_TRUE(button->keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(button->keyPressed(juce::KeyPress(juce::KeyPress::tabKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(button->keyPressed(juce::KeyPress('`', {}, '`')));
    EXPECT_FALSE(button->keyPressed(juce::KeyPress('a', {}, 'a')));
}

// Hover reaches the painter whether or not tooltips are switched on; the switch governs only the
// tip. A press hides the tip and empties the tooltip text although the pointer has not left.
TEST_F(TextButton, TooltipFollowsHoverAndTheSwitch)
{
    auto button = makeButton(5, 1);
    button->setStoredTip("Bypass");
    button->tooltipsEnabled = false;
    button->mouseEnter(mouseEventFor(*button, {}));
    EXPECT_FALSE(button->isTipShown());
    EXPECT_TRUE(button->getPainter()->data.data.hover);
    button->mouseExit(mouseEventFor(*button, {}));
    EXPECT_FALSE(button->getPainter()->data.data.hover);

    button->tooltipsEnabled = true;
    button->mouseEnter(mouseEventFor(*button, {}));
    EXPECT_TRUE(button->isTipShown());
    EXPECT_EQ(button->getTooltip(), juce::String("Bypass"));
    button->mouseDown(mouseEventFor(*button, ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(button->isTipShown());
    EXPECT_EQ(button->getTooltip(), juce::String());
}

TEST_F(TextButton, SetStateRulesAndRepaintFlag)
{
    auto button = makeButton(6, 2);
    TKQTextButton::Painter& painter = *button->getPainter();
    settle(*button);
    EXPECT_FALSE(button->updateAnimations(false));
    // Drops what the set-up published, so that a later non-null result can only come from the
    // setState call under test.
    painter.data.takeFresh();

    button->setState(0, true); // same state: only the pop
    EXPECT_TRUE(popRestarted(*button));
    EXPECT_EQ(painter.data.takeFresh(), nullptr);
    // Ends the pop just started; otherwise the out-of-range check below would find animations
    // still running.
    settle(*button);

    button->setState(2, true); // out of range
    EXPECT_FALSE(painter.animations[0].isRunning());
    EXPECT_FALSE(button->updateAnimations(false));

    // Changed without the pop, so the first true below comes from the repaint flag and not from an
    // animation. That tick uses the flag up, hence the false after it.
    button->setState(1, false);
    const TKQTextButton::Painter::Data* published = painter.data.takeFresh();
    ASSERT_NE(published, nullptr);
    EXPECT_TRUE(published->on);
    EXPECT_TRUE(button->updateAnimations(false));
    EXPECT_FALSE(button->updateAnimations(false));
}

// Only a painted frame ends a running animation: a button scrolled out of its parent asks for no frame
// (one would never paint it), and asks again once it is back in view.
TEST_F(TextButton, AButtonOutOfItsParentsViewAsksForNoFrame)
{
    auto button = makeButton(7, 2);
    juce::Component viewport, content;
    viewport.setBounds(0, 0, 100, 50);
    content.setBounds(0, 0, 100, 400);
    viewport.addAndMakeVisible(content);
    content.addAndMakeVisible(*button);
    button->setBounds(0, 300, 20, 20);
    // Nothing advances the values in this test, so the animation keeps running and the answers
    // below change only with the content's position and scale.
    ASSERT_TRUE(button->getPainter()->animations[TKQTextButton::Painter::stateChangeAnimation].isRunning());

    struct Case
    {
        int contentY;
        float contentScale;
        bool asks;
        const char* what;
    };
    // The button covers y 300 to 320 of the content and the view 0 to 50. At -330 it lands on -30
    // to -10, above the view; at a scale of 0.1 it lands on 30 to 32, inside it without any
    // scrolling.
    const Case cases[] = {
        { 0, 1, false, "below the view" },
        { -290, 1, true, "partly in view" },
        { -330, 1, false, "above the view" },
        { 0, 0.1f, true, "drawn at a tenth, in view" },
        { -300, 1, true, "in view" },
    };
    for (const Case& c : cases)
    {
        content.setTransform(juce::AffineTransform::scale(c.contentScale));
        content.setTopLeftPosition(0, c.contentY);
        EXPECT_EQ(button->updateAnimations(false), c.asks) << c.what;
    }
    EXPECT_TRUE(button->updateAnimations(true)) << "forced";
}

// Data set for state 1 stays out of the painter until that state is entered, and text for state 5
// of a two-state button changes nothing. The two data objects hold equal defaults, so the checks
// compare pointers.
TEST_F(TextButton, StateDataWaitsForItsState)
{
    auto button = makeButton(8, 2);
    auto first = std::make_shared<TKQTextButton::ButtonData>();
    auto second = std::make_shared<TKQTextButton::ButtonData>();
    button->setStateData(0, first, false);
    button->setStateData(1, second, false);
    EXPECT_EQ(button->getPainter()->content.load(), first);
    button->setState(1, false);
    EXPECT_EQ(button->getPainter()->content.load(), second);
    button->setStateText(5, "ignored", TKQTextStyle(), false);
    EXPECT_EQ(button->getPainter()->content.load(), second);
}

TEST_F(TextButton, PulseDimsToThirtyFivePercentAndReportsItsEnd)
{
    auto button = makeButton(9, 1);
    TKQTextButton::Painter& painter = *button->getPainter();
    painter.animations[TKQTextButton::Painter::pulseAnimation].start();
    std::vector<float> pulses;
    // The tick comes before the advance, so the first sample is taken at the start of the pulse,
    // at full strength. The limit of 40 frames makes a pulse that never reports its end fail the
    // assertion instead of looping forever.
    for (int frame = 0; frame < 40 && recorder.pulseIds.empty(); ++frame)
    {
        button->updateAnimations(false);
        pulses.push_back(painter.data.data.pulse);
        for (TKQAnimatedValue& value : painter.animations)
            value.advance();
    }
    ASSERT_EQ(recorder.pulseIds, std::vector<unsigned int>({ 9u }));
    EXPECT_FLOAT_EQ(pulses.front(), 1.0f);
    // The tolerance is there because the frames sample the curve at separate points and may step
    // over its lowest one.
    EXPECT_NEAR(*std::min_element(pulses.begin(), pulses.end()), 0.35f, 0.02f);
}

// The row ends at the second button's right edge, 86 + 80 = 166, and its height is the button's 24
// with 8 above and 8 below.
TEST_F(TextButton, RowPlacesTwoButtons)
{
    TKQTextButtonRow row;
    row.addButton(std::make_shared<TKQTextButton>(0, 2));
    row.addButton(std::make_shared<TKQTextButton>(1, 2));
    EXPECT_EQ(row.getWidth(), 166);
    EXPECT_EQ(row.getHeight(), 40);
    EXPECT_EQ(row.buttons[1]->getBounds(), juce::Rectangle<int>(86, 8, 80, 24));
    EXPECT_TRUE(row.buttons[1]->isVisible());
}
