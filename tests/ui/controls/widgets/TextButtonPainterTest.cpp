/*
 * Paints text buttons through their painters into small rasters and checks the pixels, with no
 * window on screen. A button's look reaches its painter by two routes: fields set through
 * painterData, followed by publishData, and colours and bounds set on its scaffold. Animations
 * advance only as paint and updateAnimations are called in turn, so a test settles a button on a
 * scratch canvas before it samples the final look. One test compares a row of settled buttons with
 * a golden image, the other samples the first frame after a state change.
 */
#include "ui/controls/widgets/TKQTextButton.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

namespace
{
class TextButtonPainter : public ::testing::Test
{
protected:
    // As a fixture member it outlives the buttons local to each test body, so they are built and
    // destroyed while JUCE is initialised.
    juce::ScopedJuceInitialiser_GUI messageThread;
};

// The render side's copy of the component's size, as syncFromNode gives it.
void placeAt(TKQTextButton& button, int w, int h)
{
    button.setSize(w, h);
    button.scaffold->bounds = { 0, 0, w, h };
}

void settle(TKQTextButton& button, SkCanvas* scratch)
{
    // The number of rounds is fixed and nothing checks that the animation has ended: one that
    // needs more than 20 would be sampled midway.
    for (int i = 0; i < 20; ++i)
    {
        button.getPainter()->paint(scratch);
        button.updateAnimations(false);
    }
}

void paintAt(TKQTextButton& button, SkCanvas* canvas, float x, float y)
{
    canvas->save();
    canvas->translate(x, y);
    button.getPainter()->paint(canvas);
    canvas->restore();
}
} // namespace

// Six buttons on the panel colour, settled: a two-state circle off with its outline, the same on,
// a hovered rounded rectangle with an outline and a text, a rectangle on, a ticked check box with its
// outline, and a text pulsed down to 35 % with the drop shadow.
TEST_F(TextButtonPainter, ShapesStatesHoverTickAndPulse)
{
    TestRaster scratchRaster(64, 64);
    TestRaster raster(330, 40);
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xffe6e9ed);
    const TKQTextStyle style(TKQFontKind::textRegular, 0xff202020, TKQTextAlign::centre, 0xff202020, 0, 13.0f);

    std::vector<std::unique_ptr<TKQTextButton>> buttons;
    auto add = [&](unsigned int states, int shape, bool outline, int w) -> TKQTextButton& {
        buttons.push_back(std::make_unique<TKQTextButton>(static_cast<unsigned int>(buttons.size()), states));
        // The reference is to the heap object, not the vector's slot, so it stays valid when later
        // calls grow the vector.
        TKQTextButton& button = *buttons.back();
        placeAt(button, w, 30);
        button.painterData().shape = shape;
        button.painterData().outline = outline;
        button.publishData();
        button.scaffold->setColour(TKQTextButton::outlineOffColourId, 0xff808080);
        button.scaffold->setColour(TKQTextButton::outlineOnColourId, 0xff202020);
        button.scaffold->setColour(juce::TextEditor::outlineColourId, 0xff606060);
        button.scaffold->setColour(juce::ToggleButton::tickColourId, 0xff1060d0);
        return button;
    };

    add(2, TKQTextButton::Circle, true, 30);
    add(2, TKQTextButton::Circle, true, 30).setState(1, false);
    TKQTextButton& hovered = add(1, TKQTextButton::RoundedRect, true, 60);
    hovered.setText("OK", style, false);
    hovered.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                        &hovered, &hovered, juce::Time(), {}, juce::Time(), 1, false));
    add(2, TKQTextButton::Rect, false, 40).setState(1, false);
    add(2, TKQTextButton::CheckBox, true, 30).setState(1, false);
    TKQTextButton& pulsed = add(1, TKQTextButton::RoundedRect, false, 80);
    pulsed.setText("Pulse", style, false);
    pulsed.painterData().pulse = 0.35f;
    pulsed.painterData().dropShadow = true;
    // add() has already published once, before the pulse and shadow were set.
    pulsed.publishData();

    // The buttons start at x = 5, 43, 81, 149, 197 and 235; the last ends at 315, inside the
    // raster's 330.
    float x = 5.0f;
    for (auto& button : buttons)
    {
        settle(*button, scratchRaster.canvas());
        paintAt(*button, canvas, x, 5.0f);
        x += static_cast<float>(button->getWidth()) + 8.0f;
    }
    EXPECT_GOLDEN(raster, "text_buttons");
}

TEST_F(TextButtonPainter, TwoStatesBlendWhileTheCheckBoxSwitches)
{
    TestRaster scratch(40, 40);
    TKQTextButton blended(0, 2);
    placeAt(blended, 20, 20);
    blended.painterData().shape = TKQTextButton::Rect;
    blended.publishData();
    blended.scaffold->setColour(TKQTextButton::fillOnColourId, 0xff000000);
    settle(blended, scratch.canvas());

    blended.setState(1, true);
    // Each sample gets its own raster, as a half-transparent fill painted over an earlier one
    // would raise the alpha being measured.
    TestRaster first(20, 20);
    blended.getPainter()->paint(first.canvas());
    const uint32_t alpha = first.at(10, 10) >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LT(alpha, 255u);
    settle(blended, scratch.canvas());
    TestRaster settled(20, 20);
    blended.getPainter()->paint(settled.canvas());
    EXPECT_EQ(settled.at(10, 10), 0xff000000u);

    TKQTextButton box(1, 2);
    placeAt(box, 20, 20);
    box.painterData().shape = TKQTextButton::CheckBox;
    box.publishData();
    box.scaffold->setColour(juce::ToggleButton::tickColourId, 0xff000000);
    settle(box, scratch.canvas());
    // No settling follows, unlike above: the tick has to show in the very first frame.
    box.setState(1, true);
    TestRaster ticked(20, 20);
    box.getPainter()->paint(ticked.canvas());
    int covered = 0;
    for (uint32_t word : ticked.words())
        covered += (word >> 24) > 128 ? 1 : 0;
    EXPECT_GT(covered, 5);
}
