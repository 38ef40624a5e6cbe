/*
 * Paints popup menu items into rasters and checks the result against a golden image, against
 * single pixels and against a second painting that differs in one property. Items are built by one
 * helper and painted by another, which moves the canvas so that the item itself always starts at
 * (0, 0). Each test gets its own look and feel, so a theme set in one does not reach the next. The
 * last two tests leave the menu for the control colours and the centring of text.
 */
#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/TKQLookAndFeelText.h"

#include "ui/sk/PixelCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{
using juce::PopupMenu;

class LookAndFeelMenu : public ::testing::Test
{
protected:
    // The id matters to the drawing: 0 makes an item that cannot be chosen itself and only opens
    // its sub-menu.
    PopupMenu::Item item(const char* text, int id = 1)
    {
        PopupMenu::Item result(text);
        result.itemID = id;
        return result;
    }

    // Paints one item of size w x h at (x, y) of the raster, in the item's own coordinates.
    void paintAt(TestRaster& raster, float x, float y, int w, int h, const PopupMenu::Item& menuItem, bool highlighted,
                 bool header = false)
    {
        SkCanvas* canvas = raster.canvas();
        canvas->save();
        canvas->translate(x, y);
        lookAndFeel.paintPopupMenuItem(canvas, { 0, 0, w, h }, highlighted, menuItem, PopupMenu::Options(), header);
        canvas->restore();
    }

    // Declared before the look and feel, so JUCE is running before that is constructed and until
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TKQLookAndFeel lookAndFeel;
};
} // namespace

// One column per theme: a header, a plain item, a highlighted one, a highlighted but disabled one (no
// highlight, half alpha), a ticked one, one opening a sub-menu with the "Language" icon, "Preferences"
// with its icon, a separator and an item in its own colour.
TEST_F(LookAndFeelMenu, ItemsHeadersSeparatorsTicksArrowsAndIcons)
{
    // Two columns of 180 points; the 24-point header and eight 22-point rows end at 200, leaving
    // 12 points of bare background below.
    TestRaster raster(360, 212);
    PopupMenu subMenu;
    subMenu.addItem(1, "English");

    for (int column = 0; column < 2; ++column)
    {
        // The theme must be set before the background is looked up, since the same id gives a
        // different colour in each column.
        lookAndFeel.setDarkMode(column == 1 ? 1 : 0);
        const float x = column * 180.0f;
        SkPaint background;
        background.setColor(lookAndFeel.findPaletteColour(PopupMenu::backgroundColourId));
        raster.canvas()->drawRect(SkRect::MakeXYWH(x, 0, 180, 212), background);

        PopupMenu::Item header = item("Factory", -1);
        paintAt(raster, x, 0, 180, 24, header, false, true);
        paintAt(raster, x, 24, 180, 22, item("Reset to Default"), false);
        paintAt(raster, x, 46, 180, 22, item("Copy as URL"), true);
        PopupMenu::Item disabled = item("Paste Settings");
        disabled.isEnabled = false;
        paintAt(raster, x, 68, 180, 22, disabled, true);
        PopupMenu::Item ticked = item("Lock Parameter");
        ticked.isTicked = true;
        paintAt(raster, x, 90, 180, 22, ticked, false);
        PopupMenu::Item language = item("Language", 0);
        // The item owns its sub-menu through a unique pointer, so each column gets its own copy.
        language.subMenu = std::make_unique<PopupMenu>(subMenu);
        paintAt(raster, x, 112, 180, 22, language, true);
        paintAt(raster, x, 134, 180, 22, item("Preferences"), false);
        PopupMenu::Item separator;
        separator.isSeparator = true;
        paintAt(raster, x, 156, 180, 22, separator, false);
        PopupMenu::Item coloured = item("Clear MIDI Map");
        coloured.colour = juce::Colour(0xffc03020);
        paintAt(raster, x, 178, 180, 22, coloured, false);
    }
    EXPECT_GOLDEN(raster, "popup_menu_items");
}

TEST_F(LookAndFeelMenu, HighlightNeedsAnEnabledItemAndDisabledTextIsHalfAlpha)
{
    const uint32_t highlight = lookAndFeel.findPaletteColour(PopupMenu::highlightedBackgroundColourId);
    TestRaster enabled(120, 22), disabledRaster(120, 22);
    paintAt(enabled, 0, 0, 120, 22, item("Undo"), true);
    PopupMenu::Item disabled = item("Undo");
    disabled.isEnabled = false;
    paintAt(disabledRaster, 0, 0, 120, 22, disabled, true);

    // The highlight colour is translucent, so drawing it once through Skia gives the stored word
    // to expect, with the same blending and rounding as in the item.
    TestRaster expected(1, 1);
    SkPaint fill;
    fill.setColor(highlight);
    expected.canvas()->drawRect(SkRect::MakeWH(1, 1), fill);
    // Inset by one point, the highlight spans rows 1 to 20 of the 22, so (3, 20) tests its last
    // row and (0, 0) the bare margin.
    EXPECT_EQ(enabled.at(3, 20), expected.at(0, 0)) << "the highlight fills the item inset by one point";
    EXPECT_EQ(enabled.at(0, 0), 0u);
    EXPECT_EQ(disabledRaster.at(3, 20), 0u);

    // Painted without the highlight, whose own alpha would add to that of the text.
    TestRaster plain(120, 22);
    paintAt(plain, 0, 0, 120, 22, item("Undo"), false);
    // A pixel wholly covered by a glyph has the alpha of the text colour itself, so the maximum
    // reads that alpha whatever the letters' shapes: 0xd9 is 217, and half of it, 108.5, rounds up
    // to 109, or 0x6d.
    auto strongestAlpha = [](const TestRaster& raster) {
        uint32_t strongest = 0;
        for (uint32_t word : raster.words())
            strongest = std::max(strongest, word >> 24);
        return strongest;
    };
    const uint32_t strongestEnabled = strongestAlpha(plain);
    const uint32_t strongestDisabled = strongestAlpha(disabledRaster);
    EXPECT_EQ(strongestEnabled, 0xd9u);
    EXPECT_EQ(strongestDisabled, 0x6du) << "0xd9 x 0.5, rounded";
}

TEST_F(LookAndFeelMenu, SubMenuOfSeparatorsOnlyDrawsNoArrowUnlessTheItemOnlyOpensIt)
{
    PopupMenu separators;
    separators.addSeparator();
    separators.addSeparator();
    auto paintWith = [&](int id, const PopupMenu* subMenu) {
        TestRaster raster(160, 22);
        PopupMenu::Item menuItem = item("Window Size", id);
        if (subMenu != nullptr)
            menuItem.subMenu = std::make_unique<PopupMenu>(*subMenu);
        paintAt(raster, 0, 0, 160, 22, menuItem, false);
        // The words are returned by value and outlive the local raster.
        return raster.words();
    };
    // Text, size and state are the same on both sides, so only the arrow can make the pixels
    // differ. With id 7 the item can be chosen itself, and a sub-menu with nothing to choose adds
    // no arrow.
    EXPECT_EQ(paintWith(7, &separators), paintWith(7, nullptr));
    EXPECT_NE(paintWith(0, &separators), paintWith(0, nullptr)) << "an item that only opens a sub-menu shows the arrow";
}

TEST_F(LookAndFeelMenu, SeparatorIsOneLineAtFiveWhateverTheHeight)
{
    TestRaster raster(100, 30);
    PopupMenu::Item separator;
    separator.isSeparator = true;
    // Ticked here and highlighted below, to show that a separator draws neither.
    separator.isTicked = true;
    paintAt(raster, 0, 0, 100, 30, separator, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // A line one point thick centred on y = 5 half covers rows 4 and 5, so both must have
            // some alpha.
            const bool onLine = (y == 4 || y == 5) && x >= 10 && x < 90;
            if (onLine)
            {
                EXPECT_NE(raster.at(x, y) >> 24, 0u) << x << "," << y;
            }
            else if (x < 9 || x > 90 || y < 4 || y > 5)
            {
                // On rows 4 and 5, columns 9 and 90 are left unchecked, as the ends of the line
                // may touch them.
                EXPECT_EQ(raster.at(x, y), 0u) << x << "," << y;
            }
        }
}

TEST_F(LookAndFeelMenu, DrawnThroughJuceGraphicsAsOnTheCanvas)
{
    juce::Image image(juce::Image::ARGB, 120, 22, true, juce::SoftwareImageType());
    {
        // The Graphics ends with this scope, before the image is read.
        juce::Graphics g(image);
        lookAndFeel.drawPopupMenuItemWithOptions(g, { 0, 0, 120, 22 }, true, item("Redo"), PopupMenu::Options());
    }
    TestRaster raster(120, 22);
    paintAt(raster, 0, 0, 120, 22, item("Redo"), true);
    // Reading a JUCE pixel unpremultiplies and premultiplies again: channels may differ by one.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const uint32_t juceWord = image.getPixelAt(x, y).getPixelARGB().getNativeARGB();
            for (int shift = 0; shift < 32; shift += 8)
                ASSERT_NEAR(static_cast<int>((juceWord >> shift) & 0xff), static_cast<int>((raster.at(x, y) >> shift) & 0xff), 1)
                    << x << "," << y;
        }
}

TEST_F(LookAndFeelMenu, ControlColoursFollowTheTheme)
{
    struct Case
    {
        uint32_t parameter;
        int theme;
        uint32_t colour;
    };
    // Parameter 0 is white in both themes, while 1 and 4 change with it; theme value 2 is expected
    // to give parameter 2 the light colour.
    const Case cases[] = {
        { 0, 0, 0xffffffff },
        { 0, 1, 0xffffffff },
        { 1, 0, 0xff315f84 },
        { 1, 1, 0xff91b7d6 },
        { 4, 0, 0xff315f84 },
        { 4, 1, 0xff91b7d6 },
        { 2, 2, 0xff315f84 },
    };
    for (const Case& c : cases)
    {
        lookAndFeel.setDarkMode(c.theme);
        TKQControlLookAndFeelMethods& methods = lookAndFeel;
        EXPECT_EQ(methods.getControlColour(c.parameter), c.colour) << c.parameter << " theme " << c.theme;
    }
    EXPECT_THROW(lookAndFeel.getControlColour(5), std::out_of_range);
}

TEST_F(LookAndFeelMenu, TextInRectIsCentredOnItsWidthAndCapHeight)
{
    TestRaster raster(60, 40);
    drawTextInRect(raster.canvas(), "\xe2\x9c\x94", 0xff000000, { 10.0f, 5.0f }, { 50.0f, 35.0f }, 16.0f);
    // The bounds start inverted, so the first drawn pixel sets all four. If nothing is drawn,
    // right stays -1 and the assertion stops the test before the centre is computed.
    int left = 60, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if ((raster.at(x, y) >> 24) > 0x40)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the tick is drawn";
    // Pixels left to right cover the span from left to right + 1, hence the + 1: 24 to 35 gives
    // 30. The rectangle from (10, 5) to (50, 35) has its centre at (30, 20).
    EXPECT_NEAR((left + right + 1) / 2.0, 30.0, 2.0);
    // The tolerance is wider here because the text is centred by the cap height, which need not
    // match the height of the tick.
    EXPECT_NEAR((top + bottom + 1) / 2.0, 20.0, 3.0);
}
