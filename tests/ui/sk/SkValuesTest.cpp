/*
 * Unit tests for the drawing value types: colours, matrices, rectangles, paths, contour
 * measurement, rounded rectangles, and the factories for effects and shaders. Each test builds its
 * own objects, so the tests share no state and can run in any order. Results that are simple
 * numbers are compared exactly, while curve geometry and matrix inversion get a tolerance.
 * Factories signal refusal by returning null, and path construction does so by returning an empty
 * path.
 */
#include "ui/sk/SkColor.h"
#include "ui/sk/SkMaskFilter.h"
#include "ui/sk/SkMatrix.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/SkPathEffect.h"
#include "ui/sk/SkPathMeasure.h"
#include "ui/sk/SkRRect.h"
#include "ui/sk/SkShader.h"
#include "ui/sk/impl/CairoPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
TEST(SkColor4f, ToSkColorClampsAndRoundsHalfUp)
{
    struct Case
    {
        float channel;
        U8CPU byte;
    };
    // Scaling by 255 turns 0.5 into 127.5, which must go up to 128, and 0.4 into 102. Values
    // outside 0 to 1 must stick at 0 or 255 rather than wrap around in the byte.
    for (const Case c : { Case { 0.5f, 128 }, Case { 0.4f, 102 }, Case { 0.0f, 0 }, Case { 1.0f, 255 },
                          Case { -0.3f, 0 }, Case { 1.7f, 255 } })
    {
        // Red and alpha get the same value, which also shows that the conversion does not multiply
        // colour by alpha: half red at half alpha stays 128 in both.
        const SkColor color = SkColor4f { c.channel, 0, 0, c.channel }.toSkColor();
        EXPECT_EQ(SkColorGetR(color), c.byte) << c.channel;
        EXPECT_EQ(SkColorGetA(color), c.byte) << c.channel;
    }
}

TEST(SkMatrix, ComposesMapsAndInverts)
{
    // Translate after scaling: preConcat applies its argument first.
    SkMatrix m = SkMatrix::Translate(10, 20);
    m.preConcat(SkMatrix::Scale(2, 3));
    // Scaling takes (1, 1) to (2, 3), then the translation gives (12, 23). The opposite order
    // would give (22, 63).
    EXPECT_EQ(m.mapXY(1, 1), (SkPoint { 12, 23 }));

    const SkMatrix r = SkMatrix::RotateDeg(90, { 5, 5 });
    // Relative to the pivot (5, 5) the point is (5, 0). A quarter turn makes that (0, 5), hence
    // (5, 10).
    EXPECT_EQ(r.mapXY(10, 5), (SkPoint { 5, 10 }));

    SkMatrix inverse;
    ASSERT_TRUE(m.invert(&inverse));
    const SkPoint back = inverse.mapPoint(m.mapXY(-3, 7));
    EXPECT_NEAR(back.fX, -3, 1e-5);
    EXPECT_NEAR(back.fY, 7, 1e-5);
    // A zero scale flattens the x axis, so the determinant is 0 and no inverse exists.
    EXPECT_FALSE(SkMatrix::Scale(0, 1).invert(&inverse));
    EXPECT_EQ(SkMatrix::Scale(2, 3).mapRect(SkRect::MakeLTRB(1, 1, 2, 2)), SkRect::MakeLTRB(2, 3, 4, 6));
}

TEST(SkRect, JoinIntersectAndRoundOut)
{
    SkRect r = SkRect::MakeXYWH(0, 0, 10, 10);
    r.join(SkRect::MakeLTRB(5, 5, 20, 12));
    EXPECT_EQ(r, SkRect::MakeLTRB(0, 0, 20, 12));
    r.join(SkRect::MakeEmpty());
    EXPECT_EQ(r, SkRect::MakeLTRB(0, 0, 20, 12));
    // The overlap takes the larger left and top and the smaller right and bottom: left 15, top 0,
    // right 20, bottom 5.
    EXPECT_TRUE(r.intersect(SkRect::MakeLTRB(15, -5, 30, 5)));
    EXPECT_EQ(r, SkRect::MakeLTRB(15, 0, 20, 5));
    // With no overlap the call returns false and must leave the rectangle as it was.
    EXPECT_FALSE(r.intersect(SkRect::MakeLTRB(30, 30, 40, 40)));
    EXPECT_EQ(r, SkRect::MakeLTRB(15, 0, 20, 5));
    // Left and top round down and right and bottom round up, so -0.5 becomes -1 and 2.1 becomes 3,
    // while the whole number 3.0 stays put.
    const SkIRect out = SkRect::MakeLTRB(0.5f, -0.5f, 2.1f, 3.0f).roundOut();
    EXPECT_EQ(out.fLeft, 0);
    EXPECT_EQ(out.fTop, -1);
    EXPECT_EQ(out.fRight, 3);
    EXPECT_EQ(out.fBottom, 3);
}

TEST(SkPath, MakeRejectsInconsistentInput)
{
    const SkPoint pts[5] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 5, 5 } };
    // One move and three lines use one point each and the close uses none, so exactly four points
    // are consistent.
    const uint8_t square[] = { 0, 1, 1, 1, 5 };
    // The move takes one point, the conic two and the line one. Four points therefore match,
    // leaving the absent weight as the only reason to reject.
    const uint8_t withConic[] = { 0, 3, 1 };
    const uint8_t unknownVerb[] = { 0, 9 };
    struct Case
    {
        const char* what;
        const uint8_t* verbs;
        int verbCount;
        int pointCount;
        bool empty;
    };
    for (const Case c : { Case { "consistent", square, 5, 4, false }, Case { "too few points", square, 5, 3, true },
                          Case { "too many points", square, 5, 5, true },
                          Case { "conic without weights", withConic, 3, 4, true },
                          Case { "unknown verb", unknownVerb, 2, 2, true } })
    {
        const SkPath path = SkPath::Make(pts, c.pointCount, c.verbs, c.verbCount, nullptr, 0, SkPathFillType::kWinding);
        EXPECT_EQ(path.isEmpty(), c.empty) << c.what;
    }
    const SkScalar weight = 0.5f;
    EXPECT_FALSE(SkPath::Make(pts, 4, withConic, 3, &weight, 1, SkPathFillType::kWinding).isEmpty());
}

TEST(SkPath, BoundsContainsAndCloseRules)
{
    SkPath path;
    path.moveTo(0, 0).cubicTo(0, 20, 10, 20, 10, 0).close();
    // These bounds enclose the control points, so the bottom is 20 although the curve itself never
    // gets there.
    EXPECT_EQ(path.getBounds(), SkRect::MakeLTRB(0, 0, 10, 20));
    // The curve's extremum is 3/4 of the control height.
    const SkRect tight = path.computeTightBounds();
    EXPECT_NEAR(tight.fBottom, 15.0f, 0.01f);
    EXPECT_TRUE(path.contains(5, 10));
    // The point lies inside the control-point bounds but below the curve, so a bounds check alone
    // would give the wrong answer.
    EXPECT_FALSE(path.contains(5, 17));

    // A line after close starts again at the last move point.
    SkPath reopened;
    reopened.moveTo(1, 2).lineTo(5, 2).close().lineTo(1, 9);
    // The fifth verb is a move inserted before the last line. The close stores no point, so that
    // move's point has index 2.
    ASSERT_EQ(reopened.countVerbs(), 5);
    EXPECT_EQ(reopened.verbs()[3], SkPathVerb::kMove);
    EXPECT_EQ(reopened.getPoint(2), (SkPoint { 1, 2 }));

    SkPath holes;
    holes.addRect(SkRect::MakeLTRB(0, 0, 10, 10)).addRect(SkRect::MakeLTRB(3, 3, 7, 7));
    // Both rectangles wind the same way, giving (5, 5) a winding count of 2: inside under the
    // winding rule, outside under even-odd. The point (1, 5) is only in the outer one and stays
    // inside.
    EXPECT_TRUE(holes.contains(5, 5));
    holes.setFillType(SkPathFillType::kEvenOdd);
    EXPECT_FALSE(holes.contains(5, 5));
    EXPECT_TRUE(holes.contains(1, 5));
}

// The conic is drawn as quads; every point of the true conic must lie within 0.1 of them.
TEST(SkPath, ConicSplitsIntoQuadsWithinATenthOfAPixel)
{
    // The weights cover an ellipse arc (below 1), a quarter circle (the cosine of 45 degrees) and
    // a hyperbola (above 1).
    for (const float weight : { 0.5f, 0.7071068f, 2.0f })
    {
        const SkPoint p0 { 0, 0 }, p1 { 100, 0 }, p2 { 100, 100 };
        std::vector<SkPoint> quads;
        // The output holds a control point and an end point per quad. The start point is left out,
        // so the loop below begins at p0 and carries each end point over as the next start.
        conicToQuads(p0, p1, p2, weight, 0.1, quads);
        ASSERT_GE(quads.size(), 2u);
        // Sample the quads densely.
        std::vector<SkPoint> drawn;
        SkPoint start = p0;
        for (size_t q = 0; q + 1 < quads.size(); q += 2)
        {
            for (int i = 0; i <= 200; ++i)
            {
                const double t = i / 200.0, u = 1 - t;
                drawn.push_back({ float(u * u * start.fX + 2 * u * t * quads[q].fX + t * t * quads[q + 1].fX),
                                  float(u * u * start.fY + 2 * u * t * quads[q].fY + t * t * quads[q + 1].fY) });
            }
            start = quads[q + 1];
        }
        // Distance to the drawn polyline (its points lie 1/200 of a quad apart).
        const auto distance = [&drawn](double x, double y) {
            double nearest = 1e9;
            for (size_t i = 1; i < drawn.size(); ++i)
            {
                const double ax = drawn[i - 1].fX, ay = drawn[i - 1].fY, bx = drawn[i].fX, by = drawn[i].fY;
                const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                // Projects the point onto the segment and clamps to its ends. Each quad's first
                // sample repeats the previous quad's last, so zero-length segments do occur and
                // must not be divided by.
                const double t = len2 > 0 ? std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / len2, 0.0, 1.0) : 0.0;
                nearest = std::min(nearest, std::hypot(ax + t * (bx - ax) - x, ay + t * (by - ay) - y));
            }
            return nearest;
        };
        double worst = 0;
        for (int i = 0; i <= 400; ++i)
        {
            const double t = i / 400.0, u = 1 - t;
            // A conic is a rational curve: the weighted sum of its points must be divided by this
            // sum of the weights.
            const double d = u * u + 2 * weight * u * t + t * t;
            worst = std::max(worst, distance((u * u * p0.fX + 2 * weight * u * t * p1.fX + t * t * p2.fX) / d,
                                             (u * u * p0.fY + 2 * weight * u * t * p1.fY + t * t * p2.fY) / d));
        }
        EXPECT_LT(worst, 0.1) << "weight " << weight;
    }
}

TEST(SkPathMeasure, LengthOfEachContour)
{
    SkPath path;
    path.addCircle(0, 0, 10).moveTo(0, 0).lineTo(30, 40);
    // The measure starts on the first contour without a call to nextContour. Passing false keeps
    // the open line open, so it measures 50 with no return stretch.
    SkPathMeasure measure(path, false);
    EXPECT_NEAR(measure.getLength(), 2 * M_PI * 10, 0.05);
    EXPECT_TRUE(measure.isClosed());
    ASSERT_TRUE(measure.nextContour());
    EXPECT_NEAR(measure.getLength(), 50, 1e-4);
    EXPECT_FALSE(measure.nextContour());
    // Once the contours run out, the length reads 0 instead of keeping the last value.
    EXPECT_EQ(measure.getLength(), 0);
}

TEST(SkRRect, RadiiShrinkTogetherWhenTheyDoNotFit)
{
    const SkRRect fits = SkRRect::MakeRectXY(SkRect::MakeWH(20, 10), 3, 2);
    EXPECT_EQ(fits.getSimpleRadii(), (SkVector { 3, 2 }));
    const SkRRect tooBig = SkRRect::MakeRectXY(SkRect::MakeWH(20, 10), 20, 10);
    // Two radii of 20 need 40 across a width of 20, and two of 10 need 20 across a height of 10.
    // Both are halved, giving (10, 5).
    EXPECT_EQ(tooBig.getSimpleRadii(), (SkVector { 10, 5 }));
    SkRRect inset = fits;
    inset.inset(1, 1);
    EXPECT_EQ(inset.rect(), SkRect::MakeLTRB(1, 1, 19, 9));
    // Insetting takes the same amount off the radii as off the edges.
    EXPECT_EQ(inset.getSimpleRadii(), (SkVector { 2, 1 }));
}

TEST(SkEffects, FactoriesRefuseUnusableArguments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Dash intervals come in on/off pairs, so an odd count is refused, as is a pattern whose total
    // length is zero. NaN needs its own case because comparisons such as "less than zero" are
    // false for it.
    const SkScalar good[] = { 4, 3 }, odd[] = { 4, 3, 2 }, negative[] = { 4, -1 }, zero[] = { 0, 0 }, bad[] = { nan, 1 };
    EXPECT_NE(SkDashPathEffect::Make(good, 2, 1), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(odd, 3, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(good, 0, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(negative, 2, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(zero, 2, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(bad, 2, 0), nullptr);
    EXPECT_NE(SkDiscretePathEffect::Make(3, 1.2f), nullptr);
    EXPECT_EQ(SkDiscretePathEffect::Make(0, 1), nullptr);
    EXPECT_EQ(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 0), nullptr);
    const SkPoint pts[2] = { { 0, 0 }, { 1, 0 } };
    const SkColor one[] = { SK_ColorRED };
    EXPECT_EQ(SkGradientShader::MakeLinear(pts, one, nullptr, 1, SkTileMode::kClamp), nullptr);
}

TEST(SkBlurMask, RadiusToSigma)
{
    EXPECT_FLOAT_EQ(SkBlurMask::ConvertRadiusToSigma(0), 0);
    EXPECT_FLOAT_EQ(SkBlurMask::ConvertRadiusToSigma(-2), 0);
    // The 0.5 offset applies only to positive radii: 6 gives about 3.964, while zero and negative
    // radii give exactly 0.
    EXPECT_FLOAT_EQ(SkBlurMask::ConvertRadiusToSigma(6), 0.57735f * 6 + 0.5f);
}
}
