#pragma once

// Popup-menu items drawn with Skia: a section header, an item hosting a live component, and an item
// showing a drawing instead of its text. JUCE's menu windows are outside the editor's OpenGL layers,
// so each paints into the menu's Graphics through drawSkiaIntoGraphics. Message thread.

#include "ui/drawing/TKDrawingLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace TKQPopupMenu
{
// A title row: clicking it neither returns a result nor closes the menu. Its title is its name.
class Header : public juce::PopupMenu::CustomComponent
{
public:
    Header();

    // The look and feel's section-header size; other looks and feels leave the sizes as they are.
    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void paint(juce::Graphics& g) override;
};

// Adds a header titled title (item id -1, the title also the item's text).
void addHeader(juce::PopupMenu& menu, const juce::String& title);

// An item hosting a component (owned, a visible child). Clicks return no result; with a dismiss delay
// a click closes every menu that long afterwards. The owner starts the timer when the content changes
// over time.
class CustomComponent : public juce::PopupMenu::CustomComponent, public juce::Timer
{
public:
    explicit CustomComponent(std::unique_ptr<juce::Component> content);
    ~CustomComponent() override;

    void getIdealSize(int& width, int& height) override;
    // Only while highlighted: the item's highlight, inset by one point; the content paints above it.
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void timerCallback() override;
    virtual void repaintItem();

    std::unique_ptr<juce::Component> content;
    int idealWidth = 0;
    int idealHeight = 0;
    int dismissDelayMs = 0;
};
} // namespace TKQPopupMenu

// A menu item that shows a drawing beside its tick instead of its text: drawings[0] normally,
// drawings[1] while highlighted, placed and measured as a text label would be. Clicking selects it and
// closes the menu.
class TKQDrawableCustomComponent : public juce::PopupMenu::CustomComponent
{
public:
    TKQDrawableCustomComponent(const juce::PopupMenu::Item& item, std::array<TKDrawingLayer, 2> drawings);

    // The drawing's size with the room of a text label around it.
    void getIdealSize(int& width, int& height) override;
    void paint(juce::Graphics& g) override;

    juce::PopupMenu::Item item;
    std::array<TKDrawingLayer, 2> drawings;
};

// The union of the elements' bounds (stored bounds when both sides are positive, else the path's);
// empty elements are skipped. (0, 0, 0, 0) when none remains.
SkRect drawingLayerBounds(const TKDrawingLayer& layer);
