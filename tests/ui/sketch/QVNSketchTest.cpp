/*
 * Exercises the layer and state rules of a sketch element on small raster targets, reading back
 * pixels, run counts and flags. An element owns a list of layers, whose dirty state goes from 2
 * when installed to 0 when drawn; draw first renders what is due into the layers' surfaces and
 * then composites them onto the target. Hidden layers and switched-off meters are left out of the
 * second step, so a layer can be redrawn and still leave the target untouched.
 */
#include "SketchTestElements.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(QVNSketch, AnIdMissingFromTheElementMapThrows)
{
    try
    {
        TestElement element(77);
        FAIL() << "constructed";
    }
    catch (const std::out_of_range& e)
    {
        // The text, with its two spaces, is the one libc++ puts into the exception of
        // std::map::at, so the check is tied to that library.
        EXPECT_EQ(std::string(e.what()), "map::at:  key not found");
    }
}

TEST(QVNSketch, RecordAndRightStrip)
{
    TestElement scope(0), sidebar(2);
    EXPECT_FALSE(scope.inRightStrip);
    EXPECT_TRUE(sidebar.inRightStrip);
    EXPECT_EQ(scope.getTabTarget(), std::make_pair(-1, false));
}

TEST(QVNSketch, InstallingLayerTwoCreatesThreeAndAnOrdinaryDrawSkipsTheEmptyOnes)
{
    TestElement element(2);
    // Installing at index 2 fills the list up with layers 0 and 1, which have no draw function and
    // are passed over by an ordinary draw.
    element.install(2, [](SkCanvas* c) { fillWith(c, SK_ColorRED); });
    ASSERT_EQ(element.layers.size(), 3u);
    EXPECT_EQ(element.layers[2].dirtyState, 2);
    EXPECT_FALSE(element.layers[0].drawFunction);

    RasterTarget target(54, 54);
    element.draw(target.canvas(), false);
    EXPECT_EQ(element.runs[2], 1);
    EXPECT_EQ(element.layers[2].dirtyState, 0);
    EXPECT_EQ(element.layers[0].surface, nullptr);
    EXPECT_EQ(target.at(10, 10), 0xffff0000u);

    // Clean layers are only composited; a full redraw needs every layer's function.
    element.draw(target.canvas(), false);
    EXPECT_EQ(element.runs[2], 1);
    // Calling an empty std::function throws bad_function_call, which shows that a full redraw does
    // not pass over layers 0 and 1.
    element.fullRedraw = true;
    EXPECT_THROW(element.draw(target.canvas(), false), std::bad_function_call);
}

TEST(QVNSketch, MeterLayersRedrawOnFullRedrawButAreNotCompositedWhileMetersAreOff)
{
    TestElement element(1); // a meter element: its layers carry the meter flag
    element.install(0, [](SkCanvas* c) { fillWith(c, SK_ColorGREEN); });
    ASSERT_TRUE(element.layers[0].meter);
    element.showMeters = false;

    RasterTarget target(16, 16);
    element.draw(target.canvas(), false);
    EXPECT_EQ(element.runs[0], 0);
    EXPECT_EQ(element.layers[0].dirtyState, 2);

    // The full redraw renders into the layer's own surface and leaves the target at 0; the green
    // arrives only once meters are on again.
    element.fullRedraw = true;
    element.draw(target.canvas(), false);
    EXPECT_EQ(element.runs[0], 1);
    EXPECT_EQ(target.at(8, 8), 0u);

    element.showMeters = true;
    element.draw(target.canvas(), false);
    EXPECT_EQ(target.at(8, 8), 0xff00ff00u);
}

TEST(QVNSketch, SecondFlagRestrictsUnforcedRedrawsToNewLayers)
{
    TestElement element(2, { false, true });
    element.install(0, [](SkCanvas* c) { fillWith(c, SK_ColorRED); });
    RasterTarget target(54, 54);
    element.draw(target.canvas(), false);
    // 1 marks a layer that needs redrawing but has been drawn before, unlike the 2 of a new one.
    // With the second flag set, such a layer waits for a draw whose second argument is true.
    element.layers[0].dirtyState = 1;
    element.draw(target.canvas(), false);
    EXPECT_EQ(element.runs[0], 1);
    element.draw(target.canvas(), true);
    EXPECT_EQ(element.runs[0], 2);
}

TEST(QVNSketch, HitTestIncludesTheRightAndBottomEdges)
{
    TestElement element(2); // 54 x 54
    struct Case
    {
        float x, y;
        bool hit;
    };
    for (const Case& c : { Case { 0, 0, true }, Case { 54, 54, true }, Case { 54.01f, 10, false }, Case { 10, -0.01f, false },
                           Case { 27, 27, true } })
        EXPECT_EQ(element.hitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST(QVNSketch, DisablingTwiceRestylesOnceAndParameterDisablingKeepsItDimmed)
{
    TestElement element(2);
    element.setDisabled(true);
    EXPECT_TRUE(element.dimmed);
    EXPECT_TRUE(element.restyle);
    element.restyle = false;
    element.setDisabled(true);
    EXPECT_FALSE(element.restyle);

    // Two separate causes dim the element, and it stays dimmed while either holds. restyle is
    // raised only when the combined result changes, so clearing the first cause below raises
    // nothing.
    element.setDisabledByParameters(true);
    EXPECT_FALSE(element.restyle); // already dimmed
    element.setDisabled(false);
    EXPECT_TRUE(element.dimmed);
    EXPECT_FALSE(element.restyle);
    element.setDisabledByParameters(false);
    EXPECT_FALSE(element.dimmed);
    EXPECT_TRUE(element.restyle);
}

TEST(QVNSketch, ADimmedElementCompositesAtAlpha102AndHiddenLayersNotAtAll)
{
    TestElement element(2);
    element.install(0, [](SkCanvas* c) { fillWith(c, SK_ColorWHITE); });

    RasterTarget plain(54, 54);
    element.draw(plain.canvas(), false);
    EXPECT_EQ(RasterTarget::alpha(plain.at(20, 20)), 255);

    element.setDisabled(true);
    RasterTarget dimmed(54, 54);
    const int before = dimmed.canvas()->getSaveCount();
    element.draw(dimmed.canvas(), false);
    EXPECT_EQ(dimmed.canvas()->getSaveCount(), before);
    // Pixels are premultiplied, so white at alpha 102 has 102, or 0x66, in all four channels.
    EXPECT_EQ(dimmed.at(20, 20), 0x66666666u);

    element.setLayersHidden(true);
    EXPECT_TRUE(element.fullRedraw);
    EXPECT_TRUE(element.allLayersHidden());
    RasterTarget hidden(54, 54);
    element.draw(hidden.canvas(), false);
    EXPECT_EQ(hidden.at(20, 20), 0u);
}

// The owner hides or shows on every value change: the same state again must not redraw clean layers.
TEST(QVNSketch, OnlyAChangedHiddenStateRedrawsEveryLayer)
{
    TestElement element(2);
    element.install(0, [](SkCanvas* c) { fillWith(c, SK_ColorWHITE); });
    element.install(1, [](SkCanvas* c) { fillWith(c, SK_ColorBLUE); });
    RasterTarget target(54, 54);
    element.draw(target.canvas(), false);

    struct Step
    {
        bool hidden, redrawn;
    };
    // The draw before the loop counts as run 1. A change of state runs both layers even when it
    // hides them, so the count ends at 3.
    int runs = 1;
    for (const Step& step : { Step { false, false }, Step { true, true }, Step { true, false }, Step { false, true },
                              Step { false, false } })
    {
        element.fullRedraw = false; // as a drawn frame leaves it
        element.setLayersHidden(step.hidden);
        EXPECT_EQ(element.fullRedraw, step.redrawn) << step.hidden;
        EXPECT_EQ(element.allLayersHidden(), step.hidden);
        RasterTarget frame(54, 54);
        element.draw(frame.canvas(), false);
        runs += step.redrawn ? 1 : 0;
        EXPECT_EQ(element.runs[0], runs) << step.hidden;
        EXPECT_EQ(element.runs[1], runs) << step.hidden;
        EXPECT_EQ(frame.at(20, 20), step.hidden ? 0u : 0xff0000ffu);
    }
}

TEST(QVNSketch, LayerSurfacesCarryTheTargetTransformAndReleaseKeepsThePixels)
{
    TestElement element(2);
    element.install(0, [](SkCanvas* c) {
        SkPaint paint;
        paint.setColor(SK_ColorBLUE);
        c->drawRect(SkRect::MakeXYWH(0, 0, 5, 5), paint);
    });
    RasterTarget target(54, 54);
    target.canvas()->scale(2, 2);
    element.draw(target.canvas(), false);
    // At scale 2 the 5 by 5 square covers pixels 0 to 9 on each axis, so 9 is blue and 10 is
    // empty.
    EXPECT_EQ(target.at(9, 9), 0xff0000ffu);
    EXPECT_EQ(target.at(10, 10), 0u);

    element.releaseSurfaces();
    EXPECT_EQ(element.layers[0].surface, nullptr);
    EXPECT_FALSE(element.layers[0].pixels.empty());
}
