#include "ui/render/TKQLookAndFeel.h"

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
}
