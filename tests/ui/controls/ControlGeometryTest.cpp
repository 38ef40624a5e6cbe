/*
 * Checks the shapes and placements computed for controls by comparing plain numbers, without
 * drawing a pixel. The lock hatch and focus ring are built as Skia paths and inspected through
 * their verbs, stored points, bounds and length; dash fitting works on such a length, and text
 * placement on rectangles and a matrix. The tests share only the two path helpers below and keep
 * no state between them, so they can run in any order.
 */
#include "ui/controls/overlays/TKQFocusRingPath.h"
#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQLockHatch.h"
#include "ui/controls/parameter/TKQTextRunPlacement.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
int countVerbs(const SkPath& path, SkPathVerb verb)
{
    return static_cast<int>(std::count(path.verbs().begin(), path.verbs().end(), verb));
}

// Looks at the points stored in the path, not along its segments, so a match means a segment
// starts, ends or has a control point there. The tolerance absorbs float rounding in coordinates
// built from repeated steps.
bool hasPoint(const SkPath& path, float x, float y)
{
    return std::any_of(path.points().begin(), path.points().end(), [&](SkPoint p) {
        return std::abs(p.fX - x) < 1e-4f && std::abs(p.fY - y) < 1e-4f;
    });
}
} // namespace

TEST(TKQLockHatch, TicksAndCornerSquaresFillTheMarginOfA100By40Control)
{
    // Value area inset by 10 on every side: the margin is 6 (clamped), so 11 rows of side ticks, 35
    // columns of top and bottom ticks, and corner squares at 5.5 and 3.
    const SkPath hatch = buildLockHatch(100.0f, 40.0f, { 10.0f, 10.0f, 80.0f, 20.0f });
    // 11 rows have 10 divisions between them, each ticked on the left and the right; the columns
    // follow the same rule.
    const int sideTicks = 2 * (11 - 1);
    const int edgeTicks = 2 * (35 - 1);
    const int squares = 4 * 2;
    EXPECT_EQ(countVerbs(hatch, SkPathVerb::kMove), sideTicks + edgeTicks + squares);
    // A tick is one move and one line, a corner square one move and two lines: 20 + 68 + 16 = 104
    // lines against 96 moves.
    EXPECT_EQ(countVerbs(hatch, SkPathVerb::kLine), sideTicks + edgeTicks + 2 * squares);
    EXPECT_EQ(countVerbs(hatch, SkPathVerb::kClose), 0) << "open strokes only";

    const float rowStep = 28.0f / 11.0f;
    EXPECT_TRUE(hasPoint(hatch, 6.0f, 6.0f + rowStep));
    EXPECT_TRUE(hasPoint(hatch, 94.0f, 6.0f + 10.0f * rowStep));
    const float columnStep = 88.0f / 35.0f;
    EXPECT_TRUE(hasPoint(hatch, 6.0f + columnStep, 6.0f));
    EXPECT_TRUE(hasPoint(hatch, 6.0f + 34.0f * columnStep, 34.0f));
    for (float e : { 5.5f, 3.0f })
    {
        EXPECT_TRUE(hasPoint(hatch, e, e)) << e;
        EXPECT_TRUE(hasPoint(hatch, 100.0f - e, 40.0f - e)) << e;
    }
    EXPECT_FALSE(hasPoint(hatch, 0.5f, 0.5f)) << "squares stop below 2";
    // Equal bounds mean that strokes reach every edge of the control and none passes it.
    EXPECT_EQ(hatch.getBounds(), SkRect::MakeWH(100.0f, 40.0f));
}

TEST(TKQLockHatch, TheMarginIsHeldBetweenThreeAndSix)
{
    struct Case
    {
        TKRect valueArea;
        float margin;
    };
    const Case cases[] = {
        { { 1.0f, 1.0f, 98.0f, 38.0f }, 3.0f },  // thin margins: 3
        { { 20.0f, 2.0f, 60.0f, 36.0f }, 6.0f }, // the larger of the two margins, clamped
        { { 4.0f, 1.0f, 92.0f, 38.0f }, 4.0f },
    };
    for (const Case& c : cases)
    {
        const SkPath hatch = buildLockHatch(100.0f, 40.0f, c.valueArea);
        // The first square sits 0.5 inside the margin, so its corner reveals the margin chosen:
        // 2.5, 5.5 and 3.5 here. The next check rules out a square one step of 2.5 further in.
        EXPECT_TRUE(hasPoint(hatch, c.margin - 0.5f, c.margin - 0.5f)) << c.margin;
        EXPECT_FALSE(hasPoint(hatch, c.margin + 2.0f, c.margin + 2.0f)) << c.margin;
    }
    // Too small for ticks: only the corner squares.
    const SkPath tiny = buildLockHatch(8.0f, 8.0f, { 3.0f, 3.0f, 2.0f, 2.0f });
    // The margin is 3, so each corner has one square at 2.5; the next would be at 0, below the
    // limit of 2.
    EXPECT_EQ(countVerbs(tiny, SkPathVerb::kMove), 4);
}

TEST(TKQFocusRing, RingShapesSurroundTheValueArea)
{
    TKQFocusRingShape ring { 0, 10.0f, 20.0f, 100.0f, 30.0f, 4.0f, 3.0f };
    // The last field, 3, pushes each side of the 100 by 30 area outwards: 10 - 3, 20 - 3, 110 + 3
    // and 50 + 3.
    EXPECT_EQ(focusRingPath(ring).getBounds(), SkRect::MakeLTRB(7.0f, 17.0f, 113.0f, 53.0f));

    ring.shape = 1;
    const SkPath line = focusRingPath(ring);
    EXPECT_EQ(line.points().front(), SkPoint::Make(10.0f, 20.0f));
    EXPECT_EQ(line.points().back(), SkPoint::Make(110.0f, 50.0f));

    ring.shape = 2;
    const SkPath bracket = focusRingPath(ring);
    EXPECT_EQ(countVerbs(bracket, SkPathVerb::kConic), 2);
    // A quarter circle would need a weight of about 0.707; 0.5 makes the bracket's corners flatter
    // than that.
    EXPECT_EQ(bracket.conicWeights(), (std::vector<SkScalar> { 0.5f, 0.5f }));
    EXPECT_EQ(bracket.points().front(), SkPoint::Make(10.0f, 17.0f));
    EXPECT_EQ(bracket.points().back(), SkPoint::Make(10.0f, 53.0f));
    EXPECT_EQ(bracket.getBounds().fRight, 113.0f);

    ring.shape = 3;
    const SkPath lines = focusRingPath(ring);
    EXPECT_EQ(countVerbs(lines, SkPathVerb::kMove), 2);
    // Each line runs 103, the width of 100 plus the outset of 3 on one side.
    EXPECT_NEAR(pathLength(lines), 2.0f * 103.0f, 1e-3f);
    EXPECT_TRUE(hasPoint(lines, 113.0f, 55.0f)) << "the lower line sits 2 further down";
}

TEST(TKQFocusRing, AWholeNumberOfDashesFitsTheRing)
{
    const SkPath ring = focusRingPath({ 0, 0.0f, 0.0f, 100.0f, 29.0f, 0.0f, 3.0f });
    const float length = pathLength(ring);
    // Growing a rounded rectangle grows its corner radii too: the corners become arcs of radius 3.
    EXPECT_NEAR(length, 2.0f * (100.0f + 29.0f) + 2.0f * juce::MathConstants<float>::pi * 3.0f, 1e-2f);
    const TKQFittedDashes dashes = fitDashes(length, 4.0f, 3.0f, 0.25f);
    ASSERT_TRUE(dashes.fitted);
    const float periods = length / (dashes.on + dashes.off);
    EXPECT_NEAR(periods, std::round(periods), 1e-4f);
    // Rounding to 40 periods shortens each from 7 to about 6.92, so dash and gap shrink together
    // to about 3.96 and 2.97.
    EXPECT_EQ(std::lround(periods), 40); // 276.85 / 7 = 39.6
    EXPECT_NEAR(dashes.on / dashes.off, 4.0f / 3.0f, 1e-5f);
    // The phase argument is a fraction of the fitted period, not a length.
    EXPECT_NEAR(dashes.phase, 0.25f * (dashes.on + dashes.off), 1e-5f);

    EXPECT_FALSE(fitDashes(3.0f, 4.0f, 3.0f, 0.0f).fitted) << "shorter than half a period: drawn solid";
    EXPECT_TRUE(fitDashes(3.5f, 4.0f, 3.0f, 0.0f).fitted) << "half a period rounds up to one";
}

TEST(TKQTextRunPlacement, RunsArePlacedByTheRecordsAlignmentAndCentredVertically)
{
    const SkRect runs = SkRect::MakeLTRB(2.0f, -10.0f, 42.0f, 2.0f); // 40 x 12
    const SkRect box = SkRect::MakeXYWH(100.0f, 50.0f, 200.0f, 30.0f);
    struct Case
    {
        int32_t auxCode;
        float left;
    };
    // Left starts at 100, right at 300 - 40 = 260, and codes 0 and 3 both centre at 100 + (200 -
    // 40) / 2 = 180. The top is 50 + (30 - 12) / 2 = 59 throughout.
    const Case cases[] = { { 1, 100.0f }, { 2, 260.0f }, { 0, 180.0f }, { 3, 180.0f } };
    for (const Case& c : cases)
        EXPECT_EQ(placedTextRunsBounds(runs, TKQControl::valueTextAlignOf(c.auxCode), box),
                  SkRect::MakeXYWH(c.left, 59.0f, 40.0f, 12.0f))
            << "code " << c.auxCode;

    const SkMatrix doubled = placeTextRunsTransform(runs, TKQTextAlign::left, box, 2.0f);
    EXPECT_EQ(doubled.getScaleX(), 2.0f);
    // Scaling also doubles the runs' own offset of (2, -10), so the translation must be (96, 73)
    // for the 80 x 24 result to start at (100, 53).
    EXPECT_EQ(doubled.mapRect(runs), SkRect::MakeXYWH(100.0f, 53.0f, 80.0f, 24.0f));

    // No runs: the origin lands on the box centre.
    const SkMatrix empty = placeTextRunsTransform(SkRect::MakeEmpty(), TKQTextAlign::centre, box, 1.0f);
    EXPECT_EQ(empty.getTranslateX(), 200.0f);
    EXPECT_EQ(empty.getTranslateY(), 65.0f);
}
