#include "ui/sk/PixelCheck.h"

#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkImageFilter.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkShader.h"

#include <gtest/gtest.h>

// Scenes of each effect, compared with goldens that were looked at.
namespace
{
SkPaint paintOf(SkColor c, SkPaint::Style style = SkPaint::kFill_Style, float width = 0)
{
    SkPaint p;
    p.setAntiAlias(true);
    p.setColor(c);
    p.setStyle(style);
    p.setStrokeWidth(width);
    return p;
}

TEST(SkEffectsGolden, DashWithPhaseOnFillAndStroke)
{
    TestRaster r(160, 80);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    const SkScalar intervals[] = { 10, 5 };

    // Fill: a dashed circle fills the chords of its on-intervals.
    SkPaint fill = paintOf(0xFF2060A0);
    fill.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
    c->drawCircle(40, 40, 30, fill);

    // Stroke: the same pattern on a rounded rectangle, started 6 units into it.
    SkPaint stroke = paintOf(0xFFC04020, SkPaint::kStroke_Style, 3);
    stroke.setPathEffect(SkDashPathEffect::Make(intervals, 2, 6));
    c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(90, 12, 150, 68), 8, 8), stroke);
    EXPECT_GOLDEN(r, "dash_phase_fill_stroke");
}

TEST(SkEffectsGolden, ShakeWithSeedZero)
{
    TestRaster r(120, 60);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    SkPaint line = paintOf(0xFF303030, SkPaint::kStroke_Style, 1);
    line.setPathEffect(SkDiscretePathEffect::Make(3, 1.2f, 0));
    c->drawLine(8, 15, 112, 15, line);
    SkPaint blob = paintOf(0xFF3FA7E0);
    blob.setPathEffect(SkDiscretePathEffect::Make(4, 2, 0));
    c->drawCircle(60, 38, 16, blob);
    EXPECT_GOLDEN(r, "shake_seed0");
}

// Four panels: sigma 2 and 6 (rows) at scale 1 and 2 (columns). The blur reaches past the shape;
// each panel's clip cuts it only when composited.
TEST(SkEffectsGolden, BlurSigmaTwoAndSixAtScaleOneAndTwo)
{
    TestRaster r(200, 200);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    int row = 0;
    for (const float sigma : { 2.0f, 6.0f })
    {
        int column = 0;
        for (const float scale : { 1.0f, 2.0f })
        {
            c->save();
            c->clipRect(SkRect::MakeXYWH(column * 100.0f, row * 100.0f, 100, 100));
            c->translate(column * 100.0f, row * 100.0f);
            c->scale(scale, scale);
            SkPaint p = paintOf(0xFF1E6FA8);
            p.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, sigma));
            c->drawRect(SkRect::MakeXYWH(50 / scale - 12, 50 / scale - 12, 24, 24), p);
            c->restore();
            ++column;
        }
        ++row;
    }
    EXPECT_GOLDEN(r, "blur_sigma2_sigma6_scale1_scale2");
}

TEST(SkEffectsGolden, ClampedGradients)
{
    TestRaster r(160, 60);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    // Linear: the colour holds beyond both end points.
    const SkPoint pts[2] = { { 40, 0 }, { 80, 0 } };
    const SkColor colors[2] = { 0xFF4FB3EA, 0xFF1E6FA8 };
    SkPaint linear = paintOf(SK_ColorBLACK);
    linear.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
    c->drawRect(SkRect::MakeLTRB(4, 4, 116, 56), linear);
    // Radial, at half paint alpha, over the linear one.
    const SkColor ring[2] = { 0xFFD03030, 0x00D03030 };
    SkPaint radial = paintOf(SK_ColorBLACK);
    radial.setShader(SkGradientShader::MakeRadial({ 130, 30 }, 24, ring, nullptr, 2, SkTileMode::kClamp));
    radial.setAlphaf(0.5f);
    c->drawRect(SkRect::MakeLTRB(100, 4, 156, 56), radial);
    EXPECT_GOLDEN(r, "gradient_clamped");
}

// A translucent backdrop set with kSrc inside an anti-aliased rounded clip, and a ring cleared with
// kClear: both blend by coverage at the edges.
TEST(SkEffectsGolden, ClearRingAndSourceBackdropUnderAntiAliasedClip)
{
    TestRaster r(100, 100);
    SkCanvas* c = r.canvas();
    c->clear(0xFFE6E9ED);
    c->save();
    c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(10.5f, 10.5f, 89.5f, 89.5f), 14, 14), true);
    c->drawColor(0x99264864, SkBlendMode::kSrc);
    c->restore();
    SkPaint ring = paintOf(SK_ColorBLACK, SkPaint::kStroke_Style, 5);
    ring.setBlendMode(SkBlendMode::kClear);
    c->drawCircle(50, 50, 24.3f, ring);
    EXPECT_GOLDEN(r, "clear_ring_src_backdrop");
}

TEST(SkEffectsGolden, SaveLayerAlphaHalf)
{
    TestRaster r(100, 60);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    c->drawRect(SkRect::MakeLTRB(0, 25, 100, 35), paintOf(SK_ColorBLACK));
    c->saveLayerAlpha(nullptr, 128);
    c->drawCircle(35, 30, 22, paintOf(0xFFD03030));
    c->drawCircle(65, 30, 22, paintOf(0xFF3060D0));
    c->restore();
    EXPECT_GOLDEN(r, "save_layer_alpha_128");
}

TEST(SkEffectsGolden, DropShadowOnALayer)
{
    TestRaster r(120, 80);
    SkCanvas* c = r.canvas();
    c->clear(SK_ColorWHITE);
    c->scale(2, 2);
    SkPaint layer;
    layer.setImageFilter(SkImageFilters::DropShadow(2, 3, 3, 3, 0x99000000, nullptr));
    c->saveLayer(nullptr, &layer);
    c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(12, 8, 48, 30), 4, 4), paintOf(0xFF4FB3EA));
    c->restore();
    EXPECT_GOLDEN(r, "drop_shadow");
}
}
