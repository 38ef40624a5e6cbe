/*
 * Checks the canvas in two ways. Pixel tests draw small scenes into a fresh TestRaster and read
 * back words laid out as 0xAARRGGBB with premultiplied colour, exact where edges meet whole pixels
 * and within one or two steps where blending rounds. Structure tests give the canvas a
 * RecordingDevice and compare save counts, matrices and the order of logged calls instead. The
 * rest cover when surfaces can be made and how path effects respond to seed and phase.
 */
#include "ui/sk/PixelCheck.h"
#include "RecordingDevice.h"

#include "ui/sk/GrDirectContext.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkSurface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Adding 127 before dividing rounds to the nearest step. For 0x80FF0000, (255 * 128 + 127) / 255
// is 128, giving 0x80800000.
constexpr uint32_t premul(SkColor c)
{
    const uint32_t a = SkColorGetA(c);
    const auto p = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (p(SkColorGetR(c)) << 16) | (p(SkColorGetG(c)) << 8) | p(SkColorGetB(c));
}

int maxChannelDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int s = 0; s < 32; s += 8)
        worst = std::max(worst, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return worst;
}

SkPaint fillPaint(SkColor c, bool aa = true)
{
    SkPaint p;
    p.setColor(c);
    p.setAntiAlias(aa);
    return p;
}

TEST(SkCanvasPixels, MemoryHoldsPremultipliedBgra)
{
    TestRaster r(2, 1);
    r.canvas()->clear(0x80FF0000);
    // Read as bytes, not as a word, to pin the order in memory: blue, green, red, alpha. Red 0xFF
    // at alpha 0x80 is stored as 0x80.
    const uint8_t* b = r.bytes(0, 0);
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 0x80);
    EXPECT_EQ(b[3], 0x80);
}

// Opaque fills on whole device pixels give exact bytes, with or without anti-aliasing, at any
// integer scale: nothing bleeds past the edges.
TEST(SkCanvasPixels, IntegerAlignedRectFillsAreExact)
{
    struct Case
    {
        SkRect rect;
        float scale;
        bool aa;
        SkIRect device;
    };
    for (const Case c : { Case { SkRect::MakeLTRB(2, 3, 7, 9), 1, true, SkIRect::MakeLTRB(2, 3, 7, 9) },
                          Case { SkRect::MakeLTRB(2, 3, 7, 9), 1, false, SkIRect::MakeLTRB(2, 3, 7, 9) },
                          Case { SkRect::MakeLTRB(1, 1.5f, 4, 5), 2, true, SkIRect::MakeLTRB(2, 3, 8, 10) },
                          Case { SkRect::MakeLTRB(0, 0, 12, 12), 1, true, SkIRect::MakeLTRB(0, 0, 12, 12) } })
    {
        TestRaster r(12, 12);
        r.canvas()->scale(c.scale, c.scale);
        r.canvas()->drawRect(c.rect, fillPaint(0xFF3366CC, c.aa));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                // Right and bottom are exclusive. In the scaled case 1, 1.5, 4, 5 doubles to 2, 3,
                // 8, 10, so x runs from 2 to 7 and y from 3 to 9.
                const bool inside = x >= c.device.fLeft && x < c.device.fRight && y >= c.device.fTop && y < c.device.fBottom;
                ASSERT_EQ(r.at(x, y), inside ? 0xFF3366CCu : 0u) << x << "," << y << " scale " << c.scale;
            }
    }
}

TEST(SkCanvasPixels, TranslucentColoursWithinOneOfExactPremultiplication)
{
    for (const SkColor c : { 0x80FF0000u, 0x40336699u, 0x01FFFFFFu, 0xFE102030u, 0x7F7F7F7Fu })
    {
        TestRaster r(4, 4);
        r.canvas()->drawRect(SkRect::MakeWH(4, 4), fillPaint(c));
        EXPECT_LE(maxChannelDifference(r.at(1, 1), premul(c)), 1) << std::hex << c;
    }
}

// A zero-width stroke is one device pixel wide whatever the scale.
TEST(SkCanvasPixels, HairlineIsOneDevicePixelAtScaleTwo)
{
    TestRaster r(20, 20);
    r.canvas()->scale(2, 2);
    SkPaint p = fillPaint(SK_ColorBLACK);
    p.setStyle(SkPaint::kStroke_Style);
    p.setStrokeWidth(0);
    // 5.25 at scale 2 is 10.5, the centre of row 10, so a line one pixel wide fills that row and
    // no other.
    r.canvas()->drawLine(1, 5.25f, 9, 5.25f, p);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(r.at(10, y), y == 10 ? 0xFF000000u : 0u) << y;
    // A stroke of width 1 at scale 2 covers two rows.
    TestRaster wide(20, 20);
    wide.canvas()->scale(2, 2);
    p.setStrokeWidth(1);
    // Centred on 10 in device pixels and two wide, it spans 9 to 11, which is rows 9 and 10.
    wide.canvas()->drawLine(1, 5, 9, 5, p);
    EXPECT_EQ(wide.at(10, 9), 0xFF000000u);
    EXPECT_EQ(wide.at(10, 10), 0xFF000000u);
    EXPECT_EQ(wide.at(10, 8), 0u);
    EXPECT_EQ(wide.at(10, 11), 0u);
}

// kSrc and kClear under an anti-aliased clip blend by the clip's coverage: a half-covered pixel gets
// half of each.
TEST(SkCanvasPixels, SourceAndClearBlendByClipCoverage)
{
    for (const SkBlendMode mode : { SkBlendMode::kSrc, SkBlendMode::kClear })
    {
        TestRaster r(6, 1);
        r.canvas()->clear(SK_ColorBLUE);
        // The left edge cuts pixel 2 in half; pixel 1 is outside the clip and pixel 4 wholly
        // inside, which gives the two pure values to average.
        r.canvas()->clipRect(SkRect::MakeLTRB(2.5f, 0, 6, 1), true);
        r.canvas()->drawColor(0x80FF0000, mode);
        const uint32_t full = mode == SkBlendMode::kSrc ? premul(0x80FF0000) : 0u;
        EXPECT_EQ(r.at(1, 0), 0xFF0000FFu);
        EXPECT_EQ(r.at(4, 0), full);
        const uint32_t half = r.at(2, 0);
        for (int shift = 0; shift < 32; shift += 8)
        {
            // For kSrc, alpha is (255 + 128) / 2 = 191 and blue 255 / 2 = 127; for kClear full is
            // 0, so the blue background just halves.
            const int expected = (int((0xFF0000FFu >> shift) & 0xff) + int((full >> shift) & 0xff)) / 2;
            EXPECT_NEAR(int((half >> shift) & 0xff), expected, 2) << "channel " << shift / 8;
        }
    }
}

TEST(SkCanvasPixels, ClipDifferenceKeepsTheShapeUntouched)
{
    TestRaster r(10, 10);
    r.canvas()->clipRect(SkRect::MakeLTRB(3, 3, 7, 7), SkClipOp::kDifference, false);
    r.canvas()->drawColor(SK_ColorRED);
    EXPECT_EQ(r.at(5, 5), 0u);
    EXPECT_EQ(r.at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(r.at(7, 5), 0xFFFF0000u);
}

// A layer is composited as one group: where two opaque rectangles overlap, the result is the same as
// where only one is.
TEST(SkCanvasPixels, LayerAlphaAppliesToTheGroup)
{
    TestRaster r(10, 4);
    r.canvas()->saveLayerAlpha(nullptr, 128);
    r.canvas()->drawRect(SkRect::MakeLTRB(0, 0, 6, 4), fillPaint(SK_ColorRED));
    r.canvas()->drawRect(SkRect::MakeLTRB(4, 0, 10, 4), fillPaint(SK_ColorRED));
    r.canvas()->restore();
    // Pixel 5 lies under both rectangles and pixel 1 under one. Alpha applied to each rectangle on
    // its own would make the overlap about three quarters opaque.
    EXPECT_EQ(r.at(5, 1), r.at(1, 1));
    EXPECT_EQ(r.at(8, 1), r.at(1, 1));
    EXPECT_LE(maxChannelDifference(r.at(1, 1), premul(0x80FF0000)), 1);
}

TEST(SkSurface, DrawCopiesPixelsAtAnOffsetWithThePaintAlpha)
{
    TestRaster source(2, 2);
    source.canvas()->clear(SK_ColorGREEN);
    TestRaster target(6, 6);
    SkPaint half;
    half.setAlpha(128);
    // Two pixels square at offset 3, 1 covers x 3 and 4, y 1 and 2; the probes at x 2 and 5 sit
    // just outside.
    source.skSurface().draw(target.canvas(), 3, 1, SkSamplingOptions(), &half);
    EXPECT_EQ(target.at(2, 1), 0u);
    EXPECT_LE(maxChannelDifference(target.at(3, 1), premul(0x8000FF00)), 1);
    EXPECT_LE(maxChannelDifference(target.at(4, 2), premul(0x8000FF00)), 1);
    EXPECT_EQ(target.at(5, 2), 0u);
}

TEST(SkSurface, MakeRasterDirectRefusesUnusableMemory)
{
    std::vector<uint32_t> memory(64);
    const SkImageInfo info = SkImageInfo::MakeN32Premul(8, 8);
    // Eight pixels of four bytes need 32 bytes a row: 28 is too short, and 34 is not a whole
    // number of pixels. Null memory and a zero width are refused as well.
    EXPECT_NE(SkSurface::MakeRasterDirect(info, memory.data(), 32), nullptr);
    EXPECT_EQ(SkSurface::MakeRasterDirect(info, memory.data(), 28), nullptr);
    EXPECT_EQ(SkSurface::MakeRasterDirect(info, memory.data(), 34), nullptr);
    EXPECT_EQ(SkSurface::MakeRasterDirect(info, nullptr, 32), nullptr);
    EXPECT_EQ(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(0, 8), memory.data(), 32), nullptr);
}

TEST(SkSurface, GpuModeNeedsAContext)
{
    // No OpenGL context is current in this test.
    EXPECT_EQ(GrDirectContext::MakeGL(), nullptr);
    const SkImageInfo info = SkImageInfo::MakeN32Premul(8, 8);
    EXPECT_EQ(SkSurface::MakeRenderTarget(nullptr, SkBudgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin, nullptr), nullptr);
    const auto raster = SkSurface::MakeRaster(info);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->getCanvas()->recordingContext(), nullptr);
    EXPECT_EQ(raster->getCanvas()->getSurface(), raster.get());
    EXPECT_EQ(raster->getCanvas()->getBaseLayerSize().width(), 8);
}

TEST(SkCanvasStructure, SaveCountsLayersAndRestoreToCount)
{
    std::vector<std::string> log;
    SkCanvas canvas(std::make_unique<RecordingDevice>(log));
    EXPECT_EQ(canvas.getSaveCount(), 1);
    canvas.restore();
    EXPECT_TRUE(log.empty()) << "restore at count 1 does nothing";
    // save returns the count from before it, which is the value to hand to restoreToCount to undo
    // it.
    EXPECT_EQ(canvas.save(), 1);
    canvas.translate(5, 0);
    EXPECT_EQ(canvas.saveLayerAlpha(nullptr, 128), 2);
    canvas.scale(2, 2);
    canvas.drawRect(SkRect::MakeWH(1, 1), SkPaint());
    EXPECT_EQ(canvas.save(), 3);
    EXPECT_EQ(canvas.getSaveCount(), 4);
    // Goes from 4 to 2 by undoing the plain save, then the layer. The translation was made at
    // count 2, before the layer, so it stays while the scale goes.
    canvas.restoreToCount(2);
    EXPECT_EQ(canvas.getSaveCount(), 2);
    EXPECT_EQ(canvas.getTotalMatrix(), SkMatrix::Translate(5, 0));
    // A target below 1 stops at 1, so this adds one restore.
    canvas.restoreToCount(-3);
    EXPECT_EQ(canvas.getSaveCount(), 1);
    EXPECT_TRUE(canvas.getTotalMatrix().isIdentity());
    const std::vector<std::string> expected { "save", "saveLayer 128", "draw rect", "save", "restore", "restoreLayer", "restore" };
    EXPECT_EQ(log, expected);
}

TEST(SkCanvasStructure, LocalToDeviceCarriesTheScaleInElementZero)
{
    std::vector<std::string> log;
    SkCanvas canvas(std::make_unique<RecordingDevice>(log));
    canvas.translate(3, 4);
    canvas.scale(2, 2);
    const SkM44 m = canvas.getLocalToDevice();
    EXPECT_EQ(m[0], 2);
    // The scale comes after the translation and so leaves it alone: x maps to 2x + 3 and y to 2y +
    // 4.
    EXPECT_EQ(m.rc(0, 3), 3);
    EXPECT_EQ(m.asM33(), SkMatrix::MakeAll(2, 0, 3, 0, 2, 4));
}

TEST(SkPathEffects, ShakeIsDeterministicPerSeed)
{
    const auto draw = [](uint32_t seed) {
        TestRaster r(40, 40);
        SkPaint p = fillPaint(SK_ColorBLACK);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        p.setPathEffect(SkDiscretePathEffect::Make(3, 2, seed));
        r.canvas()->drawCircle(20, 20, 12, p);
        return r.words();
    };
    EXPECT_EQ(draw(0), draw(0));
    EXPECT_NE(draw(0), draw(1));
}

TEST(SkPathEffects, DashPhaseShiftsTheStrokePattern)
{
    const auto row = [](float phase) {
        TestRaster r(24, 3);
        SkPaint p = fillPaint(SK_ColorBLACK, false);
        p.setStyle(SkPaint::kStroke_Style);
        p.setStrokeWidth(1);
        // Four on and four off repeat every 8 units. Without anti-aliasing, and with the line
        // filling row 1 exactly, a pixel is either on or off.
        const SkScalar intervals[] = { 4, 4 };
        p.setPathEffect(SkDashPathEffect::Make(intervals, 2, phase));
        r.canvas()->drawLine(0, 1.5f, 24, 1.5f, p);
        std::string on;
        for (int x = 0; x < 24; ++x)
            on += r.at(x, 1) != 0 ? '#' : '.';
        return on;
    };
    EXPECT_EQ(row(0), "####....####....####....");
    EXPECT_EQ(row(2), "##....####....####....##");
    // Phase 10 is one whole period of 8 plus 2, so the row equals that of phase 2: two pixels left
    // of the first dash, then the gap.
    EXPECT_EQ(row(10), "##....####....####....##");
}
}
