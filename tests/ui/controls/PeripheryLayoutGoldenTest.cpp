#include "PeripheryHarness.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <string>

// The harness layout in each theme at 1x and 2x: an on/off switch (off: the ring cut out of its
// disc), a range band with stems between two thumbs, a vertical slider with its glow, thumb and
// value text, a number control with its level, level line and circle.
TEST(PeripheryLayout, GoldenPerThemeAtOneAndTwoTimes)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    for (int theme : { 0, 1 })
    {
        PeripheryHarness harness(harnessDefinitions());
        harness.setTheme(theme);
        for (int scale : { 1, 2 })
        {
            TestRaster raster(330 * scale, 200 * scale);
            SkCanvas* canvas = raster.canvas();
            canvas->clear(theme == 1 ? 0xff23272bu : 0xffe6e9edu);
            canvas->scale(static_cast<float>(scale), static_cast<float>(scale));
            harness.paint(canvas);
            EXPECT_GOLDEN(raster, std::string("periphery_layout_") + (theme == 1 ? "dark_" : "light_")
                                      + std::to_string(scale) + "x");
        }
    }
}
