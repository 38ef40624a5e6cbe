// What a right-click is about, over the product's controls in a window on a display: a control counts
// only while showing, which takes a window (run under Xvfb by CTest; skipped without a display unless
// QVN_REQUIRE_DISPLAY is set). The items a target gets need no window.
#include "ui/editor/menus/TKQContextMenu.h"

#include "ui/render/BareXServer.h"
#include "product/ProductDefinition.h"
#include "ui/controls/kinds/TKQControlFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Builds the product's five controls, places them on a canvas at the bounds their definitions give
// and points the target sources at them. It opens no window: the test of the menu items uses it as
// it is, the tests of clicks add one.
class ProductControls : public ::testing::Test
{
protected:
    ProductControls()
    {
        const std::array<juce::TKQAudioParameter*, 5> raw { &parameters[0], &parameters[1], &parameters[2], &parameters[3], &parameters[4] };
        canvas.setBounds(0, 0, 453, 312);
        for (uint32_t i = 0; i < 5; ++i)
        {
            // The built entry owns the control; sources.controls holds a plain pointer to it.
            // Position i there is parameter i, which the tests count on.
            built[i] = buildControl(raw, paramDefinitions, i, nullptr);
            auto* control = built[i].parts.front().get();
            const TKRect& r = paramDefinitions[i].bounds;
            control->setBounds(juce::Rectangle<float>(r.x, r.y, r.width, r.height).toNearestInt());
            canvas.addAndMakeVisible(control);
            sources.controls.push_back(control);
        }
        sources.canvas = &canvas;
        sources.tabOrder = parameterDisplayOrder;
        sources.elements = &uiElements;
        sources.hud = &hudSpec;
    }

    TKQControl& control(size_t index) { return *sources.controls[index]; }

    // Members are destroyed from last to first: the canvas goes before the controls it shows,
    // these before the parameters they were built from, and the JUCE initialiser after all of
    // those.
    WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TKQAudioParameter parameters[5] { { 0, 1.0f }, { 1, 6.0f }, { 2, 2.0f }, { 3, 1.0f }, { 4, 0.0f } };
    std::array<TKQBuiltControl, 5> built;
    juce::Component canvas;
    TKQMenuTargetSources sources;
};

class ContextMenuTarget : public ProductControls
{
protected:
    void SetUp() override
    {
        QVN_REQUIRE_DISPLAY(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr);
        canvas.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        canvas.setVisible(true);
    }

    // GoogleTest runs this even when SetUp skipped the test; for a canvas that was not put on the
    // desktop it does nothing.
    void TearDown() override { canvas.removeFromDesktop(); }
};

using TargetItems = ProductControls;
} // namespace

TEST_F(ContextMenuTarget, TheClickedControlIsTheTargetAndTheBackgroundHasNone)
{
    // Controls that aren't showing are skipped, so without this check a window that failed to open
    // would look like a fault in the search.
    ASSERT_TRUE(control(2).isShowing());
    struct Case
    {
        juce::Point<int> position;
        int parameter; // -1: no target
        const char* title;
    };
    const std::vector<Case> cases {
        { { 100, 90 }, 2, "Dither Amount" },
        { { 0, 65 }, 2, "Dither Amount" }, // a control's top left corner is its own
        { { 210, 64 }, 1, "Bit Depth" },
        { { 5, 200 }, 3, "Auto Blanking" },
        { { 150, 150 }, 4, "Noise Shaping" },
        { { 420, 180 }, 0, "Master On/Off" },
        { { 211, 30 }, -1, "" }, // just right of the bit depth row
        { { 300, 280 }, -1, "" },
    };
    for (const auto& c : cases)
    {
        const auto target = findMenuTarget(c.position, &canvas, sources);
        if (c.parameter < 0)
        {
            EXPECT_FALSE(target.has_value()) << c.position.toString();
            continue;
        }
        ASSERT_TRUE(target.has_value()) << c.position.toString();
        EXPECT_EQ(target->title, c.title);
        ASSERT_TRUE(target->parameterIndex.isValid());
        EXPECT_EQ(target->parameterIndex.value(), static_cast<unsigned>(c.parameter));
        EXPECT_FALSE(target->elementId.isValid());
    }

    // The same point found the dither control above, so the null component alone makes the
    // difference.
    EXPECT_FALSE(findMenuTarget({ 100, 90 }, nullptr, sources).has_value()) << "the options button's menu is about no control";
    control(2).setVisible(false);
    EXPECT_FALSE(findMenuTarget({ 100, 90 }, &canvas, sources).has_value()) << "a hidden control is skipped";
}

TEST_F(ContextMenuTarget, AHUDButtonIsTheTargetWhereNoControlIs)
{
    TKHUDSpec hud;
    hud.buttons.push_back({ false, 4, 300.0f, 270.0f, 20.0f, 10.0f, {} });
    // Points at a local, so the sources must not be searched once this test's body has ended.
    sources.hud = &hud;
    // With a null component the controls are passed over but the HUD is still searched. The button
    // covers x from 300 up to, but not including, 320 and gets its title from parameter 4.
    const auto target = findMenuTarget({ 300, 270 }, nullptr, sources);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->title, "Noise Shaping");
    EXPECT_EQ(target->parameterIndex.value(), 4u);
    EXPECT_FALSE(findMenuTarget({ 320, 270 }, nullptr, sources).has_value()) << "the right edge is outside";
}

TEST_F(TargetItems, ResetFollowsTheControlsEnablingAndLocksSkipPowerAndShowTheStoredFlag)
{
    // One stored lock per parameter. The one at index 2 is set, so dither reads locked and bit
    // depth, at index 1, does not.
    const std::array<bool, 5> flags { false, false, true, false, false };
    const auto itemsFor = [&](unsigned parameter) {
        TKQMenuTarget target;
        target.title = "t";
        target.parameterIndex = parameter;
        return targetItemsFor(target, sources.controls, flags);
    };

    const auto dither = itemsFor(2);
    EXPECT_TRUE(dither.resetEnabled);
    EXPECT_TRUE(dither.lockable);
    EXPECT_TRUE(dither.locked);
    EXPECT_FALSE(dither.plural);

    const auto power = itemsFor(0);
    EXPECT_FALSE(power.lockable) << "power is never locked";

    // Enabling is read when the items are asked for, and JUCE counts a component as disabled while
    // its parent is. The answer for bit depth therefore turns with the canvas, and no window is
    // needed for it.
    canvas.setEnabled(false);
    EXPECT_FALSE(itemsFor(1).resetEnabled) << "a disabled parent disables the control";
    canvas.setEnabled(true);
    EXPECT_TRUE(itemsFor(1).resetEnabled);
    EXPECT_FALSE(itemsFor(1).locked);

    TKQMenuTarget element;
    element.title = "Bit Scope";
    element.elementId = 0u;
    element.elementParameterCount = 0;
    const auto empty = targetItemsFor(element, sources.controls, flags);
    EXPECT_FALSE(empty.resetEnabled) << "an element without parameters has nothing to reset";
    EXPECT_FALSE(empty.lockable);
    // The same element, now with a parameter behind it: a count of 2 asks for the plural wording.
    element.parameterIndex = 1u;
    element.elementParameterCount = 2;
    EXPECT_TRUE(targetItemsFor(element, sources.controls, flags).plural);
}
