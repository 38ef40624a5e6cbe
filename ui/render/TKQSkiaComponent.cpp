#include "ui/render/TKQSkiaComponent.h"
#include "ui/render/TKQRenderTarget.h"
#include "ui/render/TKQTexture.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
TKQSkiaComponent::Scaffold::Scaffold() : lookAndFeel(TKQLookAndFeel::getSharedInstance()) {}

TKQSkiaComponent::Scaffold::~Scaffold()
{
    // May run on the message thread or the render thread: GPU objects are only marked, never deleted here.
    lookAndFeel.reset();
    palette.store(nullptr);
    if (auto target = renderTarget.lock())
        target->markForRelease();
    renderTarget.reset();
    if (auto tex = texture.lock())
        tex->markForRelease();
    texture.reset();
    painter.store(nullptr);
    surface.reset();
    pixels.freeArray();
    children.clear();
}

uint32_t TKQSkiaComponent::Scaffold::findColour(int32_t id) const
{
    uint32_t colour = 0;
    if (const auto own = palette.load(); own && own->find(id, colour))
        return colour;
    if (lookAndFeel && lookAndFeel->getPalette().find(id, colour))
        return colour;
    return 0;
}

void TKQSkiaComponent::Scaffold::setColour(int32_t id, uint32_t colour)
{
    const std::lock_guard<std::mutex> hold(paletteMutex);
    const auto current = palette.load();
    uint32_t stored = 0;
    if (current && current->find(id, stored))
    {
        if (stored != colour)
            current->store(id, colour);
        return;
    }
    // A new id: a new palette with every old entry and this one; readers keep the one they loaded.
    auto entries = current ? current->getEntries() : std::vector<TKQColorPalette::Entry> {};
    entries.emplace_back(id, colour);
    palette.store(std::make_shared<TKQColorPalette>(entries));
}

TKQSkiaComponent::TKQSkiaComponent() : scaffold(std::make_shared<Scaffold>()) { setOpaque(true); }

TKQSkiaComponent::~TKQSkiaComponent() = default;

void TKQSkiaComponent::setPainter(std::shared_ptr<PainterBase> newPainter)
{
    scaffold->painter.store(std::move(newPainter));
    scaffold->markPaintDirty();
}

void TKQSkiaComponent::visibilityChanged() { scaffold->markPaintDirty(); }
void TKQSkiaComponent::alphaChanged() { scaffold->markPaintDirty(); }

namespace
{
// The component's origin in its nearest editor's coordinates: positions and transforms of each level
// up to the editor, as JUCE's getLocalPoint computes it.
Point<float> positionInEditor(Component& component)
{
    Point<float> p;
    for (Component* c = &component; c != nullptr && dynamic_cast<AudioProcessorEditor*>(c) == nullptr;
         c = c->getParentComponent())
    {
        p += c->getPosition().toFloat();
        if (c->isTransformed())
            p = p.transformedBy(c->getTransform());
    }
    return p;
}

int32_t focusStateOf(const Component& component)
{
    const Component* focused = Component::getCurrentlyFocusedComponent();
    if (focused == &component)
        return 1;
    for (const Component* c = focused; c != nullptr; c = c->getParentComponent())
        if (c == &component)
            return 2;
    return 0;
}
}

TKQRenderNode::TKQRenderNode(TKQSkiaComponent& component, Point<float> clipOrigin, Point<float> clipSize)
{
    collectRenderNodes(children, component, Rectangle<float>(clipOrigin.x, clipOrigin.y, clipSize.x, clipSize.y));
    editorPosition = positionInEditor(component);
    focusState = focusStateOf(component);
    alpha = component.getAlpha();
    visible = component.isVisible();
    bounds = component.getBounds();
    clip = Rectangle<float>(clipOrigin.x, clipOrigin.y, clipSize.x, clipSize.y);
    scaffold = component.scaffold;
}

void collectRenderNodes(std::vector<TKQRenderNode>& out, Component& parent, QVNChecked<Rectangle<float>> clip)
{
    if (!clip.isValid())
        clip = Rectangle<float>(0, 0, float(parent.getWidth()), float(parent.getHeight()));
    for (Component* child : parent.getChildren())
    {
        const Rectangle<float> r = child->getLocalArea(&parent, clip.value());
        const float width = float(child->getWidth()), height = float(child->getHeight());
        Point<float> origin(std::max(r.getX(), 0.0f), std::max(r.getY(), 0.0f));
        Point<float> size(std::min(width, r.getRight()) - origin.x, std::min(height, r.getBottom()) - origin.y);
        if (size.x < 0 || size.y < 0)
            origin = size = {};
        if (!child->isVisible() || !(size.x > 0) || !(size.y > 0))
            continue;
        if (auto* skia = dynamic_cast<TKQSkiaComponent*>(child))
            out.emplace_back(*skia, origin, size);
        else
            collectRenderNodes(out, *child, Rectangle<float>(origin.x, origin.y, size.x, size.y));
    }
}
}
