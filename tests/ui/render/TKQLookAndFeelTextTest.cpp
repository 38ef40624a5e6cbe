/*
 * Checks how tooltips and popup menu texts are placed, measured and cached. The free functions and
 * the paragraph cache are tested alone first, with fixed numbers. The fixture tests then ask the
 * look and feel itself and work out the expected sizes from paragraphs in its own caches, so they
 * do not depend on a particular font.
 */
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQLookAndFeelText.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LookAndFeelText, TooltipPlacementFlipsAndScales)
{
    struct Case
    {
        const char* what;
        juce::Point<int> pointer;
        juce::Rectangle<int> parent;
        int scale;
        juce::Rectangle<int> expected;
    };
    const juce::Point<int> tip { 50, 20 };
    // The tip goes 8 right of and 18 below the pointer. Where it does not fit, it goes the other
    // way by its own size plus 8: 780 - 50 - 8 = 722, 590 - 20 - 8 = 562. The last row scales 3..8
    // to 1.5..4, widened to 1..4; the pointer is clamped to 1, so x is 1 - 58 = -57, and the tip
    // is not pushed back into the area.
    const Case cases[] = {
        { "room below right", { 100, 100 }, { 0, 0, 800, 600 }, 100, { 108, 118, 50, 20 } },
        { "near the right edge goes left", { 780, 100 }, { 0, 0, 800, 600 }, 100, { 722, 118, 50, 20 } },
        { "near the bottom goes above", { 100, 590 }, { 0, 0, 800, 600 }, 100, { 108, 562, 50, 20 } },
        { "200 % halves the area", { 390, 290 }, { 0, 0, 800, 600 }, 200, { 332, 262, 50, 20 } },
        { "200 %, same pointer fits unscaled", { 390, 290 }, { 0, 0, 800, 600 }, 100, { 398, 308, 50, 20 } },
        { "pointer beyond the area is clamped", { 900, -40 }, { 0, 0, 800, 600 }, 100, { 742, 18, 50, 20 } },
        { "odd area rounds outwards", { 0, 0 }, { 3, 3, 5, 5 }, 200, { -57, -27, 50, 20 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeTooltip(tip, c.pointer, c.parent, c.scale), c.expected);
    }
}

TEST(LookAndFeelText, MenuIconGlyphs)
{
    // "Manuals" and the cut "Copy as UR" get no glyph, while "Copy as URL" may have more text
    // after it.
    const std::pair<const char*, const char*> cases[] = {
        { "Language", "\xee\x84\x9c" },
        { "MIDI Learn", "\xee\x84\xa0" },
        { "Diagnostics", "\xee\x84\x9e" },
        { "Preferences", "\xee\x84\x84" },
        { "Reset Meters", "\xee\x84\x9f" },
        { "User Manual", "\xee\x84\x9b" },
        { "Manual", "\xee\x84\x9b" },
        { "Copy as URL", "\xee\x84\x9d" },
        { "Copy as URL (short)", "\xee\x84\x9d" },
        { "Preferences\xe2\x80\xa6", "" },
        { "Langue", "" },
        { "Manuals", "" },
        { "Copy as UR", "" },
        { "", "" },
    };
    for (const auto& [text, glyph] : cases)
        EXPECT_EQ(menuIconGlyphFor(text, false), glyph) << text;
    // With the second argument true, even a text that has a glyph yields none.
    EXPECT_EQ(menuIconGlyphFor("Preferences", true), "");
}

TEST(LookAndFeelText, CacheEvictsOldestFirstAndHitsDoNotRefresh)
{
    TKQParagraphCache cache(2);
    const TKQParagraph& first = cache.getPlain("First tip", 0);
    cache.getPlain("First tip", 0xd9000000);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(&cache.getPlain("First tip", 0), &first); // a hit, same paragraph
    EXPECT_EQ(first.text(), "First tip");
    EXPECT_NE(first.laidOut(), nullptr);

    // A second tip measured and drawn takes both places of the first.
    cache.getPlain("Second tip", 0);
    EXPECT_FALSE(cache.contains("First tip", plainParagraphStyle(0)));
    EXPECT_TRUE(cache.contains("First tip", plainParagraphStyle(0xd9000000)));
    cache.getPlain("First tip", 0xd9000000); // hit: its age stays
    // In a cache ordered by last use, the hit above would save "First tip", and "Second tip" with
    // colour 0 would go instead.
    cache.getPlain("Second tip", 0xd9000000);
    EXPECT_FALSE(cache.contains("First tip", plainParagraphStyle(0xd9000000)));
    EXPECT_EQ(cache.size(), 2u);
}

class LookAndFeelMeasure : public ::testing::Test
{
protected:
    // Declared first, so that JUCE is up before the look and feel is built and shut down after it
    // is gone.
    juce::ScopedJuceInitialiser_GUI messageThread;
    juce::TKQLookAndFeel lookAndFeel;
};

TEST_F(LookAndFeelMeasure, SeparatorIconsAndMinimumWidth)
{
    int w = 0, h = 0;
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions("ignored", true, 30, w, h, juce::PopupMenu::Options());
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 8);

    const auto plainWidth = [this](const std::string& text) {
        const TKQParagraph& paragraph =
            lookAndFeel.menuCache.getPlain(text, lookAndFeel.findPaletteColour(juce::PopupMenu::textColourId));
        // The fraction is dropped before the fixed room is added: a line of 60.8 gives 60 + 34 =
        // 94.
        return std::make_pair(static_cast<int>(paragraph.laidOut()->getLongestLine()) + 34,
                              static_cast<int>(paragraph.laidOut()->getHeight()) + 4);
    };
    // The item with an icon gets 30 more and not the minimum width; the one without gets the 12.
    const auto options = juce::PopupMenu::Options().withMinimumWidth(12);
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Preferences", false, -1, w, h, options);
    EXPECT_EQ(std::make_pair(w - 30, h), plainWidth("Preferences"));
    lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Preferences for later", false, -1, w, h, options);
    EXPECT_EQ(std::make_pair(w - 12, h), plainWidth("Preferences for later"));
    EXPECT_GT(h, 4);
}

TEST_F(LookAndFeelMeasure, TooltipBoundsUseTheScaleAndTheTipSize)
{
    // At 200 % the area counts as 400 x 300, so a tip right of 390 does not fit and goes left,
    // while 10 + 18 = 28 leaves room below.
    lookAndFeel.scalePercent.store(200);
    const juce::Rectangle<int> bounds = lookAndFeel.getTooltipBounds("Bit Depth: 16 Bit", { 390, 10 }, { 0, 0, 800, 600 });
    const TKQParagraph& measured = lookAndFeel.tooltipCache.getPlain("Bit Depth: 16 Bit", 0);
    const int w = static_cast<int>(measured.laidOut()->getLongestLine() + 10);
    const int h = static_cast<int>(measured.laidOut()->getHeight() + 2);
    EXPECT_EQ(bounds, juce::Rectangle<int>(390 - w - 8, 28, w, h));
}

TEST_F(LookAndFeelMeasure, TextButtonFontIsSeventyPercentOfTheHeight)
{
    juce::TextButton button;
    EXPECT_FLOAT_EQ(lookAndFeel.getTextButtonFont(button, 20).getHeight(), 14.0f);
}
