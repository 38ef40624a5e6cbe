/*
 * Checks that Skia drawing made through a juce::Graphics reaches the image behind it, placed by
 * the area's origin and with its colour intact, and that an empty area skips the callback.
 */
#include "ui/render/drawSkiaIntoGraphics.h"

#include <gtest/gtest.h>

namespace
{
TEST(DrawSkiaIntoGraphics, DrawsIntoAJuceImageInPlace)
{
    juce::Image image(juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        drawSkiaIntoGraphics(
            g,
            [](SkCanvas* canvas) {
                SkPaint p;
                p.setColor(0xFFCC3311);
                canvas->drawRect(SkRect::MakeLTRB(0, 0, 10, 10), p);
            },
            juce::Rectangle<float>(5, 5, 20, 20));
    }
    // Red stays red: the bytes are shared without a swizzle.
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xFFCC3311u);
    // The 10 x 10 square starts at the area's origin (5, 5) and so covers pixels 5 to 14; (20, 20)
    // is in the area but unpainted, (2, 2) outside it.
    EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(2, 2).getAlpha(), 0);
}

TEST(DrawSkiaIntoGraphics, EmptyAreaDrawsNothingAndEmptyFunctionThrows)
{
    juce::Image image(juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    bool called = false;
    drawSkiaIntoGraphics(
        g, [&](SkCanvas*) { called = true; }, juce::Rectangle<float>(0, 0, 0, 5));
    EXPECT_FALSE(called);
    EXPECT_THROW(drawSkiaIntoGraphics(g, {}, juce::Rectangle<float>(0, 0, 4, 4)), std::bad_function_call);
}
}
