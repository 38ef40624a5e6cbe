/*
 * Builds the row of task buttons from a table of item specifications and checks placement, clicks,
 * states and drawing. The row makes a button for each item whose id it knows, and the tests reach
 * those buttons by id through its map. Clicks are simulated by calling the mouse handlers
 * directly; a button then emits a signal carrying its state and id, which a recorder stores. The
 * last test paints the buttons into a raster and compares it with a reference picture.
 */
#include "ui/editor/toolbars/TKQTaskButtons.h"

#include "ui/sk/PixelCheck.h"

#include "product/ProductDefinition.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
class TaskButtons : public ::testing::Test
{
protected:
    // Components and the desktop's mouse source need JUCE to be running, so this lives as long as
    // the test.
    juce::ScopedJuceInitialiser_GUI messageThread;
};

// Derives from Trackable so that its member function can be connected to a button's signal.
struct ClickRecorder : TKQSignals::Trackable
{
    void clicked(unsigned int state, unsigned int id)
    {
        lastState = state;
        lastId = id;
        ++count;
    }
    // Starts at 99 because 0 is a real state: a signal that did not arrive cannot pass for a click
    // in state 0.
    unsigned int lastState = 99;
    unsigned int lastId = 99;
    int count = 0;
};

// A single left press at the component's origin, with the target as both the event's component and
// its originator. The handlers are called with it directly, so no window has to be on screen.
juce::MouseEvent plainMouseDown(juce::Component& target)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                            1.0f, 0, 0, 0, 0, &target, &target, juce::Time(), {}, juce::Time(), 1, false);
}

// The row where the editor puts it: the side column.
std::unique_ptr<TKQTaskButtons> sideColumn(const std::map<int, TKToolbarItemSpec>& items)
{
    auto row = std::make_unique<TKQTaskButtons>(items);
    // The column spans x 391 to 453 at the full height of 312. Button bounds are relative to it,
    // so the options button at x 4 stands at 395 in the editor.
    row->setBounds(391, 0, 62, 312);
    return row;
}
} // namespace

TEST_F(TaskButtons, TheProductTableGivesOptionsAndCurrentSettingsAtTheirPlaces)
{
    const auto row = sideColumn(toolbarItems);
    // Asserted rather than expected, because the lookups below throw when a button is missing.
    ASSERT_EQ(row->buttons.size(), 2u);
    struct Row
    {
        int id;
        juce::Rectangle<int> bounds;
        const char* tip;
    };
    for (const Row& expected : { Row { OptionsMenu, { 4, 260, 54, 50 }, "Show Plugin Options" },
                                 Row { CurrentSettings, { 0, 0, 62, 62 }, "Get Current Settings" } })
    {
        TKQTextButton& button = *row->buttons.at(expected.id);
        EXPECT_EQ(button.getBounds(), expected.bounds) << expected.id;
        EXPECT_EQ(button.getStoredTip(), expected.tip);
        EXPECT_EQ(button.getNumStates(), 1u);
        EXPECT_TRUE(button.pointingHandCursor);
        EXPECT_FALSE(button.getWantsKeyboardFocus());
        EXPECT_EQ(button.painterData().shape, TKQTextButton::RoundedRect);
        EXPECT_EQ(button.getParentComponent(), row.get());
    }
    // Both start at the opposite of what is expected, so the call has to write each of them. The
    // row lets clicks between its buttons through to whatever lies behind, while the buttons still
    // receive theirs.
    bool self = true;
    bool children = false;
    row->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST_F(TaskButtons, AClickKeepsStateZeroAndReportsTheId)
{
    const auto row = sideColumn(toolbarItems);
    ClickRecorder recorder;
    for (const int id : { OptionsMenu, CurrentSettings })
    {
        TKQTextButton& button = *row->buttons.at(id);
        button.clicked.connect(&ClickRecorder::clicked, &recorder);
        // The signal comes on the press, with no release needed. With one state there is nothing
        // to switch to, so the state stays 0.
        button.mouseDown(plainMouseDown(button));
        EXPECT_EQ(recorder.lastState, 0u);
        EXPECT_EQ(recorder.lastId, static_cast<unsigned int>(id));
        EXPECT_EQ(button.getCurrentState(), 0u);

        button.mouseEnter(plainMouseDown(button));
        EXPECT_EQ(button.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
        button.mouseExit(plainMouseDown(button));
    }
    // One count for each button's press; entering and leaving with the mouse emit nothing.
    EXPECT_EQ(recorder.count, 2);
}

TEST_F(TaskButtons, AnAdvancedControlsItemMakesATwoStateRoundButtonThatAlternates)
{
    std::map<int, TKToolbarItemSpec> items = toolbarItems;
    // Added to a copy, so the shared product table stays as it is for the other tests.
    items[AdvancedControls] = { AdvancedControls, { 395.0f, 140.0f, 54.0f, 54.0f }, 40, 0 };
    items[PrereleaseVersion] = { PrereleaseVersion, { 395.0f, 200.0f, 54.0f, 54.0f }, 40, 0 };
    items[21] = { 21, { 395.0f, 220.0f, 10.0f, 10.0f }, 40, 0 }; // no task of that id
    const auto row = sideColumn(items);
    // Two buttons from the product table and two of the three added; the item with id 21 is passed
    // over without an error.
    ASSERT_EQ(row->buttons.size(), 4u);
    EXPECT_EQ(row->buttons.count(21), 0u);

    TKQTextButton& advanced = *row->buttons.at(AdvancedControls);
    EXPECT_EQ(advanced.getNumStates(), 2u);
    EXPECT_EQ(advanced.painterData().shape, TKQTextButton::Circle);
    EXPECT_EQ(advanced.getStoredTip(), "Advanced Controls");
    ClickRecorder recorder;
    advanced.clicked.connect(&ClickRecorder::clicked, &recorder);
    // Starting from state 0, each press moves on and then wraps: 1, 0, 1. The signal carries the
    // state after the change.
    for (const unsigned int expected : { 1u, 0u, 1u })
    {
        advanced.mouseDown(plainMouseDown(advanced));
        EXPECT_EQ(recorder.lastState, expected);
    }
    // The colour is in ARGB order: black with an alpha of 0x1a, 26 of 255, or about 10 %.
    EXPECT_EQ(row->buttons.at(PrereleaseVersion)->scaffold->findColour(TKQTextButton::fillOffColourId), 0x1a000000u);
    EXPECT_EQ(row->buttons.at(PrereleaseVersion)->getStoredTip(), "Prerelease Version");

    // Building a button directly is stricter than filling the row: an id without an item throws
    // here, whereas asking for its name just gives an empty text.
    EXPECT_THROW(row->buildButton(1), std::out_of_range);
    EXPECT_EQ(taskButtonName(static_cast<TKTaskButtonId>(1)), "");
}

TEST_F(TaskButtons, TicksNeverAskTheRowForARepaint)
{
    const auto row = sideColumn(toolbarItems);
    TKQTextButton& button = *row->buttons.at(OptionsMenu);
    // Even straight after a state is set on a button, the row reports nothing to repaint,
    // whichever flag it is given.
    button.setState(0, true);
    EXPECT_FALSE(row->updateAnimations(true));
    EXPECT_FALSE(row->updateAnimations(false));
}

// The side column on the dark panel: the settings-link icon at the top, the options icon at the bottom.
TEST_F(TaskButtons, TheTwoSymbolButtonsInTheSideColumn)
{
    const auto row = sideColumn(toolbarItems);
    // Exactly the size of the row, so button positions can be used as canvas coordinates
    // unchanged.
    TestRaster raster(62, 312);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xff2b3036);
    for (const auto& [id, button] : row->buttons)
    {
        // The painter draws from its own origin, so the scaffold gets the button's size at 0, 0;
        // the position is added by the translation below.
        button->scaffold->bounds = { 0, 0, button->getWidth(), button->getHeight() };
        // Twenty rounds of painting and ticking move any animation on before the picture is taken.
        // They go to a scratch raster, so the intermediate frames do not blend into the one being
        // compared; 62 x 62 holds the larger of the two buttons.
        for (int i = 0; i < 20; ++i)
        {
            TestRaster scratch(62, 62);
            button->getPainter()->paint(scratch.canvas());
            button->updateAnimations(false);
        }
        // Without the save and restore, the second button's offset would be added to the first
        // one's.
        canvas->save();
        canvas->translate(static_cast<float>(button->getX()), static_cast<float>(button->getY()));
        button->getPainter()->paint(canvas);
        canvas->restore();
    }
    EXPECT_GOLDEN(raster, "task_buttons");
}
