#include "ui/render/TKQLookAndFeel.h"

#include "ui/render/drawSkiaIntoGraphics.h"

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
}

TKQLookAndFeel::TKQLookAndFeel()
{
    auto entries = baseColourTable();
    const auto themed = buildColourTable(2);
    entries.insert(entries.end(), themed.begin(), themed.end());
    palette = TKQColorPalette(entries);
    themeMode.store(2);
    scalePercent.store(100);
    writePaletteIntoJuce();
}

TKQLookAndFeel::~TKQLookAndFeel() = default;

std::shared_ptr<TKQLookAndFeel> TKQLookAndFeel::getSharedInstance()
{
    SharedRecord& record = sharedRecord();
    const SpinLock::ScopedLockType hold(record.lock);
    if (auto alive = record.weak.lock(); alive && record.instance != nullptr)
        return alive;

    auto wrapper = std::make_shared<TKQLookAndFeelWrapper>();
    wrapper->lookAndFeel = std::make_unique<TKQLookAndFeel>();
    LookAndFeel::setDefaultLookAndFeel(wrapper->lookAndFeel.get());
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
    const bool dark = mode == 1;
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
    themeMode.store(mode);
    for (const auto& [id, colour] : buildColourTable(mode))
        palette.store(id, colour);
    writePaletteIntoJuce();
}

uint32_t TKQLookAndFeel::findPaletteColour(int32_t id) const
{
    uint32_t colour = 0;
    return palette.find(id, colour) ? colour : 0;
}

void TKQLookAndFeel::writePaletteIntoJuce()
{
    for (const auto& [id, colour] : palette.getEntries())
        setColour(id, Colour(colour));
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
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 8;
        return;
    }
    const uint32_t colour = findPaletteColour(PopupMenu::textColourId);
    const TKQParagraph& paragraph = isSectionHeader ? menuCache.get(text, TKQTextStyle(2, colour, 0, 0xff111111, 0, 14.0f))
                                                    : menuCache.getPlain(text, colour);
    const int extraHeight = isSectionHeader ? 7 : 4;
    const auto* laidOut = paragraph.laidOut();
    idealHeight = static_cast<int>(laidOut != nullptr ? laidOut->getHeight() : 0.0f) + extraHeight;
    idealWidth = static_cast<int>(laidOut != nullptr ? laidOut->getLongestLine() : 0.0f) + 34;
    idealWidth += menuIconGlyphFor(text, isSectionHeader).empty() ? options.getMinimumWidth() : 30;
}

Rectangle<int> TKQLookAndFeel::getTooltipBounds(const String& tipText, Point<int> screenPos, Rectangle<int> parentArea)
{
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
}
