#include "ui/editor/TKQControlFocusTraverser.h"

#include "ui/render/BareXServer.h"
#include "base/MessageLoopPoll.h"

#include "ui/controls/parameter/TKQControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace
{
TEST(FocusRows, EachRowIsTriedOnceInTheDirectionOfTravel)
{
    struct Case
    {
        int32_t start, step;
        std::vector<int32_t> focusable;
        int32_t next;
        std::vector<int32_t> tried;
    };
    const Case cases[] = {
        { 0, 1, { 0, 1, 2, 3, 4 }, 1, { 1 } },
        { 4, 1, { 0, 1, 2, 3, 4 }, 0, { 0 } }, // wraps forwards
        { 0, 4, { 0, 1, 2, 3, 4 }, 4, { 4 } }, // backwards is +4
        { 0, 1, { 3 }, 3, { 1, 2, 3 } },       // passes over rows that cannot focus
        { 2, 1, { 2 }, 2, { 3, 4, 0, 1, 2 } }, // comes back to its own row last
        { 1, 1, {}, -1, { 2, 3, 4, 0, 1 } },   // none: stops after five
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> tried;
        const int32_t next = nextFocusableRow(c.start, c.step, [&](int32_t row) {
            tried.push_back(row);
            return std::find(c.focusable.begin(), c.focusable.end(), row) != c.focusable.end();
        });
        EXPECT_EQ(next, c.next) << "from " << c.start << " by " << c.step;
        EXPECT_EQ(tried, c.tried) << "from " << c.start << " by " << c.step;
    }
}

// The least processor the controls' parameters need no more than.
struct Controls
{
    juce::TKQAudioParameter power { 0, 1.0f }, bitDepth { 1, 6.0f }, ditherAmount { 2, 3.0f }, autoBlanking { 3, 1.0f },
        noiseShaping { 4, 4.0f };
    std::vector<std::shared_ptr<TKQControl>> controls {
        std::make_shared<TKQBlankControl>(&power, 0, TKQControl::ControlOptions {}),
        std::make_shared<TKQBlankControl>(&bitDepth, 1, TKQControl::ControlOptions {}),
        std::make_shared<TKQBlankControl>(&ditherAmount, 2, TKQControl::ControlOptions {}),
        std::make_shared<TKQBlankControl>(&autoBlanking, 3, TKQControl::ControlOptions {}),
        std::make_shared<TKQBlankControl>(&noiseShaping, 4, TKQControl::ControlOptions {}),
    };
};

TEST(FocusTraverser, OffTheDesktopNothingTakesTheFocusButTheEditor)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Controls set;
    juce::Component editor;
    editor.setWantsKeyboardFocus(true);
    for (auto& control : set.controls)
        editor.addAndMakeVisible(*control);
    TKQControlFocusTraverser traverser(editor, set.controls, false);

    EXPECT_EQ(traverser.getNextComponent(set.controls[1].get()), nullptr);
    EXPECT_EQ(traverser.getNextComponent(&editor), nullptr);
    EXPECT_EQ(traverser.getDefaultComponent(&editor), &editor);
    editor.setEnabled(false);
    EXPECT_EQ(traverser.getDefaultComponent(&editor), nullptr);
    EXPECT_THROW(traverser.isFocusable(5), std::out_of_range);
}

// The five controls in an editor on the desktop (showing, so they can take the focus).
struct FocusTraverserWindow : ::testing::Test
{
    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(displayReady);
        editor.setSize(453, 312);
        editor.setWantsKeyboardFocus(true);
        int x = 0;
        for (auto& control : set.controls)
        {
            control->setBounds(x, 0, 60, 40);
            editor.addAndMakeVisible(*control);
            x += 80;
        }
        editor.addToDesktop(0);
        editor.setVisible(true);
        ASSERT_TRUE(waitUntil([this] { return editor.isShowing(); })) << "the editor never showed";
    }

    void TearDown() override { editor.removeFromDesktop(); }

    juce::Component* next(juce::Component* from) { return traverser.getNextComponent(from); }
    juce::Component* previous(juce::Component* from) { return traverser.getPreviousComponent(from); }
    juce::Component* control(size_t parameter) { return set.controls[parameter].get(); }

    // Before JUCE opens the display.
    const bool displayReady = prepareBareXServerForJuceWindows();
    juce::ScopedJuceInitialiser_GUI gui;
    Controls set;
    juce::Component editor;
    TKQControlFocusTraverser traverser { editor, set.controls, false };
};

TEST_F(FocusTraverserWindow, TabWalksBitDepthDitherNoiseShapingAutoBlankingPowerAndBack)
{
    // Parameters: 0 power, 1 bit depth, 2 dither amount, 3 auto blanking, 4 noise shaping.
    const size_t forwards[] = { 1, 2, 4, 3, 0, 1 };
    for (size_t i = 0; i + 1 < std::size(forwards); ++i)
    {
        EXPECT_EQ(next(control(forwards[i])), control(forwards[i + 1])) << "Tab from " << forwards[i];
        EXPECT_EQ(previous(control(forwards[i + 1])), control(forwards[i])) << "shift-Tab from " << forwards[i + 1];
    }
    // From anything else: the first row forwards, the last backwards.
    EXPECT_EQ(next(&editor), control(1));
    EXPECT_EQ(previous(&editor), control(0));
}

TEST_F(FocusTraverserWindow, DisabledHiddenAndObscuredControlsArePassedOverButDimmedOnesAreNot)
{
    set.controls[2]->setEnabled(false); // dither amount
    set.controls[4]->setVisible(false); // noise shaping
    EXPECT_EQ(next(control(1)), control(3));
    EXPECT_EQ(previous(control(3)), control(1));

    // Dimmed (as with the dither off) is only a look: the control still takes the focus.
    set.controls[2]->setEnabled(true);
    set.controls[2]->updateDimmedState();
    EXPECT_EQ(next(control(1)), control(2));

    set.controls[3]->setWantsKeyboardFocus(false);
    EXPECT_EQ(next(control(2)), control(0));

    // A modal view covers every control: a Tab from the editor finds none, and a control finds none.
    for (auto& c : set.controls)
        c->setObscured(true);
    EXPECT_EQ(next(&editor), nullptr);
    EXPECT_EQ(previous(&editor), nullptr);
    EXPECT_EQ(next(control(1)), nullptr);
}
}
