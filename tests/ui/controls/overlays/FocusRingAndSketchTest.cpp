/*
 * Checks two overlay pieces at the painter level: the marching focus ring and the sketch control.
 * Ring data is shared with the overlay, which reports whether a frame needs repainting and copies
 * the data to its painter on sync; each paint then moves the dashes on. The sketch control takes
 * hits and draws its value text only within rectangles set on its painter. Most drawing checks
 * render to a raster cleared to a known colour and compare pixels or a golden image.
 */
#include "ui/controls/overlays/TKQFocusRingParent.h"
#include "ui/controls/kinds/TKQSketchControl.h"

#include "base/AllocationCounter.h"
#include "product/ProductParamDefinitions.h"
#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

using juce::TKQAudioParameter;

namespace
{
// The ring a choice row's value box (95, 18, 100, 29), corner radius 4, shows when focused, in the
// overlay's coordinates (the control's grown by 8).
std::shared_ptr<juce::TKQFocusRing::Data> valueBoxRing()
{
    // Each call returns a new object, so a test can alter its ring without touching another's.
    auto ring = std::make_shared<juce::TKQFocusRing::Data>();
    ring->index = 1;
    ring->red = 0x31 / 255.0f;
    ring->green = 0x5f / 255.0f;
    ring->blue = 0x84 / 255.0f;
    ring->alpha = 1.0f;
    ring->visible = true;
    ring->x = 95.0f;
    ring->y = 18.0f;
    ring->width = 100.0f;
    ring->height = 29.0f;
    ring->cornerRadius = 4.0f;
    return ring;
}

// Works only on a raster first cleared to 0xffe6e9ed, since any other pixel counts as ink.
int countInked(const TestRaster& raster)
{
    int inked = 0;
    for (uint32_t pixel : raster.words())
        inked += pixel != 0xffe6e9edu ? 1 : 0;
    return inked;
}
} // namespace

TEST(TKQFocusRingParent, TheRingMarchesAroundTheValueBox)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQFocusRingParent overlay;
    EXPECT_FALSE(overlay.updateAnimations(false)) << "no ring, nothing changed";
    auto ring = valueBoxRing();
    overlay.setRingData(ring);
    EXPECT_TRUE(overlay.updateAnimations(false));
    EXPECT_TRUE(overlay.updateAnimations(false)) << "a shown ring repaints every frame";
    // The painter takes the ring only when the pointer passed in matches the one the overlay
    // holds; the end of this test shows the mismatch.
    overlay.syncPainter(ring.get());
    EXPECT_EQ(overlay.getPainter()->getData(), *ring);

    for (int scale : { 1, 2 })
    {
        // A new painter for each scale, because every paint advances the dashes and both images
        // must start from the same phase.
        TKQFocusRingParent::Painter painter;
        painter.setData(*ring);
        TestRaster raster(227 * scale, 81 * scale);
        raster.canvas()->clear(0xffe6e9ed);
        raster.canvas()->scale(static_cast<float>(scale), static_cast<float>(scale));
        painter.paint(raster.canvas());
        EXPECT_GOLDEN(raster, "focus_ring_" + std::to_string(scale) + "x");
    }

    // One period per 90 frames: after 45 frames the dashes stand half a period on.
    TKQFocusRingParent::Painter marching;
    marching.setData(*ring);
    TestRaster raster(227, 81);
    for (int frame = 0; frame < 45; ++frame)
        marching.paint(raster.canvas());
    // The phase is a fraction of a period: 45 paints of 1/90 each make 0.5. The tolerance absorbs
    // the rounding of the repeated steps.
    EXPECT_NEAR(marching.getDashPhase(), 0.5f, 1e-4f);

    // Taking the ring away still needs one repaint to erase it; after that the overlay is idle
    // again.
    overlay.setRingData(nullptr);
    EXPECT_TRUE(overlay.updateAnimations(false)) << "the removal is drawn once";
    EXPECT_FALSE(overlay.updateAnimations(false));
    // Without focus (or with a ring the frame was not described with) the painter shows no ring.
    overlay.syncPainter(ring.get());
    EXPECT_EQ(overlay.getPainter()->getData().index, -1);
    EXPECT_FALSE(overlay.getPainter()->getData().visible);
}

// The editor's frames allocate nothing once settled: a focused, idle control's marching ring included.
TEST(TKQFocusRingParent, AMarchingRingAllocatesNothingPerFrame)
{
    TKQFocusRingParent::Painter painter;
    painter.setData(*valueBoxRing());
    TestRaster raster(227, 81);
    // One paint before counting starts, so that set-up done on first use is not charged to the
    // steady frames.
    painter.paint(raster.canvas());
    const float firstPhase = painter.getDashPhase();
    AllocationCounter counter;
    // Ninety frames are one full period, so the phase must also wrap back to where it began.
    for (int frame = 0; frame < 90; ++frame)
        painter.paint(raster.canvas());
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_NEAR(painter.getDashPhase(), firstPhase, 1e-4f) << "a whole period later";
}

TEST(TKQFocusRingParent, AnInvisibleRingDrawsNothing)
{
    auto ring = valueBoxRing();
    ring->visible = false;
    TKQFocusRingParent::Painter painter;
    painter.setData(*ring);
    TestRaster raster(227, 81);
    raster.canvas()->clear(0xffe6e9ed);
    painter.paint(raster.canvas());
    EXPECT_EQ(countInked(raster), 0);
}

TEST(TKQSketchControl, UntouchedRectanglesTakeNoClicksAndDrawNothing)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter noiseShaping { 4, 0.0f };
    juce::Component sketch;
    // The index is checked in the constructor: 5 throws, while 4, the parameter's own index, is
    // accepted.
    EXPECT_THROW(TKQSketchControl(&noiseShaping, 5, &sketch), std::out_of_range);
    TKQSketchControl control(&noiseShaping, 4, &sketch);
    control.setSize(100, 60);
    // No hit rectangle is set yet, so even the centre of the 100 by 60 control lets clicks
    // through.
    EXPECT_FALSE(control.hitTest(0, 0));
    EXPECT_FALSE(control.hitTest(50, 30));
    EXPECT_EQ(control.getOptions().entryMode, TKQEntryMode::choiceNumbers) << "unit 0: choice numbers";
    EXPECT_TRUE(control.getOptions().wrap);
    EXPECT_TRUE(control.getOptions().gestureOnMouseDown);
    EXPECT_EQ(control.focusRingData->dashOff, 2.0f);
    EXPECT_EQ(control.getPainter(), control.getControlPainter());

    auto& painter = *control.getControlPainter();
    // Covers x 10 to 50 and y 10 to 30. With radius 6 the corner (10, 10) is about 8.5 from the
    // arc's centre at (16, 16), so it falls outside.
    painter.setHitRect({ 10, 10, 40, 20 });
    painter.hitCornerRadius = 6.0f;
    EXPECT_TRUE(control.hitTest(30, 20));
    EXPECT_FALSE(control.hitTest(10, 10)) << "the rounded corner";
    EXPECT_FALSE(control.hitTest(70, 20));
    // Hiding wins over the hit rectangle: the same point was accepted just above.
    painter.hidden = true;
    EXPECT_FALSE(control.hitTest(30, 20));

    EXPECT_TRUE(TKQSketchControl::takesFocusOnClick(false, 1));
    // With the flag set, a single click leaves the focus alone.
    EXPECT_FALSE(TKQSketchControl::takesFocusOnClick(true, 1));
    EXPECT_TRUE(TKQSketchControl::takesFocusOnClick(true, 2)) << "a double click focuses in either mode";
}

TEST(TKQSketchControl, TheValueTextIsDrawnInsideTheDrawRectangleOnly)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    TKQAudioParameter noiseShaping { 4, 3.0f };
    juce::Component sketch;
    TKQSketchControl control(&noiseShaping, 4, &sketch);
    // The language must be in the pending state before the text is rebuilt, and the result is read
    // from that same state.
    control.getPainter()->pending().language = 0;
    control.rebuildValueText();
    const auto text = control.getPainter()->pending().text;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->first.runs.front().text, "Medium") << "the first line shows the value";

    auto& painter = *control.getControlPainter();
    int callbacks = 0;
    painter.drawCallback = [&](SkCanvas*, TKQSketchControl::ControlPainter&) { ++callbacks; };
    // The base painter draws the parameter's artwork; the text adds to it only inside the rectangle.
    TestRaster without(200, 60);
    without.canvas()->clear(0xffe6e9ed);
    // Serves as the reference picture. With no draw rectangle the text is left out, yet the
    // callback still runs.
    painter.paint(without.canvas());
    EXPECT_EQ(callbacks, 1);

    painter.setDrawRect({ 20, 10, 120, 30 });
    TestRaster raster(200, 60);
    raster.canvas()->clear(0xffe6e9ed);
    painter.paint(raster.canvas());
    // Both rasters start from the same colour, so any pixel that differs comes from the text. The
    // conditional picks which counter to raise.
    int inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (raster.at(x, y) != without.at(x, y))
                (x >= 20 && x < 140 && y >= 10 && y < 40 ? inside : outside) += 1;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // The count stays at 2, one for each of the two visible paints.
    painter.hidden = true;
    painter.paint(raster.canvas());
    EXPECT_EQ(callbacks, 2) << "hidden: no callback";
}
