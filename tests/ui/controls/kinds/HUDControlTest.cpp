/*
 * Checks a panel of multi-state buttons that both set and follow parameters. A click moves a
 * button to its next state, and the panel sends that state's plain value, normalised, through
 * valueChanged; parameterChanged goes the other way and selects a state and tooltip without
 * sending. A remembering button also keeps a value set from elsewhere and sends it when it returns
 * to state 0. The painting tests compare pixels, one of them with a golden image.
 */
#include "ui/controls/kinds/TKQHUDControl.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
class HUDControl : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread;
};

struct ValueRecorder : TKQSignals::Trackable
{
    void valueChanged(unsigned int index, float value) { sent.emplace_back(index, value); }
    std::vector<std::pair<unsigned int, float>> sent;
};

// A panel at (100, 50): a remembering bit-depth button (24 Bit / 16 Bit), a dither-amount selector
// with a state per value, a second button for dither amount, and a button for a parameter the
// product does not have.
TKHUDSpec testSpec()
{
    // Button positions share the panel's coordinate space and are made relative by the control.
    // Each state pairs a plain parameter value with its tooltip, which may be null.
    TKHUDSpec hud;
    hud.bounds = { 100.5f, 50.9f, 160.0f, 30.0f };
    hud.buttons.push_back({ true, 1, 104.7f, 54.2f, 40.0f, 22.0f, { { 6.0f, "24 Bit" }, { 2.0f, "16 Bit" } } });
    hud.buttons.push_back({ false, 2, 150.0f, 54.0f, 40.0f, 22.0f, { { 0.0f, "None" }, { 1.0f, "Low" }, { 2.0f, "Optimal" }, { 3.0f, nullptr } } });
    hud.buttons.push_back({ false, 2, 196.0f, 54.0f, 20.0f, 22.0f, { { 0.0f, "None" }, { 1.0f, "Low" } } });
    hud.buttons.push_back({ false, 7, 220.0f, 54.0f, 20.0f, 22.0f, { { 0.0f, "Zero" }, { 5.0f, "Five" } } });
    return hud;
}

struct Hud
{
    Hud() : control(testSpec()) { control.valueChanged.connect(&ValueRecorder::valueChanged, &recorder); }

    // A click as the button reports it.
    void click(size_t position)
    {
        TKQTextButton& button = *control.buttons[position];
        // The modulo wraps the last state to 0. The new state is set before the signal goes out.
        const unsigned int next = (button.getCurrentState() + 1) % button.getNumStates();
        button.setState(next, true);
        button.clicked.emit(next, button.getButtonId());
    }

    std::pair<unsigned int, float> last() const { return recorder.sent.back(); }

    TKQHUDControl control;
    ValueRecorder recorder;
};
} // namespace

TEST_F(HUDControl, ButtonsArePlacedRelativeToThePanelWithTheirStatesAndLook)
{
    Hud hud;
    ASSERT_EQ(hud.control.buttons.size(), 4u);
    TKQTextButton& first = *hud.control.buttons[0];
    // Coordinates lose their fraction before the subtraction: y is 54 - 50 = 4, while 54.2 - 50.9
    // = 3.3 would give 3.
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(4, 4, 40, 22));
    EXPECT_EQ(first.getNumStates(), 2u);
    EXPECT_EQ(hud.control.buttons[1]->getNumStates(), 4u);
    // The id is the button's position in the panel, not its parameter, which is 2 here.
    EXPECT_EQ(hud.control.buttons[1]->getButtonId(), 1u);
    EXPECT_TRUE(first.painterData().dropShadow);
    EXPECT_EQ(first.painterData().shape, TKQTextButton::RoundedRect);
    EXPECT_EQ(first.scaffold->findColour(TKQTextButton::fillOnColourId), 0u);
    EXPECT_EQ(first.getParentComponent(), &hud.control);
    // These are plain values: 6 belongs to the 24 Bit state and is sent as 6/6 = 1.0 until another
    // value is seen.
    EXPECT_EQ(hud.control.rememberedValues, (std::vector<float> { 6.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_FALSE(hud.control.updateAnimations(true));
}

TEST_F(HUDControl, ARememberingButtonSendsBackTheValueThatWasThereBefore)
{
    Hud hud;
    // Never saw another value: back to state 0's value.
    hud.click(0);
    EXPECT_EQ(hud.last(), std::make_pair(1u, 2.0f / 6.0f));
    hud.click(0);
    EXPECT_EQ(hud.last(), std::make_pair(1u, 1.0f));

    // 12 Bit from elsewhere, then 16 Bit by the button, then back: 12 Bit again.
    hud.control.parameterChanged(1, 1.0f / 6.0f);
    // Plain 1 belongs to neither state, so the button shows state 0 and remembers the value.
    EXPECT_EQ(hud.control.buttons[0]->getCurrentState(), 0u);
    EXPECT_EQ(hud.control.rememberedValues[0], 1.0f);
    hud.click(0);
    EXPECT_EQ(hud.last(), std::make_pair(1u, 2.0f / 6.0f));
    hud.control.parameterChanged(1, 2.0f / 6.0f);
    EXPECT_EQ(hud.control.buttons[0]->getCurrentState(), 1u);
    // State 1's own value is not remembered; storing 2 here would make the button send 2/6 from
    // both states.
    EXPECT_EQ(hud.control.rememberedValues[0], 1.0f);
    hud.click(0);
    EXPECT_EQ(hud.last(), std::make_pair(1u, 1.0f / 6.0f));
}

TEST_F(HUDControl, ParameterChangesSelectTheStateOfTheFirstButtonOfTheParameterWithItsTooltip)
{
    Hud hud;
    struct Row
    {
        float normalised;
        unsigned int state;
        const char* tip;
    };
    const juce::String dash(juce::CharPointer_UTF8(" \xe2\x80\x94 "));
    // The values are scaled by 3: 0.36 gives 1.08, which still selects state 1. State 3 has no
    // text, so its tooltip is the parameter's name alone.
    for (const Row& row : { Row { 2.0f / 3.0f, 2, "Optimal" }, Row { 0.36f, 1, "Low" }, Row { 1.0f, 3, nullptr } })
    {
        hud.control.parameterChanged(2, row.normalised);
        EXPECT_EQ(hud.control.buttons[1]->getCurrentState(), row.state) << row.normalised;
        const juce::String expected = row.tip != nullptr ? "Dither Amount" + dash + row.tip : "Dither Amount";
        EXPECT_EQ(hud.control.buttons[1]->getStoredTip(), expected);
    }
    EXPECT_EQ(hud.control.buttons[2]->getCurrentState(), 0u) << "only the first button follows";
    hud.control.parameterChanged(4, 0.5f); // no button: nothing happens
    EXPECT_TRUE(hud.recorder.sent.empty());

    // Both buttons of the parameter send it on a click.
    hud.click(1);
    // The loop left this button in state 3, so the click wraps to state 0.
    EXPECT_EQ(hud.last(), std::make_pair(2u, 0.0f));
    hud.click(2);
    EXPECT_EQ(hud.last(), std::make_pair(2u, 1.0f / 3.0f));
    EXPECT_EQ(hud.control.buttons[2]->getStoredTip(), "Dither Amount" + dash + "Low");
}

TEST_F(HUDControl, AParameterTheProductLacksSendsZeroAndFollowsAsZero)
{
    Hud hud;
    hud.click(3);
    // State 1 holds 5, but a parameter without a definition has no range to normalise it by, and
    // no name to put before the tooltip.
    EXPECT_EQ(hud.last(), std::make_pair(7u, 0.0f));
    EXPECT_EQ(hud.control.buttons[3]->getStoredTip(), "Five");
    hud.control.parameterChanged(7, 0.9f);
    EXPECT_EQ(hud.control.buttons[3]->getCurrentState(), 0u);
}

TEST_F(HUDControl, TheProductsEmptySpecGivesAnEmptyPanelThatPaintsOnlyItsBackground)
{
    TKQHUDControl empty(TKHUDSpec {});
    EXPECT_TRUE(empty.buttons.empty());
    empty.parameterChanged(1, 0.5f);
    EXPECT_FALSE(empty.updateAnimations(true));
    empty.setLanguage(0);

    // No editor lays the panel out here, so the bounds for painting are set by hand.
    empty.scaffold->bounds = { 0, 0, 40, 20 };
    TestRaster raster(40, 20);
    empty.painter->paint(raster.canvas());
    EXPECT_EQ(raster.at(20, 10), 0x0d000000u);
    // The blurred edge darkens the border inside the clip, and nothing lies outside the rounded corner.
    EXPECT_GT(raster.at(20, 0) >> 24, 0x0du);
    EXPECT_LT(raster.at(0, 0) >> 24, raster.at(20, 0) >> 24);
}

TEST_F(HUDControl, SetLanguageGivesEveryStateTheArtworksDrawing)
{
    Hud hud;
    hud.control.setLanguage(0);
    for (const auto& button : hud.control.buttons)
    {
        const auto content = button->getPainter()->content.load();
        ASSERT_NE(content, nullptr);
        ASSERT_NE(content->drawing, nullptr);
        EXPECT_TRUE(content->drawing->elements.empty()) << "this product's artwork has no HUD drawings";
    }
}

// The test panel over a light panel: its faint background with the blurred inner edge, and the buttons
// with labels and drop shadows, the remembering one in state 1 (no "on" fill: the HUD clears it).
TEST_F(HUDControl, PanelAndButtonsWithDropShadows)
{
    Hud hud;
    const TKQTextStyle style(TKQFontKind::textRegular, 0xff202020, TKQTextAlign::centre, 0xff111111, 0, 12.0f);
    // Indexed by button, then state. Short rows are padded with null pointers, which the loop
    // never reaches because it stops at each button's state count.
    const char* labels[][4] = { { "24", "16" }, { "N", "L", "O", "H" }, { "n", "l" }, { "0", "5" } };
    for (size_t b = 0; b < hud.control.buttons.size(); ++b)
        for (unsigned int s = 0; s < hud.control.buttons[b]->getNumStates(); ++s)
            hud.control.buttons[b]->setStateText(s, labels[b][s], style, false);
    // Puts button 0 in state 1 (label 16) and button 1 in state 3 (label H); the other two stay in
    // state 0.
    hud.control.parameterChanged(1, 2.0f / 6.0f);
    hud.control.parameterChanged(2, 1.0f);

    hud.control.setSize(160, 30);
    hud.control.scaffold->bounds = { 0, 0, 160, 30 };
    TestRaster scratch(64, 32);
    // The panel's 160 x 30 with a margin of 5 on each side.
    TestRaster raster(170, 40);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xffe6e9ed);
    canvas->translate(5, 5);
    hud.control.painter->paint(canvas);
    for (const auto& button : hud.control.buttons)
    {
        button->scaffold->bounds = { 0, 0, button->getWidth(), button->getHeight() };
        // Painting and updating in turn lets the state animations run on before the picture is
        // taken. These frames go to the scratch raster, since translucent shadows painted
        // repeatedly on the real one would add up.
        for (int i = 0; i < 20; ++i)
        {
            button->getPainter()->paint(scratch.canvas());
            button->updateAnimations(false);
        }
        canvas->save();
        // Each painter draws from its own origin: button 0 at (4, 4) lands at (9, 9) with the
        // margin. Without the restore the offsets would add up from button to button.
        canvas->translate(static_cast<float>(button->getX()), static_cast<float>(button->getY()));
        button->getPainter()->paint(canvas);
        canvas->restore();
    }
    EXPECT_GOLDEN(raster, "hud_panel");
}
