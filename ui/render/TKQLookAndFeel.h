#pragma once

#include "ui/render/TKQColorPalette.h"
#include "ui/render/TKQControlLookAndFeelMethods.h"
#include "ui/render/TKQLookAndFeelText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace juce
{
// The one look and feel of the process, shared by every editor and every Skia component: the themed
// colour palette (the fallback of every component's colour look-up), JUCE's default look and feel, the
// Skia-drawn popup-menu items and tooltips, and each parameter control's colour.
class TKQLookAndFeel : public LookAndFeel_V4, public TKQControlLookAndFeelMethods
{
public:
    enum ColourIds : int32_t
    {
        dropIndicatorColourId = 0x03000001,
        modalSurfaceColourId = 0x03000002,
        modalGlyphColourId = 0x03000003,
        placeholderTextColourId = 0x03000004,
        primaryTextColourId = 0x03000005,
        accentColourId = 0x03000007,
        panelColourId = 0x03000008,
        toolbarColourId = 0x03000009,
        sliderFillColourId = 0x0300000b,
    };

    TKQLookAndFeel();
    ~TKQLookAndFeel() override;

    // The live instance, created (and made JUCE's default look and feel) when none is alive. Kept alive
    // only by its holders; when the last goes, JUCE's default is reset before it is destroyed.
    static std::shared_ptr<TKQLookAndFeel> getSharedInstance();

    // Message thread. 1 dark, anything else light: replaces the themed colours in place and writes the
    // palette into JUCE's colour set.
    void setDarkMode(int mode);

    // The theme-independent entries, and the themed ones for a mode (dark when 1).
    static std::vector<TKQColorPalette::Entry> baseColourTable();
    static std::vector<TKQColorPalette::Entry> buildColourTable(int mode);

    Font getTextButtonFont(TextButton&, int buttonHeight) override;
    void drawPopupMenuItemWithOptions(Graphics& g, const Rectangle<int>& area, bool isHighlighted,
                                      const PopupMenu::Item& item, const PopupMenu::Options& options) override;
    void getIdealPopupMenuItemSizeWithOptions(const String& text, bool isSeparator, int standardMenuItemHeight,
                                              int& idealWidth, int& idealHeight, const PopupMenu::Options& options) override;
    Rectangle<int> getTooltipBounds(const String& tipText, Point<int> screenPos, Rectangle<int> parentArea) override;
    void drawTooltip(Graphics& g, const String& text, int width, int height) override;
    uint32_t getControlColour(uint32_t parameterIndex) override;

    // The size of a menu item; a section header is measured in the bold face with more room.
    void measurePopupMenuItem(const std::string& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                              int& idealHeight, const PopupMenu::Options& options, bool isSectionHeader);

    // Paints one menu item (separator, ordinary item or section header) in the item's own coordinates:
    // highlight, tick, sub-menu arrow, icon glyph and text. Message thread.
    void paintPopupMenuItem(SkCanvas* canvas, Rectangle<int> area, bool isHighlighted, const PopupMenu::Item& item,
                            const PopupMenu::Options& options, bool isSectionHeader);
    // Where an item's label starts, past the tick column: a drawn label starts there too, so that the
    // tick never touches it.
    static int popupMenuLabelLeft(Rectangle<int> area, bool isSectionHeader);
    // What an item needs beside its label: the inset, margins and tick column before it, room after it.
    static constexpr int popupMenuLabelRoom = 34;

    // Any thread: the palette colour of id, 0 (transparent) when absent.
    uint32_t findPaletteColour(int32_t id) const;
    const TKQColorPalette& getPalette() const { return palette; }

    std::atomic<int32_t> themeMode { 0 };
    // The editor's UI scale in percent, written by the editor.
    std::atomic<int32_t> scalePercent { 0 };

    // Message thread: tooltips and menus are laid out once per text and colour.
    TKQParagraphCache tooltipCache { 2 };
    TKQParagraphCache menuCache { 20 };

private:
    void writePaletteIntoJuce();

    TKQColorPalette palette;
};
}
