/*
 * Checks the editor's input rules as plain function calls, with modifier flags built by hand
 * instead of real mouse events. The modifier tests run a table of cases through one loop and print
 * the flags in hex, so a failing row can be found. A parameter index of -1 stands for no control
 * to report. The file drag test counts calls to its callback, because the order of the checks
 * matters there as well as the answer.
 */
#include "ui/editor/TKQEditorInput.h"

#include "ui/controls/parameter/TKQControl.h"

#include <gtest/gtest.h>

namespace
{
using juce::ModifierKeys;
using namespace TKQEditorInput;

TEST(EditorInput, OnlyAPlainRightClickOpensTheContextMenu)
{
    struct Case
    {
        int flags;
        bool opens;
    };
    const Case cases[] = {
        { ModifierKeys::rightButtonModifier, true },
        { ModifierKeys::rightButtonModifier | ModifierKeys::shiftModifier, false },
        { ModifierKeys::rightButtonModifier | ModifierKeys::altModifier, false },
        { ModifierKeys::rightButtonModifier | ModifierKeys::ctrlModifier, false },
        { ModifierKeys::leftButtonModifier, false },
        { ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, false }, // a command click here
    };
    for (const Case& c : cases)
        EXPECT_EQ(opensContextMenu(ModifierKeys(c.flags)), c.opens) << std::hex << c.flags;
}

TEST(EditorInput, TheHostLearnsNoControlWhileAltAloneIsHeld)
{
    // Declared first so that JUCE is up before the components below are built and is shut down
    // only after they are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TKQAudioParameter ditherAmount { 2, 1.0f };
    TKQBlankControl control(&ditherAmount, 2, TKQControl::ControlOptions {});
    juce::Component plain;
    struct Case
    {
        int flags;
        int32_t index;
    };
    const Case cases[] = {
        { ModifierKeys::noModifiers, 2 },
        { ModifierKeys::altModifier, -1 },
        { ModifierKeys::altModifier | ModifierKeys::leftButtonModifier, -1 }, // buttons do not count
        { ModifierKeys::altModifier | ModifierKeys::shiftModifier, 2 },       // not Alt alone
        { ModifierKeys::shiftModifier, 2 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(controlParameterIndex(&control, ModifierKeys(c.flags)), c.index) << std::hex << c.flags;
        // A component that is not a control gives -1 under every modifier, as does the null
        // pointer below.
        EXPECT_EQ(controlParameterIndex(&plain, ModifierKeys(c.flags)), -1) << std::hex << c.flags;
    }
    EXPECT_EQ(controlParameterIndex(nullptr, ModifierKeys()), -1);
}

TEST(EditorInput, ShiftAndCtrlClicksCopyValuesWithinGroups)
{
    using Group = std::array<int32_t, 3>;
    struct Case
    {
        Group clicked, other;
        int flags;
        bool copies;
    };
    const int shift = ModifierKeys::shiftModifier, ctrl = ModifierKeys::ctrlModifier;
    // Shift needs the first two numbers to match, Ctrl the first and third, and both together only
    // the first. So { 1, 2, 3 } and { 1, 5, 3 } copy with Ctrl but not with Shift, and { 4, 2, 3 }
    // fails even with both.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 0, 0 }, shift, false }, // the product: nothing is grouped
        { { 1, 2, 3 }, { 0, 0, 0 }, shift, false },
        { { 1, 2, 3 }, { 1, 2, 9 }, shift, true },
        { { 1, 2, 3 }, { 1, 5, 3 }, shift, false },
        { { 1, 2, 3 }, { 1, 5, 3 }, ctrl, true },
        { { 1, 2, 3 }, { 1, 2, 9 }, ctrl, false },
        { { 1, 2, 3 }, { 1, 5, 9 }, ctrl | shift, true },
        { { 1, 2, 3 }, { 4, 2, 3 }, ctrl | shift, false },
        { { 1, 2, 3 }, { 1, 2, 3 }, 0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(copiesValueTo(c.clicked, c.other, ModifierKeys(c.flags)), c.copies)
            << c.other[0] << c.other[1] << c.other[2] << " flags " << std::hex << c.flags;
}

TEST(EditorInput, ADragOfMoreThanOneFileIsRefusedBeforeTheSketchIsAsked)
{
    int asked = 0;
    const auto sketchSaysYes = [&asked] {
        ++asked;
        return true;
    };
    // Two files and an empty list are both turned down on their count, so the counter must still
    // be 0 afterwards.
    EXPECT_FALSE(acceptsFileDrag({ "/tmp/a.wav", "/tmp/b.wav" }, sketchSaysYes));
    EXPECT_FALSE(acceptsFileDrag({}, sketchSaysYes));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(acceptsFileDrag({ "/tmp/a.wav" }, sketchSaysYes));
    EXPECT_EQ(asked, 1);
    // A single file is not enough by itself: the sketch's refusal decides.
    EXPECT_FALSE(acceptsFileDrag({ "/tmp/a.wav" }, [] { return false; }));
}
}
