#include "ui/controls/kinds/TKQIndexedControl.h"

#include "base/AllocationCounter.h"
#include "product/ProductParamDefinitions.h"
#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQLookAndFeel.h"
#include "ui/sk/SkRRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using juce::TKQAudioParameter;

namespace
{
class IndexedControlPainter : public ::testing::Test
{
protected:
    // Frames until every animation has come to rest, as the editor's timer and render thread would.
    static void settle(TKQIndexedControl& control, SkCanvas* scratch)
    {
        for (int frame = 0; frame < 40; ++frame)
        {
            control.getPainter()->paint(scratch);
            control.updateAnimations(true);
        }
    }

    static void paintAt(TKQIndexedControl& control, SkCanvas* canvas, float x, float y)
    {
        canvas->save();
        canvas->translate(x, y);
        control.getPainter()->paint(canvas);
        canvas->restore();
    }

    juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> p)
    {
        const juce::Time t = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0, 0, 0, 0, &component,
                                &component, t, p, t, 1, false);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::shared_ptr<juce::TKQLookAndFeel> lookAndFeel = juce::TKQLookAndFeel::getSharedInstance();
    TestRaster scratch { 260, 80 };
};
} // namespace

// The five controls of the product at their places, settled, in the light theme (top) and the dark
// one (bottom): arrows at rest, Bit Depth, Dither Amount, Noise Shaping and Auto Blanking outlined,
// the power switch without a shape.
TEST_F(IndexedControlPainter, TheFiveControlsWithTheArtwork)
{
    TestRaster raster(453, 520);
    const float plainValues[5] = { 1, 2, 2, 0, 1 };
    for (int theme = 0; theme < 2; ++theme)
    {
        const float top = theme * 260.0f;
        SkPaint panel;
        panel.setColor(theme == 1 ? 0xff393939 : 0xfff2f2f2);
        raster.canvas()->drawRect(SkRect::MakeXYWH(0, top, 453, 260), panel);
        for (uint32_t index = 0; index < 5; ++index)
        {
            TKQAudioParameter parameter { static_cast<int32_t>(index), plainValues[index] };
            TKQIndexedControl control(&parameter, index);
            control.setLanguageAndTheme(static_cast<uint64_t>(theme == 1 ? 1 : 2) << 32, 1);
            settle(control, scratch.canvas());
            const TKRect& bounds = paramDefinitions[index].bounds;
            paintAt(control, raster.canvas(), bounds.x, top + bounds.y);
        }
    }
    EXPECT_GOLDEN(raster, "indexed_controls");
}

// Bit Depth in four states: the increment arrow hovered (brighter, 1.5 times the size), the decrement
// arrow hovered, a step flash near its peak (value box 3 points larger, drawing 15 % larger) and dimmed.
TEST_F(IndexedControlPainter, ArrowHoverStepFlashAndDimming)
{
    TestRaster raster(211, 260);
    raster.canvas()->clear(0xfff2f2f2);

    std::vector<std::unique_ptr<TKQAudioParameter>> parameters;
    auto make = [&]() {
        parameters.push_back(std::make_unique<TKQAudioParameter>(1, 2.0f));
        auto control = std::make_unique<TKQIndexedControl>(parameters.back().get(), 1);
        control->setLanguageAndTheme(static_cast<uint64_t>(2) << 32, 0); // English, light, no hover brackets
        return control;
    };

    const auto increment = make();
    increment->mouseMove(mouseAt(*increment, { 200, 30 }));
    settle(*increment, scratch.canvas());
    EXPECT_FLOAT_EQ(increment->getControlPainter()->arrowLevels[2], 1.0f);
    EXPECT_FLOAT_EQ(increment->getControlPainter()->arrowLevels[1], 0.0f);
    paintAt(*increment, raster.canvas(), 0, 0);

    const auto decrement = make();
    decrement->mouseMove(mouseAt(*decrement, { 20, 30 }));
    settle(*decrement, scratch.canvas());
    paintAt(*decrement, raster.canvas(), 0, 65);

    const auto flashing = make();
    settle(*flashing, scratch.canvas());
    flashing->stepUp({});
    flashing->updateAnimations(false);
    auto& flash = flashing->getControlPainter()->animations[TKQControl::typedChoiceAnimation];
    while (flash.isRunning() && flash.getProgress() < 0.5f)
        flash.advance();
    ASSERT_TRUE(flash.isRunning());
    ASSERT_NEAR(flash.getProgress(), 0.5f, 0.04f) << "near the peak of sin(pi p): 8 frames in 125 ms";
    flashing->getPainter()->repaintFlag.store(false); // keep the drawing of the value before the step
    paintAt(*flashing, raster.canvas(), 0, 130);

    const auto dimmed = make();
    dimmed->disabledBy[0].store(true);
    dimmed->updateDimmedState();
    settle(*dimmed, scratch.canvas());
    EXPECT_FLOAT_EQ(dimmed->getPainter()->current().dimLevel, 1.0f);
    paintAt(*dimmed, raster.canvas(), 0, 195);

    EXPECT_GOLDEN(raster, "indexed_control_states");
}

// Over the same backdrop and label as a blank control of the parameter, the value box adds its outline
// in the control colour at alpha 0x80.
TEST_F(IndexedControlPainter, ValueBoxIsOutlinedAtHalfAlphaInTheControlColour)
{
    TKQAudioParameter noiseShaping { 4, 1.0f };
    TKQIndexedControl control(&noiseShaping, 4);
    TKQBlankControl blank(&noiseShaping, 4, {});
    for (TKQControl* c : { static_cast<TKQControl*>(&control), static_cast<TKQControl*>(&blank) })
    {
        c->setLanguageAndTheme(static_cast<uint64_t>(2) << 32, 0);
        for (int frame = 0; frame < 40; ++frame)
        {
            c->getPainter()->paint(scratch.canvas());
            c->updateAnimations(true);
        }
    }
    TestRaster raster(211, 65), expected(211, 65);
    control.getPainter()->paint(raster.canvas());
    blank.getPainter()->paint(expected.canvas());
    SkPaint outline;
    outline.setAntiAlias(true);
    outline.setStyle(SkPaint::kStroke_Style);
    outline.setStrokeWidth(1.0f);
    outline.setColor(0x80315f84);
    expected.canvas()->drawRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(95, 18, 100, 29), 4, 4), outline);
    for (const auto& [x, y] : { std::pair { 145, 17 }, std::pair { 145, 18 }, std::pair { 94, 30 }, std::pair { 195, 30 },
                                std::pair { 145, 46 }, std::pair { 145, 47 }, std::pair { 145, 10 } })
        EXPECT_EQ(raster.at(x, y), expected.at(x, y)) << x << "," << y;
}

// A host automating Bit Depth repaints the control with a new value every frame: once each value was shown,
// such a repaint allocates nothing and shows what a control just opened at that value shows, in either theme.
TEST_F(IndexedControlPainter, RepaintingAChangedValueAllocatesNothingOnceShown)
{
    const auto paintFresh = [&](float plain, uint64_t theme) {
        TKQAudioParameter parameter { 1, plain };
        TKQIndexedControl control(&parameter, 1);
        control.setLanguageAndTheme(theme << 32, 1);
        settle(control, scratch.canvas());
        auto raster = std::make_unique<TestRaster>(211, 65);
        control.getPainter()->paint(raster->canvas());
        return raster;
    };

    TKQAudioParameter parameter { 1, 2.0f };
    TKQIndexedControl control(&parameter, 1);
    for (const uint64_t theme : { 2u, 1u })
    {
        control.setLanguageAndTheme(theme << 32, 1);
        settle(control, scratch.canvas());
        TestRaster raster(211, 65);
        for (const bool warm : { false, true })
            for (const float plain : { 3.0f, 2.0f, 6.0f, 0.0f, 3.0f })
            {
                control.setNormalisedValue(plain / 6.0f);
                control.updateAnimations(false);
                size_t allocations = 0;
                for (int frame = 0; frame < 40; ++frame)
                {
                    raster.canvas()->clear(SK_ColorTRANSPARENT);
                    {
                        const AllocationCounter counter;
                        control.getPainter()->paint(raster.canvas());
                        allocations += counter.count();
                    }
                    control.updateAnimations(false);
                }
                if (warm)
                {
                    EXPECT_EQ(allocations, 0u) << "theme " << theme << ", value " << plain;
                }
                EXPECT_EQ(raster.words(), paintFresh(plain, theme)->words()) << "theme " << theme << ", value " << plain;
            }
    }
}
