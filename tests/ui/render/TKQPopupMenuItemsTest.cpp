/*
 * Checks the custom components that take the place of plain popup menu items: a header, a host for
 * another component and an item that shows a drawing. The tests call getIdealSize and paint
 * directly, without opening a menu, and judge the painting by its pixels or by comparison with a
 * stored image. Where a component borrows the fixture's look and feel, it is taken off again
 * before the component goes.
 */
#include "ui/render/TKQPopupMenuItems.h"

#include "ui/sk/PixelCheck.h"
#include "ui/render/TKQLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using juce::PopupMenu;

class PopupMenuItems : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TKQLookAndFeel lookAndFeel;
};

// The bounds are x, y, width and height. The fill is opaque, so whatever the path covers shows up
// as ink.
TKDrawingElement elementWith(std::array<float, 4> bounds, const SkPath& path = {})
{
    TKDrawingElement element;
    element.bounds = bounds;
    element.path = path;
    element.fillColour = 0xff102030;
    return element;
}

// Calls paint by itself, so child components leave no trace in the image. The image starts out
// transparent and is at least 1 x 1, which keeps a component without a size paintable.
juce::Image paintIntoImage(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(component.getWidth(), 1), std::max(component.getHeight(), 1), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paint(g);
    return image;
}

int paintedPixels(const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    return count;
}
} // namespace

TEST_F(PopupMenuItems, HeaderIsATitleThatNeverTriggersAndMeasuresAsAHeader)
{
    PopupMenu menu;
    TKQPopupMenu::addHeader(menu, "User Presets");
    PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    const PopupMenu::Item& item = it.getItem();
    EXPECT_EQ(item.itemID, -1);
    EXPECT_EQ(item.text, "User Presets");
    EXPECT_EQ(item.subMenu, nullptr);
    // The menu's item owns the header, so this raw pointer holds as long as the menu does.
    auto* header = dynamic_cast<TKQPopupMenu::Header*>(item.customComponent.get());
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isTriggeredAutomatically()) << "a click neither returns a result nor closes the menu";
    EXPECT_EQ(header->getName(), "User Presets");

    header->setLookAndFeel(&lookAndFeel);
    int w = 0, h = 0, expectedW = 0, expectedH = 0;
    header->getIdealSize(w, h);
    lookAndFeel.measurePopupMenuItem("User Presets", false, -1, expectedW, expectedH, PopupMenu::Options(), true);
    EXPECT_EQ(w, expectedW);
    EXPECT_EQ(h, expectedH);

    juce::LookAndFeel_V4 other;
    header->setLookAndFeel(&other);
    // Odd starting values, so that a write by getIdealSize would show.
    w = 7;
    h = 9;
    header->getIdealSize(w, h);
    EXPECT_EQ(w, 7) << "another look and feel leaves the sizes alone";
    EXPECT_EQ(h, 9);
    // Without a real size, a count of 0 painted pixels would prove nothing.
    header->setSize(100, 24);
    EXPECT_EQ(paintedPixels(paintIntoImage(*header)), 0);
    // This also takes the header off other, which is destroyed before the menu that holds the
    // header.
    header->setLookAndFeel(&lookAndFeel);
    EXPECT_GT(paintedPixels(paintIntoImage(*header)), 0);
    header->setLookAndFeel(nullptr);
}

TEST_F(PopupMenuItems, HostedItemHighlightsInsetAndNeverInverted)
{
    struct Case
    {
        int size;
        int expectedPixels;
    };
    // The highlight leaves one pixel free on each side: 10 gives 8 x 8 = 64, 3 gives 1 x 1 and 2
    // gives nothing. At 1 the inset would make the size -1, and that must not paint either.
    for (const Case c : { Case { 1, 0 }, Case { 2, 0 }, Case { 3, 1 }, Case { 10, 64 } })
    {
        TKQPopupMenu::CustomComponent item(std::make_unique<juce::Component>());
        item.setLookAndFeel(&lookAndFeel);
        item.setSize(c.size, c.size);
        EXPECT_EQ(paintedPixels(paintIntoImage(item)), 0) << "not highlighted: nothing";
        item.setHighlighted(true);
        EXPECT_EQ(paintedPixels(paintIntoImage(item)), c.expectedPixels) << c.size;
        item.setLookAndFeel(nullptr);
    }

    TKQPopupMenu::CustomComponent item(std::make_unique<juce::Component>());
    EXPECT_FALSE(item.isTriggeredAutomatically());
    EXPECT_TRUE(item.content->isVisible());
    EXPECT_EQ(item.content->getParentComponent(), &item);
    // The item reports these two fields unchanged as its ideal size.
    item.idealWidth = 240;
    item.idealHeight = 130;
    int w = 0, h = 0;
    item.getIdealSize(w, h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 130);
}

TEST_F(PopupMenuItems, DrawableItemSizeIsItsDrawingWithTheRoomOfATextLabel)
{
    SkPath path;
    path.addRect(SkRect::MakeLTRB(2, 3, 30.5f, 20.2f));
    struct Case
    {
        const char* what;
        std::vector<TKDrawingElement> elements;
        int width, height;
    };
    // Sizes run from the origin to the right and bottom edges, rounded up, and the width gets 34
    // more. The path ends at 30.5 and 20.2, so the item is 31 + 34 = 65 wide and 21 high. In the
    // union the second element reaches 5 + 20 = 25 and 2 + 9.1 = 11.1, which gives 59 and 12.
    const Case cases[] = {
        { "stored bounds", { elementWith({ 0, 0, 40.2f, 12.5f }) }, 75, 13 },
        { "no stored bounds: the path's", { elementWith({ 0, 0, 0, 0 }, path) }, 65, 21 },
        { "empty elements skipped", { elementWith({ 0, 0, 0, 5 }), elementWith({ 1, 1, 10, 10 }) }, 45, 11 },
        { "union", { elementWith({ 0, 0, 10, 4 }), elementWith({ 5, 2, 20, 9.1f }) }, 59, 12 },
        { "nothing", {}, 34, 0 },
    };
    for (const Case& c : cases)
    {
        TKDrawingLayer layer;
        layer.elements = c.elements;
        TKQDrawableCustomComponent item(PopupMenu::Item("x"), { layer, layer });
        int w = 0, h = 0;
        item.getIdealSize(w, h);
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        EXPECT_TRUE(item.isTriggeredAutomatically());
    }
}

// A ticked drawn label starts where a text label does, past the tick column, with clear columns between
// the tick's ink and the drawing's at every width a menu gives its items.
TEST_F(PopupMenuItems, TheTickStaysClearOfADrawnLabel)
{
    TKDrawingLayer block;
    block.elements = { elementWith({ 0, 0, 30, 20 }, SkPath().addRect(SkRect::MakeWH(30, 20))) };
    // Lists the columns with ink in ascending order, so front is the leftmost and back the
    // rightmost.
    const auto inkColumns = [this](const PopupMenu::Item& item, const TKDrawingLayer& layer, int width) {
        TKQDrawableCustomComponent component(item, { layer, layer });
        component.setLookAndFeel(&lookAndFeel);
        component.setBounds(0, 0, width, 22);
        const juce::Image image = paintIntoImage(component);
        component.setLookAndFeel(nullptr);
        std::vector<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    // The drawing's ideal width is 30 + 34 = 64, so 60 and 40 also cover items squeezed below it.
    for (const int width : { 120, 60, 40 })
    {
        SCOPED_TRACE(width);
        PopupMenu::Item ticked;
        ticked.itemID = 1;
        ticked.isTicked = true;
        // Tick and drawing are painted into separate images, because in a shared one an overlap
        // could not be told apart.
        const std::vector<int> tick = inkColumns(ticked, TKDrawingLayer(), width);
        PopupMenu::Item plain;
        plain.itemID = 2;
        const std::vector<int> label = inkColumns(plain, block, width);
        ASSERT_FALSE(tick.empty());
        ASSERT_FALSE(label.empty());
        EXPECT_EQ(label.front(), juce::TKQLookAndFeel::popupMenuLabelLeft({ 0, 0, width, 22 }, false));
        // With the tick ending in column 10, the label may start at 12 but not at 11, so at least
        // one column stays blank.
        EXPECT_LE(tick.back() + 2, label.front()) << "the tick's last ink column touches the label";
    }
}

TEST_F(PopupMenuItems, RecolouringTurnsEveryColourIntoOne)
{
    TKDrawingElement gradient = elementWith({ 0, 0, 4, 4 });
    // This element is filled by its gradient although its fill colour is 0, so it has to take the
    // new colour. The stroked one below has neither and must stay unfilled.
    gradient.fillColour = 0;
    const SkPoint points[2] = { { 0, 0 }, { 4, 0 } };
    const SkColor colours[2] = { 0xffff0000, 0xff0000ff };
    gradient.shader = SkGradientShader::MakeLinear(points, colours, nullptr, 2, SkTileMode::kClamp, 0, nullptr);
    TKDrawingElement stroked = elementWith({ 0, 0, 4, 4 });
    stroked.fillColour = 0;
    stroked.stroke = TKDrawingElement::Stroke { 2.0f, 0xff00ff00 };
    TKDrawingLayer layer;
    layer.elements = { gradient, stroked };

    layer.replaceColours(0xd9000000);
    EXPECT_EQ(layer.elements[0].fillColour, 0xd9000000u);
    EXPECT_EQ(layer.elements[0].shader, nullptr) << "a gradient becomes a plain fill";
    EXPECT_EQ(layer.elements[1].fillColour, 0u) << "no fill stays no fill";
    EXPECT_EQ(layer.elements[1].stroke.value().colour, 0xd9000000u);
    EXPECT_EQ(layer.elements[1].stroke.value().width, 2.0f);
}

// Two drawn items as a menu shows them: "16 Bit"-like bars, ticked and highlighted, then plain.
TEST_F(PopupMenuItems, DrawableItemPaintsHighlightTickAndDrawing)
{
    SkPath bars;
    bars.addRect(SkRect::MakeLTRB(0, 2, 4, 12));
    bars.addRect(SkRect::MakeLTRB(8, 0, 12, 12));
    bars.addRect(SkRect::MakeLTRB(16, 5, 30, 12));
    TKDrawingLayer normal;
    normal.elements = { elementWith({ 0, 0, 30, 12 }, bars) };
    normal.replaceColours(lookAndFeel.findPaletteColour(juce::TKQLookAndFeel::primaryTextColourId));
    // Both layers have the same colour, so the two rows differ only by highlight and tick.
    TKDrawingLayer highlighted = normal;

    juce::Image image(juce::Image::ARGB, 120, 44, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        // An item paints no background of its own unless it is highlighted, so the menu's colour
        // goes in first.
        g.fillAll(juce::Colour(lookAndFeel.findPaletteColour(PopupMenu::backgroundColourId)));
    }
    for (int row = 0; row < 2; ++row)
    {
        PopupMenu::Item item;
        item.itemID = row + 1;
        item.isTicked = row == 0;
        TKQDrawableCustomComponent component(item, { normal, highlighted });
        component.setLookAndFeel(&lookAndFeel);
        component.setBounds(0, row * 22, 120, 22);
        component.setHighlighted(row == 0);
        juce::Graphics g(image);
        // As paint is called directly, the component's position is not applied; moving the origin
        // puts the second item at y = 22.
        g.setOrigin(0, row * 22);
        component.paint(g);
        component.setLookAndFeel(nullptr);
    }
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 120; ++x)
            pixels.push_back(image.getPixelAt(x, y).getPixelARGB().getNativeARGB());
    const std::string mismatch = compareWithGolden(pixels, 120, 44, "popup_drawable_items");
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
