/*
 * Gives JUCE one shared look and feel whose colours come from a palette, and measures and paints
 * tooltips and popup menu rows through Skia. A theme change goes into the palette first and from
 * there into JUCE's own colour table, so both give the same colours. Measuring and painting use
 * the same paragraph styles and matching margins; a change to one side has to be made in the
 * other.
 */
#include "ui/render/TKQLookAndFeel.h"

#include "product/ProductParamDefinitions.h"
#include "product/TKThemeColours.h"
#include "ui/render/drawSkiaIntoGraphics.h"
#include "ui/sk/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
// The owning handle behind the shared pointers: JUCE must stop using the look and feel before it goes.
struct TKQLookAndFeelWrapper
{
    ~TKQLookAndFeelWrapper()
    {
        LookAndFeel::setDefaultLookAndFeel(nullptr);
        lookAndFeel.reset();
    }
    std::unique_ptr<TKQLookAndFeel> lookAndFeel;
};

// The record holds no owning reference, so the look and feel goes when its last user drops it.
// Whether it still lives is decided by the weak pointer, since instance is not cleared.
struct SharedRecord
{
    SpinLock lock;
    TKQLookAndFeel* instance = nullptr;
    std::weak_ptr<TKQLookAndFeel> weak;
};

SharedRecord& sharedRecord()
{
    static SharedRecord record;
    return record;
}

constexpr const char* tickGlyph = "\u2714";
constexpr const char* subMenuArrowGlyph = "\uE238";

// The colour with its alpha scaled, rounded to nearest and capped at 255.
uint32_t withAlphaScaled(uint32_t argb, float factor)
{
    // lround rounds halves away from zero: alpha 0xd9 (217) at 0.5 is 108.5 and becomes 109, 0x6d.
    // The factor must not be negative.
    const auto alpha = static_cast<uint32_t>(std::min(std::lround(static_cast<float>(argb >> 24) * factor), 255L));
    return (argb & 0x00ffffffu) | (alpha << 24);
}

// A sub-menu counts when the item only opens it (id 0) or when it holds more than separators.
bool opensSubMenu(const PopupMenu::Item& item)
{
    if (item.subMenu == nullptr)
        return false;
    if (item.itemID == 0)
        return true;
    for (PopupMenu::MenuItemIterator it(*item.subMenu); it.next();)
        if (!it.getItem().isSeparator)
            return true;
    return false;
}
}

TKQLookAndFeel::TKQLookAndFeel()
{
    // Both tables go in here because the palette's set of ids is fixed once built; setDarkMode can
    // then replace the themed colours but could not add one.
    auto entries = baseColourTable();
    const auto themed = buildColourTable(TKTheme::notYetChosen);
    entries.insert(entries.end(), themed.begin(), themed.end());
    palette = TKQColorPalette(entries);
    themeMode.store(TKTheme::notYetChosen);
    scalePercent.store(100);
    writePaletteIntoJuce();
}

TKQLookAndFeel::~TKQLookAndFeel() = default;

std::shared_ptr<TKQLookAndFeel> TKQLookAndFeel::getSharedInstance()
{
    SharedRecord& record = sharedRecord();
    // The lock spans the check and the creation, so two callers at once cannot each build an
    // instance.
    const SpinLock::ScopedLockType hold(record.lock);
    if (auto alive = record.weak.lock(); alive && record.instance != nullptr)
        return alive;

    // This is also reached after the last user has gone; the new instance starts again with the
    // theme not yet chosen and a scale of 100.
    auto wrapper = std::make_shared<TKQLookAndFeelWrapper>();
    wrapper->lookAndFeel = std::make_unique<TKQLookAndFeel>();
    LookAndFeel::setDefaultLookAndFeel(wrapper->lookAndFeel.get());
    // The aliasing constructor points at the look and feel but counts references on the wrapper,
    // so dropping the last one runs the wrapper's destructor and its ordered teardown.
    std::shared_ptr<TKQLookAndFeel> shared(wrapper, wrapper->lookAndFeel.get());
    record.instance = shared.get();
    record.weak = shared;
    return shared;
}

std::vector<TKQColorPalette::Entry> TKQLookAndFeel::baseColourTable()
{
    return {
        { dropIndicatorColourId, 0xff326085 },
        { modalSurfaceColourId, 0xff264864 },
        { modalGlyphColourId, 0xf2ffffff },
        { placeholderTextColourId, 0xbfffffff },
        { ToggleButton::tickColourId, 0xffffffff },
        { TextEditor::outlineColourId, 0xff5b7f9d },
        { TextEditor::focusedOutlineColourId, 0xffffffff },
        { TextEditor::textColourId, 0xffffffff },
        { TextEditor::highlightColourId, 0x6642a1c7 },
    };
}

std::vector<TKQColorPalette::Entry> TKQLookAndFeel::buildColourTable(int mode)
{
    // Either mode yields the same ids, so switching leaves no themed colour behind from the
    // previous one.
    const bool dark = TKTheme::isDark(mode);
    return {
        { primaryTextColourId, dark ? 0xd9ffffffu : 0xd9000000u },
        { sliderFillColourId, dark ? 0xff1a1a1au : 0xfff7f7f7u },
        { accentColourId, dark ? 0x8c60b8ffu : 0x8c99d2ffu },
        { panelColourId, dark ? 0xff393939u : 0xfff2f2f2u },
        { toolbarColourId, dark ? 0xff2a2a2au : 0xfff2f2f2u },
        { PopupMenu::textColourId, dark ? 0xd9ffffffu : 0xd9000000u },
        { PopupMenu::highlightedTextColourId, dark ? 0xd9ffffffu : 0xd9000000u },
        { PopupMenu::highlightedBackgroundColourId, dark ? 0xa6408fffu : 0x4c3388ffu },
        { PopupMenu::backgroundColourId, dark ? 0xff2a2a2au : 0xfff2f2f2u },
        { TooltipWindow::backgroundColourId, dark ? 0xff383838u : 0xfff2f2f2u },
        { TooltipWindow::textColourId, dark ? 0xd9ffffffu : 0xd9000000u },
        { ScrollBar::trackColourId, dark ? 0x26ffffffu : 0x26000000u },
        { ScrollBar::thumbColourId, dark ? 0xffa6a6a6u : 0xff737373u },
    };
}

void TKQLookAndFeel::setDarkMode(int mode)
{
    // The mode is kept besides the palette because getControlColour works its colour out from it
    // at each call.
    themeMode.store(mode);
    for (const auto& [id, colour] : buildColourTable(mode))
        palette.store(id, colour);
    writePaletteIntoJuce();
}

uint32_t TKQLookAndFeel::findPaletteColour(int32_t id) const
{
    uint32_t colour = 0;
    // An unknown id gives 0, which is transparent black.
    return palette.find(id, colour) ? colour : 0;
}

void TKQLookAndFeel::writePaletteIntoJuce()
{
    for (const auto& [id, colour] : palette.getEntries())
        setColour(id, Colour(colour));
}

uint32_t TKQLookAndFeel::getControlColour(uint32_t parameterIndex)
{
    return themeColourARGB(paramDefinition(parameterIndex).themeColours, themeMode.load());
}

Font TKQLookAndFeel::getTextButtonFont(TextButton&, int buttonHeight)
{
    return Font(static_cast<float>(buttonHeight) * 0.7f);
}

void TKQLookAndFeel::getIdealPopupMenuItemSizeWithOptions(const String& text, bool isSeparator, int standardMenuItemHeight,
                                                          int& idealWidth, int& idealHeight, const PopupMenu::Options& options)
{
    measurePopupMenuItem(text.toStdString(), isSeparator, standardMenuItemHeight, idealWidth, idealHeight, options, false);
}

void TKQLookAndFeel::measurePopupMenuItem(const std::string& text, bool isSeparator, int, int& idealWidth, int& idealHeight,
                                          const PopupMenu::Options& options, bool isSectionHeader)
{
    // A separator has a fixed size and is settled before any text is laid out.
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 8;
        return;
    }
    const uint32_t colour = findPaletteColour(PopupMenu::textColourId);
    const TKQParagraph& paragraph = isSectionHeader ? menuCache.get(text, headerParagraphStyle(colour))
                                                    : menuCache.getPlain(text, colour);
    // The extra height is the label's offset in paintPopupMenuItem plus the room below it: 2 + 2
    // for an item, 4 + 3 for a section header. The laid-out height is cut to whole points first,
    // so 17.6 gives 21 for an item.
    const int extraHeight = isSectionHeader ? 7 : 4;
    const auto* laidOut = paragraph.laidOut();
    idealHeight = static_cast<int>(laidOut != nullptr ? laidOut->getHeight() : 0.0f) + extraHeight;
    idealWidth = static_cast<int>(laidOut != nullptr ? laidOut->getLongestLine() : 0.0f) + popupMenuLabelRoom;
    // The 30 is the widest box paintPopupMenuItem gives an icon.
    idealWidth += menuIconGlyphFor(text, isSectionHeader).empty() ? options.getMinimumWidth() : 30;
}

Rectangle<int> TKQLookAndFeel::getTooltipBounds(const String& tipText, Point<int> screenPos, Rectangle<int> parentArea)
{
    // The colour is 0 because this paragraph is only measured. The added 10 and 2 are twice the
    // offsets drawTooltip paints at, 5 and 1, which leaves equal margins: 120.4 by 16.2 gives 130
    // by 18. Without a layout just the margins remain.
    const auto* laidOut = tooltipCache.getPlain(tipText.toStdString(), 0).laidOut();
    const Point<int> size = laidOut != nullptr ? Point<int>(static_cast<int>(laidOut->getLongestLine() + 10.0f),
                                                            static_cast<int>(laidOut->getHeight() + 2.0f))
                                               : Point<int>(10, 2);
    return placeTooltip(size, screenPos, parentArea, scalePercent.load());
}

void TKQLookAndFeel::drawTooltip(Graphics& g, const String& text, int width, int height)
{
    const uint32_t background = findPaletteColour(TooltipWindow::backgroundColourId);
    const TKQParagraph& paragraph = tooltipCache.getPlain(text.toStdString(), findPaletteColour(TooltipWindow::textColourId));
    // The lambda captures locals by reference, so it has to run before drawTooltip returns.
    drawSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            SkPaint fill;
            fill.setAntiAlias(true);
            fill.setColor(background);
            canvas->drawRect(SkRect::MakeWH(static_cast<float>(width), static_cast<float>(height)), fill);
            if (paragraph.laidOut() != nullptr)
                paragraph.laidOut()->paint(canvas, 5.0f, 1.0f);
        },
        Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void TKQLookAndFeel::drawPopupMenuItemWithOptions(Graphics& g, const Rectangle<int>& area, bool isHighlighted,
                                                  const PopupMenu::Item& item, const PopupMenu::Options& options)
{
    // Only the size of the clip is used; the position of the row comes from area inside
    // paintPopupMenuItem.
    const Rectangle<int> clip = g.getClipBounds();
    drawSkiaIntoGraphics(
        g, [&](SkCanvas* canvas) { paintPopupMenuItem(canvas, area, isHighlighted, item, options, false); },
        Rectangle<float>(0.0f, 0.0f, static_cast<float>(clip.getWidth()), static_cast<float>(clip.getHeight())));
}

namespace
{
struct PopupMenuRow
{
    int left;
    int innerWidth;
    int tickWidth;
};

// The horizontal layout of an item: inset by one point, then a margin of up to 5, then the tick column.
PopupMenuRow popupMenuRow(Rectangle<int> area, bool isSectionHeader)
{
    // For an item 200 wide at x = 0 the margin is 5, left is 6, the inner width 188 and the tick
    // column 14, so the label starts at 20. At a width of 60 the margin shrinks to 3. The limits
    // at 0 keep very narrow areas from giving negative widths.
    const int margin = std::min(5, area.getWidth() / 20);
    const int innerWidth = std::max(std::max(area.getWidth() - 2, 0) - 2 * margin, 0);
    return { area.getX() + 1 + margin, innerWidth, std::min(innerWidth, isSectionHeader ? 4 : 14) };
}
} // namespace

int TKQLookAndFeel::popupMenuLabelLeft(Rectangle<int> area, bool isSectionHeader)
{
    // Takes the same row layout as the painter, so the result is exactly where paintPopupMenuItem
    // puts the label.
    const PopupMenuRow row = popupMenuRow(area, isSectionHeader);
    return row.left + row.tickWidth;
}

// Paints from back to front: the highlight, the tick, the sub-menu arrow, the icon and then the
// label. The arrow and the icon are taken from the right end of the free width in that order, so
// the icon moves left when there is an arrow.
void TKQLookAndFeel::paintPopupMenuItem(SkCanvas* canvas, Rectangle<int> area, bool isHighlighted,
                                        const PopupMenu::Item& item, const PopupMenu::Options&, bool isSectionHeader)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    const uint32_t textColour = findPaletteColour(PopupMenu::textColourId);
    if (item.isSeparator)
    {
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(1.0f);
        // The line takes the text colour at alpha 0x26, about 15%.
        paint.setColor(textColour != 0 ? (textColour & 0x00ffffffu) | 0x26000000u : 0x26000000u);
        canvas->drawLine(10.0f, 5.0f, static_cast<float>(area.getWidth() - 10), 5.0f, paint);
        return;
    }

    // An item colour of 0 counts as not set, and the palette's text colour is used.
    const uint32_t base = item.colour.getARGB() != 0 ? item.colour.getARGB() : textColour;
    const Rectangle<int> r(area.getX() + 1, area.getY() + 1, std::max(area.getWidth() - 2, 0),
                           std::max(area.getHeight() - 2, 0));
    uint32_t text = withAlphaScaled(base, item.isEnabled ? 1.0f : 0.5f);
    // A disabled item gets no highlight. On an enabled one the highlighted text colour replaces
    // even the item's own colour.
    if (isHighlighted && item.isEnabled)
    {
        paint.setColor(findPaletteColour(PopupMenu::highlightedBackgroundColourId));
        canvas->drawRect(SkRect::MakeXYWH(static_cast<float>(r.getX()), static_cast<float>(r.getY()),
                                          static_cast<float>(r.getWidth()), static_cast<float>(r.getHeight())),
                         paint);
        text = findPaletteColour(PopupMenu::highlightedTextColourId);
    }

    const PopupMenuRow row = popupMenuRow(area, isSectionHeader);
    const int left = row.left;
    const int innerWidth = row.innerWidth;
    const int tickWidth = row.tickWidth;
    int freeWidth = innerWidth - tickWidth;
    const auto top = static_cast<float>(r.getY());
    const auto bottom = static_cast<float>(r.getBottom());
    // Makes the two corners of a box between two x positions, as tall as the inset row.
    auto box = [&](int from, int to) {
        return std::pair(Point<float>(static_cast<float>(from), top), Point<float>(static_cast<float>(to), bottom));
    };

    if (item.isTicked)
    {
        // The tick's box keeps the width of its column but sits 2 to the left, which leaves a gap
        // before the label.
        const auto [leftTop, rightBottom] = box(left - 2, left + tickWidth - 2);
        drawTextInRect(canvas, tickGlyph, text, leftTop, rightBottom, 16.0f);
    }
    const bool subMenu = opensSubMenu(item);
    if (subMenu)
    {
        // In the item 200 wide, 174 is free after the tick column; the arrow takes 178 to 194 and
        // leaves 158.
        const int arrowWidth = std::min(freeWidth, 16);
        const auto [leftTop, rightBottom] = box(left + innerWidth - arrowWidth, left + innerWidth);
        drawTextInRect(canvas, subMenuArrowGlyph, text, leftTop, rightBottom, 16.0f);
        freeWidth -= arrowWidth;
    }

    const int x0 = left + tickWidth;
    const std::string label = item.text.toStdString();
    const std::string icon = menuIconGlyphFor(label, isSectionHeader);
    if (!icon.empty())
    {
        // The box ends where the free width ends. With an arrow in the same item that is 162 to
        // 178, directly beside it; without one it is 164 to 194.
        const int glyphWidth = std::min(freeWidth, subMenu ? 16 : 30);
        const auto [leftTop, rightBottom] = box(x0 + freeWidth - glyphWidth, x0 + freeWidth);
        // The scaling comes on top of the dimming of a disabled item: 0xd9 becomes 0x6d and then
        // 0x52.
        drawTextInRect(canvas, icon, withAlphaScaled(text, 0.75f), leftTop, rightBottom, 14.0f);
    }

    // The paragraph was laid out without regard to freeWidth, so the room for the label depends on
    // the width asked for in measurePopupMenuItem.
    const TKQParagraph& paragraph = isSectionHeader ? menuCache.get(label, headerParagraphStyle(text))
                                                    : menuCache.getPlain(label, text);
    if (paragraph.laidOut() != nullptr && !paragraph.isEmpty())
        paragraph.laidOut()->paint(canvas, static_cast<float>(x0),
                                   static_cast<float>(area.getY() + (isSectionHeader ? 4 : 2)));
}
}
