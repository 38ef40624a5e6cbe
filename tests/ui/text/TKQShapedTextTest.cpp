/*
 * Checks TKQShapedText, which shapes one line at a point into a blob and a box, then draws it into
 * an area with an optional outline. Features and widths are read from the shaped result, the order
 * of stroke and fill from a SpyDevice log, and drawAlignedText from pixels. Shape must come before
 * draw, and shaping again replaces the earlier line.
 */
#include "ui/sk/PixelCheck.h"
#include "SpyDevice.h"
#include "base/TextTestSandbox.h"

#include "ui/text/TKQFontKinds.h"
#include "ui/text/TKQShapedText.h"

#include <gtest/gtest.h>

// Shaped single lines: features per kind, the cap-height box, alignment in an area and the outline
// drawn under the fill.
namespace
{

TKQTextStyle styleOf(TKQFontKind kind, TKQTextAlign alignment, float size, int32_t outline = 0)
{
    return TKQTextStyle(kind, 0xff203d55, alignment, 0xfff0b040, outline, size);
}

float widthOf(const TKQShapedText& t) { return t.bounds[2] - t.bounds[0]; }
} // namespace

TEST(TKQShapedText, NarrowNumbersUseTheirOwnDigits)
{
    const auto ss01 = shapingFeatures(TKQFontKind::narrowNumbers);
    ASSERT_EQ(ss01.size(), 1u);
    EXPECT_EQ(ss01[0].tag, SkSetFourByteTag('s', 's', '0', '1'));
    // The end bounds the stretch of text a feature covers, so ss01 and tnum reach 100 while kern
    // reaches 1000.
    EXPECT_EQ(ss01[0].end, 100u);
    using Kind = TKQFontKind;
    for (Kind kind : { Kind::textRegular, Kind::numbers, Kind::pluginSymbols, Kind::customEmbedded, static_cast<Kind>(20) })
    {
        const auto features = shapingFeatures(kind);
        ASSERT_EQ(features.size(), 2u);
        EXPECT_EQ(features[0].tag, SkSetFourByteTag('t', 'n', 'u', 'm'));
        EXPECT_EQ(features[0].end, 100u);
        EXPECT_EQ(features[1].tag, SkSetFourByteTag('k', 'e', 'r', 'n'));
        EXPECT_EQ(features[1].end, 1000u);
    }

    TKQShapedText numbers, narrow;
    numbers.shape("0123456789", styleOf(TKQFontKind::numbers, TKQTextAlign::centre, 10), { 0, 0 });
    narrow.shape("0123456789", styleOf(TKQFontKind::narrowNumbers, TKQTextAlign::centre, 10), { 0, 0 });
    // The tolerance is one percent of the wide width: if the ten digits measured 60, the narrow
    // ones must come to 42, give or take 0.6.
    EXPECT_NEAR(widthOf(narrow), widthOf(numbers) * 0.7f, widthOf(numbers) * 0.01f);
    // The Bit Scope's digits: the embedded numbers font, not a fallback face.
    ASSERT_TRUE(numbers.blob);
    for (const auto& run : numbers.blob->runs())
        EXPECT_EQ(run.font.getTypeface(), typefaceForKind(TKQFontKind::numbers).get());
}

TEST(TKQShapedText, BoxRisesByTheCapHeightFromTheBaseline)
{
    TKQShapedText t;
    t.shape("16 BIT", styleOf(TKQFontKind::numbers, TKQTextAlign::left, 20), { 5, 40 });
    EXPECT_FLOAT_EQ(t.bounds[0], 5);
    // 700 / 1000 * 20 = 14, so the top is at 26. The box follows the cap height and not the ascent
    // of the font.
    EXPECT_FLOAT_EQ(t.bounds[1], 40 - 14); // cap height 700 of 1000 at 20 points
    EXPECT_FLOAT_EQ(t.bounds[3], 40);
    EXPECT_GT(t.bounds[2], 40);
    ASSERT_TRUE(t.blob);
    EXPECT_EQ(t.blob->runs().front().utf8, "16 BIT");

    TKQShapedText empty;
    empty.shape("", styleOf(TKQFontKind::textRegular, TKQTextAlign::left, 20), { 3, 4 });
    EXPECT_FALSE(empty.blob);
    // Empty text collapses the box to the origin, with no blob to draw.
    EXPECT_EQ(empty.bounds, (std::array<float, 4> { 3, 4, 3, 4 }));
}

TEST(TKQShapedText, OutlineIsStrokedBeforeTheFillAtTheSamePoint)
{
    std::vector<SpyDevice::Draw> draws;
    // The canvas owns the spy, and the spy refers to the log, so the log is declared first and
    // destroyed last.
    SkCanvas canvas(std::make_unique<SpyDevice>(draws));
    TKQShapedText t;
    t.shape("PASS", styleOf(TKQFontKind::numbers, TKQTextAlign::centre, 20, 2), { 0, 0 });
    const auto box = t.draw(&canvas, { 0, 0 }, { 0, 0 }, { 200, 40 });
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].style, SkPaint::kStroke_Style);
    EXPECT_EQ(draws[0].colour, 0xfff0b040u);
    EXPECT_EQ(draws[1].style, SkPaint::kFill_Style);
    EXPECT_EQ(draws[1].colour, 0xff203d55u);
    // The spy logs the path's own bounds without the stroke width, so the two match exactly when
    // the outline and the fill share a position, even with an outline of 2.
    EXPECT_EQ(draws[0].bounds, draws[1].bounds);
    // Centred in the area: the cap-height box sits in the middle.
    EXPECT_NEAR((box[0] + box[2]) * 0.5f, 100, 0.01f);
    EXPECT_NEAR((box[1] + box[3]) * 0.5f, 20, 0.01f);

    draws.clear();
    t.shape("PASS", styleOf(TKQFontKind::numbers, TKQTextAlign::centre, 20, 0), { 0, 0 });
    // The area doesn't matter here: with an outline width of 0 the stroke is skipped and one fill
    // remains.
    t.draw(&canvas, { 0, 0 }, {}, {});
    EXPECT_EQ(draws.size(), 1u);
}

TEST(TKQShapedText, AlignedTextHasNoTopAlignment)
{
    const auto render = [](int32_t vertical, TKQTextAlign alignment) {
        TestRaster r(120, 40);
        r.canvas()->clear(SK_ColorWHITE);
        drawAlignedText(r.canvas(), "24 BIT", styleOf(TKQFontKind::numbers, alignment, 14), vertical, { 10, 5 }, { 110, 35 });
        return r.words();
    };
    // Vertical 0 gives the same pixels as 1, the middle, whereas TKQParagraph::draw takes 0 as
    // top.
    EXPECT_EQ(render(0, TKQTextAlign::centre), render(1, TKQTextAlign::centre));
    EXPECT_NE(render(2, TKQTextAlign::centre), render(1, TKQTextAlign::centre));
    EXPECT_NE(render(1, TKQTextAlign::left), render(1, TKQTextAlign::right));

    TestRaster r(240, 60);
    r.canvas()->clear(SK_ColorWHITE);
    drawAlignedText(r.canvas(), "24 BIT", styleOf(TKQFontKind::numbers, TKQTextAlign::left, 14), 1, { 10, 5 }, { 230, 30 });
    // The two lines use areas that meet at y = 30, and the symbol is centred over both, so one
    // golden image covers left, right and centre.
    drawAlignedText(r.canvas(), "0123456789", styleOf(TKQFontKind::narrowNumbers, TKQTextAlign::right, 14), 2, { 10, 30 }, { 230, 55 });
    drawAlignedText(r.canvas(), "\xEE\x84\x84", styleOf(TKQFontKind::symbols, TKQTextAlign::centre, 20), 1, { 10, 5 }, { 230, 55 });
    EXPECT_GOLDEN(r, "text/aligned_numbers");
}
