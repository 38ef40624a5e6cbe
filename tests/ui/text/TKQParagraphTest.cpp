/*
 * Checks TKQParagraph from added text to painted pixels, and buildParagraphsFromRuns, which splits
 * styled runs into paragraphs. The order of calls is reset, addText, layout, then draw. Layout
 * caches its result until the text or width changes, and draw depends on that result being
 * current. Placement is judged by comparing rasters cleared to white, and grouping by reading back
 * text and style ranges.
 */
#include "ui/sk/PixelCheck.h"
#include "base/TextTestSandbox.h"

#include "ui/text/TKQParagraph.h"
#include "ui/text/TKQParagraphRuns.h"

#include <gtest/gtest.h>

// Paragraphs: layout only on change, placement in a box, the ellipsis and runs grouped by alignment.
namespace
{

TKQTextStyle styleOf(TKQFontKind kind, TKQTextAlign alignment, float size = 12)
{
    return TKQTextStyle(kind, 0xff000000, alignment, 0, 0, size);
}

const std::string longText =
    "Requantisation to fewer bits adds noise; dither makes that noise independent of the signal, and noise "
    "shaping moves it where the ear is least sensitive. Auto blanking mutes silence exactly. (200 chars)";

// Scans column by column from the left, so the first pixel that isn't opaque white gives the
// leftmost inked x. The raster must have been cleared to white first; a blank one gives -1.
int firstInkColumn(const TestRaster& r)
{
    for (int x = 0; x < r.width(); ++x)
        for (int y = 0; y < r.height(); ++y)
            if (r.at(x, y) != 0xFFFFFFFF)
                return x;
    return -1;
}
} // namespace

TEST(TKQParagraph, LaysOutOnlyWhenTextOrWidthChanged)
{
    TKQParagraph p;
    p.reset(false);
    p.layout(200);
    EXPECT_EQ(p.laidOut(), nullptr); // nothing to lay out yet
    p.addText("Sixteen bits", styleOf(TKQFontKind::textRegular, TKQTextAlign::left));
    p.layout(200);
    const auto* first = p.laidOut();
    ASSERT_NE(first, nullptr);
    p.layout(200);
    // The same pointer means the cached layout was kept. After a change the old pointer is just
    // compared, not read, as its object may be gone.
    EXPECT_EQ(p.laidOut(), first);
    p.addText(" more", styleOf(TKQFontKind::textRegular, TKQTextAlign::left));
    p.layout(200);
    EXPECT_NE(p.laidOut(), first);
    const auto* second = p.laidOut();
    p.layout(150);
    EXPECT_NE(p.laidOut(), second);
    // No alignment was set on the paragraph itself; it comes from the style of the added text.
    EXPECT_EQ(p.alignment, TKQTextAlign::left);
}

TEST(TKQParagraph, DrawsInTheBoxByAlignment)
{
    TKQParagraph p;
    p.reset(false);
    p.addText("MMMM", styleOf(TKQFontKind::textRegular, TKQTextAlign::left));
    TestRaster r(300, 50);
    r.canvas()->clear(SK_ColorWHITE);
    p.draw(r.canvas(), TKQTextAlign::right, 1, { 0, 0 }, { 300, 50 }); // never built: nothing drawn
    EXPECT_EQ(firstInkColumn(r), -1);
    TKQParagraph extended(p);
    extended.layout(200);
    extended.addText("M", styleOf(TKQFontKind::textRegular, TKQTextAlign::left)); // built, then changed without a new layout
    // A stale layout throws, while a paragraph that was never laid out draws nothing and returns
    // quietly. A caller that adds text must therefore lay out again before drawing.
    EXPECT_THROW(extended.draw(r.canvas(), TKQTextAlign::right, 1, { 0, 0 }, { 300, 50 }), std::runtime_error);

    p.layout(200);
    p.draw(r.canvas(), TKQTextAlign::right, 1, { 0, 0 }, { 300, 50 });
    EXPECT_NEAR(firstInkColumn(r), 100, 2); // right: x = 300 - 200, the text left in its 200

    struct Case
    {
        int32_t vertical;
        float expectedTop;
    };
    const float height = p.laidOut()->getHeight();
    // Vertical 0 is top, 2 is bottom, and 1 or an unknown value such as 7 is the middle. If the
    // text were 14 high, the expected tops in the 50-high box would be 0, 36, 18 and 18.
    for (const Case& c : { Case { 0, 0 }, Case { 2, 50 - height }, Case { 1, (50 - height) * 0.5f }, Case { 7, (50 - height) * 0.5f } })
    {
        TKQParagraph shifted(p);
        shifted.layout(200);
        TestRaster a(300, 50), b(300, 50);
        a.canvas()->clear(SK_ColorWHITE);
        b.canvas()->clear(SK_ColorWHITE);
        shifted.draw(a.canvas(), TKQTextAlign::left, c.vertical, { 0, 0 }, { 300, 50 });
        // Painting the layout directly at the expected top gives the reference image, so the
        // comparison covers the offset draw worked out and not the glyphs.
        shifted.laidOut()->paint(b.canvas(), 0, c.expectedTop);
        EXPECT_EQ(a.words(), b.words()) << c.vertical;
    }
}

TEST(TKQParagraph, EllipsisInAHundredPointBoxEndsWithIt)
{
    TKQParagraph p;
    p.reset(true);
    p.addText(longText, styleOf(TKQFontKind::textRegular, TKQTextAlign::left, 11));
    p.layout(100);
    const auto* laid = p.laidOut();
    // Text of about 200 characters stays on one line because reset(true) asked for the ellipsis;
    // otherwise it would wrap at 100.
    ASSERT_EQ(laid->lineNumber(), 1u);
    const std::string line = laid->lineText(0);
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes of the line.
    EXPECT_EQ(line.substr(line.size() - 3), "\u2026");
    EXPECT_LE(laid->getLongestLine(), 100);
    EXPECT_GT(laid->getLongestLine(), 80); // cut as late as it fits
}

TEST(TKQParagraph, RunsOfOneAlignmentShareAParagraph)
{
    // A (left), B + newline (left), C newline D (right).
    const std::vector<TKQStyledRun> runs = { { "A", styleOf(TKQFontKind::textRegular, TKQTextAlign::left) }, { "B\n", styleOf(TKQFontKind::textBold, TKQTextAlign::left) }, { "C\nD", styleOf(TKQFontKind::textRegular, TKQTextAlign::right) } };
    std::vector<TKQParagraph> paragraphs;
    // "A" opens a left paragraph and "B" joins it with its newline dropped, despite the bold font.
    // The change to right starts the second, which keeps "C" and loses the "D" after the newline.
    // The colour passed here replaces the black the runs carry.
    buildParagraphsFromRuns(runs, paragraphs, 0xff336699);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].text(), "AB");
    EXPECT_EQ(paragraphs[1].text(), "C");
    EXPECT_EQ(paragraphs[1].alignment, TKQTextAlign::right);
    for (const auto& paragraph : paragraphs)
        for (const auto& range : paragraph.paragraphBuilder->styledRanges())
            EXPECT_EQ(range.style.getColor(), 0xff336699u);

    // A run that is only a newline adds nothing; the empty paragraph is reused by the next stretch.
    std::vector<TKQParagraph> more;
    // Going from centre to left would start a second paragraph if the first held text.
    buildParagraphsFromRuns({ { "\n", styleOf(TKQFontKind::textRegular, TKQTextAlign::centre) }, { "X", styleOf(TKQFontKind::textRegular, TKQTextAlign::left) } }, more, 0xff000000);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].text(), "X");
}

TEST(TKQParagraph, FamiliesAndFeaturesOfEachRun)
{
    TKQParagraph p;
    p.reset(false);
    p.addText("a", styleOf(static_cast<TKQFontKind>(20), TKQTextAlign::left));
    p.addText("1", styleOf(TKQFontKind::narrowNumbers, TKQTextAlign::centre));
    const auto& ranges = p.paragraphBuilder->styledRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].style.getFontFamilies().front().str(), "TKQTextRegular"); // kind 20 -> kind 0
    EXPECT_EQ(ranges[1].style.getFontFamilies().front().str(), "TKQNumbersNarrow");
    // Paragraphs ask for tnum on narrowNumbers too, where shapingFeatures picks ss01; here the
    // narrow digits are selected by family name.
    for (const auto& range : ranges)
    {
        ASSERT_EQ(range.style.getFontFeatures().size(), 1u);
        EXPECT_EQ(range.style.getFontFeatures()[0].fName.str(), "tnum");
        EXPECT_EQ(range.style.getFontFeatures()[0].fValue, 1);
    }
}
