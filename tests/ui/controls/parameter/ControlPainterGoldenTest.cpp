/*
 * Renders painters into off-screen rasters, with no component involved, and checks pixels and
 * bookkeeping. Each test fills in pending(), calls publish() to hand that state over and then
 * paint(), which works from the newest published state. One test compares a whole scene with
 * stored golden images; the others read a pixel, the current() state or the count of artwork
 * loads.
 */
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQControlPainter.h"

#include "product/ProductParamDefinitions.h"
#include "ui/sk/PixelCheck.h"
#include "ui/sk/SkPaint.h"

#include <gtest/gtest.h>

namespace
{
// Three "Bit Depth" controls (211 x 65) stacked on the panel colour, in English and the light theme:
// hovered, locked, locked and dimmed; each with the artwork's backdrop and name. The value face is
// the kinds' own.
void paintScene(TestRaster& raster, float scale)
{
    SkCanvas* canvas = raster.canvas();
    canvas->clear(0xffe6e9ed);
    // The rows are laid out in points, so at scale 2 the same coordinates fill the 422 x 390
    // raster.
    canvas->scale(scale, scale);

    struct Row
    {
        bool hovered, locked;
        float dim;
    };
    const Row rows[] = { { true, false, 0.0f }, { false, true, 0.0f }, { false, true, 1.0f } };
    for (int i = 0; i < 3; ++i)
    {
        // A new painter for each row starts from the same defaults, so the rows differ only in the
        // fields set here.
        TKQControl::Painter painter(TKQControl::animationCount, &paramDefinitions[1], 0.5f);
        TKQControl::Painter::Data& data = painter.pending();
        data.theme = 0;
        data.language = 0;
        data.hovered = rows[i].hovered;
        data.locked = rows[i].locked;
        data.lockable = true;
        data.dimLevel = rows[i].dim;
        painter.publish();

        canvas->save();
        // 65 is the height of a control, so the rows touch: offsets 0, 65 and 130, and 195 in all.
        // The save and restore around each row keep the offsets from adding up.
        canvas->translate(0.0f, 65.0f * static_cast<float>(i));
        painter.paint(canvas);
        canvas->restore();
    }
}
} // namespace

TEST(ControlPainter, HoverLockAndDimAtOneAndTwoTimes)
{
    for (int scale : { 1, 2 })
    {
        TestRaster raster(211 * scale, 195 * scale);
        paintScene(raster, static_cast<float>(scale));
        EXPECT_GOLDEN(raster, "control_painter_" + std::to_string(scale) + "x");
    }
}

// Paints the same locked control twice over black, plain and with dimLevel 1, and compares one
// hatch pixel. Over black a channel scales directly with opacity, so a green of 100 must come out
// near 40.
TEST(ControlPainter, ADimmedControlPaintsAtFortyPercent)
{
    TestRaster raster(211, 65);
    raster.canvas()->clear(0xff000000);
    TKQControl::Painter painter(TKQControl::animationCount, &paramDefinitions[0], 1.0f);
    painter.pending().lockable = true;
    painter.pending().locked = true;
    painter.pending().hoverMarkers = false;
    painter.publish();
    painter.paint(raster.canvas());
    // The power record is 52 x 52 with a 3-point margin: the hatch's top-left square starts at x 2.5.
    const uint32_t undimmed = raster.at(2, 0);

    TestRaster dimmedRaster(211, 65);
    dimmedRaster.canvas()->clear(0xff000000);
    painter.pending().dimLevel = 1.0f;
    painter.publish();
    painter.paint(dimmedRaster.canvas());
    const uint32_t dimmed = dimmedRaster.at(2, 0);
    const int undimmedGreen = static_cast<int>((undimmed >> 8) & 0xff);
    const int dimmedGreen = static_cast<int>((dimmed >> 8) & 0xff);
    // Without this floor a pixel that the hatch missed, 0 both times, would pass the ratio check
    // below.
    ASSERT_GT(undimmedGreen, 40);
    EXPECT_NEAR(dimmedGreen, undimmedGreen * 0.4, 2.0);
}

TEST(ControlPainter, OnlyTheNewestOfTwoPublishesIsPainted)
{
    TKQControl::Painter painter(TKQControl::animationCount, &paramDefinitions[1], 0.0f);
    painter.pending().value = 0.25f;
    painter.publish();
    painter.pending().value = 0.75f;
    painter.publish();
    TestRaster raster(10, 10);
    // No pixel is checked, so a 10 x 10 raster is enough; what matters is which published state
    // the paint leaves in current().
    painter.paint(raster.canvas());
    EXPECT_EQ(painter.current().value, 0.75f);
}

TEST(ControlPainter, TheArtworkIsReloadedOnlyWhenLanguageThemeOrMarkersChange)
{
    TKQControl::Painter painter(TKQControl::animationCount, &paramDefinitions[1], 0.0f);
    TestRaster raster(211, 65);
    painter.pending().language = 0;
    painter.publish();
    painter.paint(raster.canvas());
    // A repeat paint with nothing new published, then one after a mere value change: neither may
    // load again, so three paints still count 1.
    painter.paint(raster.canvas());
    painter.pending().value = 0.5f;
    painter.publish();
    painter.paint(raster.canvas());
    EXPECT_EQ(painter.getDrawingLoadCount(), 1u);
    // From here one field changes at a time, so each rise of the count can be put down to that
    // field.
    painter.pending().theme = 1;
    painter.publish();
    painter.paint(raster.canvas());
    EXPECT_EQ(painter.getDrawingLoadCount(), 2u);
    painter.pending().hoverMarkers = false;
    painter.publish();
    painter.paint(raster.canvas());
    EXPECT_EQ(painter.getDrawingLoadCount(), 3u);
}
