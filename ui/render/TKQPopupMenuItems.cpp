/*
 * Measures and paints custom menu rows. JUCE asks a row for its ideal size and later has it paint,
 * and each paint hands drawSkiaIntoGraphics a lambda that draws on a Skia canvas. Headers and
 * drawing rows take their row painting from the shared look and feel, while a hosting row paints
 * only a highlight behind its child.
 */
#include "ui/render/TKQPopupMenuItems.h"

#include "ui/render/TKQLookAndFeel.h"
#include "ui/render/drawSkiaIntoGraphics.h"
#include "ui/sk/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace
{
// Null when the component uses another look and feel, so callers must test the result.
juce::TKQLookAndFeel* tkqLookAndFeelOf(juce::Component& component)
{
    return dynamic_cast<juce::TKQLookAndFeel*>(&component.getLookAndFeel());
}

juce::Rectangle<float> localArea(const juce::Component& component)
{
    return component.getLocalBounds().toFloat();
}
} // namespace

namespace TKQPopupMenu
{
Header::Header() : juce::PopupMenu::CustomComponent(false) {}

void Header::getIdealSize(int& idealWidth, int& idealHeight)
{
    if (auto* lookAndFeel = tkqLookAndFeelOf(*this))
        lookAndFeel->measurePopupMenuItem(getName().toStdString(), false, -1, idealWidth, idealHeight,
                                          juce::PopupMenu::Options(), true);
}

void Header::paint(juce::Graphics& g)
{
    auto* lookAndFeel = tkqLookAndFeelOf(*this);
    if (lookAndFeel == nullptr)
        return;
    // Outside a menu (never in use) the header stands for an item of its own title.
    juce::PopupMenu::Item standIn(getName());
    const juce::PopupMenu::Item& item = getItem() != nullptr ? *getItem() : standIn;
    drawSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            lookAndFeel->paintPopupMenuItem(canvas, getLocalBounds(), false, item, juce::PopupMenu::Options(), true);
        },
        localArea(*this));
}

void addHeader(juce::PopupMenu& menu, const juce::String& title)
{
    auto header = std::make_unique<Header>();
    header->setName(title);
    menu.addCustomItem(-1, std::move(header), nullptr, title);
}

CustomComponent::CustomComponent(std::unique_ptr<juce::Component> hosted)
    : juce::PopupMenu::CustomComponent(false), content(std::move(hosted))
{
    // This only makes the component a child; content keeps the ownership. Null gives a row with
    // nothing but its highlight.
    if (content != nullptr)
        addAndMakeVisible(*content);
}

CustomComponent::~CustomComponent() { stopTimer(); }

void CustomComponent::getIdealSize(int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}

void CustomComponent::paint(juce::Graphics& g)
{
    if (!isItemHighlighted())
        return;
    auto* lookAndFeel = tkqLookAndFeelOf(*this);
    const uint32_t colour = lookAndFeel != nullptr
                                ? lookAndFeel->findPaletteColour(juce::PopupMenu::highlightedBackgroundColourId)
                                : findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB();
    const juce::Rectangle<int> clip = g.getClipBounds();
    // Never inverted: a hosted item of 1 x 1 points or less gets an empty highlight.
    const auto right = static_cast<float>(std::max(getWidth() - 2, 0) + 1);
    // A 100 by 20 row gives right = 99 and bottom = 19, leaving one point free on each side.
    const auto bottom = static_cast<float>(std::max(getHeight() - 2, 0) + 1);
    drawSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            SkPaint paint;
            paint.setAntiAlias(true);
            paint.setColor(colour);
            canvas->drawRect(SkRect::MakeLTRB(1.0f, 1.0f, right, bottom), paint);
        },
        clip.toFloat());
}

void CustomComponent::mouseDown(const juce::MouseEvent&)
{
    // The callback captures nothing, so it still works when this row is destroyed before the delay
    // ends. A delay of 0 leaves the menus open.
    if (dismissDelayMs != 0)
        juce::Timer::callAfterDelay(dismissDelayMs, [] { juce::PopupMenu::dismissAllActiveMenus(); });
}

// Goes through the virtual repaintItem, so a subclass can change what each tick redraws.
void CustomComponent::timerCallback() { repaintItem(); }

void CustomComponent::repaintItem() { repaint(); }
} // namespace TKQPopupMenu

SkRect drawingLayerBounds(const TKDrawingLayer& layer)
{
    bool any = false;
    SkRect united = SkRect::MakeLTRB(0, 0, 0, 0);
    for (const TKDrawingElement& element : layer.elements)
    {
        const auto& [x, y, w, h] = element.bounds;
        SkRect bounds = SkRect::MakeXYWH(x, y, w, h);
        // Written as a negation so that a NaN side also falls back to the path's bounds.
        if (!(w > 0.0f && h > 0.0f))
            bounds = element.path.getBounds();
        if (!(bounds.width() > 0.0f && bounds.height() > 0.0f))
            continue;
        // The first non-empty element replaces the zero start, so the origin is not counted in:
        // (10, 5, 20, 10) and (40, 0, 10, 10) as x, y, width, height give the edges 10, 0, 50, 15.
        if (!any)
            united = bounds;
        else
            united.join(bounds);
        any = true;
    }
    return united;
}

TKQDrawableCustomComponent::TKQDrawableCustomComponent(const juce::PopupMenu::Item& menuItem,
                                                       std::array<TKDrawingLayer, 2> layers)
    : item(menuItem), drawings(std::move(layers))
{
    // An item holds a counted reference to its component; clearing it keeps this copy from holding
    // its own row alive in a cycle.
    item.customComponent = nullptr;
}

void TKQDrawableCustomComponent::getIdealSize(int& width, int& height)
{
    // Takes the right and bottom edges, not width and height, because paint shifts the drawing
    // without removing its own offset. Edges of 50 and 15 give 84 by 15. Only drawings[0] counts,
    // so highlighting does not change the size.
    const SkRect bounds = drawingLayerBounds(drawings[0]);
    width = static_cast<int>(std::ceil(bounds.right())) + juce::TKQLookAndFeel::popupMenuLabelRoom;
    height = static_cast<int>(std::ceil(bounds.bottom()));
}

void TKQDrawableCustomComponent::paint(juce::Graphics& g)
{
    auto* lookAndFeel = tkqLookAndFeelOf(*this);
    const bool highlighted = isItemHighlighted();
    drawSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            // The row is painted first so that the drawing lies on top; under another look and
            // feel the drawing appears alone.
            if (lookAndFeel != nullptr)
                lookAndFeel->paintPopupMenuItem(canvas, getLocalBounds(), highlighted, item,
                                                juce::PopupMenu::Options(), false);
            canvas->save();
            canvas->translate(static_cast<float>(juce::TKQLookAndFeel::popupMenuLabelLeft(getLocalBounds(), false)), 0.0f);
            drawings[highlighted ? 1 : 0].draw(canvas);
            canvas->restore();
        },
        localArea(*this));
}
