/*
 * Describes the visible component tree as nodes for the render thread and holds the state that
 * both threads touch. collectRenderNodes builds the nodes, looking through plain components so
 * that the Skia components inside them join the list of the nearest Skia ancestor.
 * refreshRenderNodes brings such a list up to date in place and tells whether it changed. A node
 * shares its component's Scaffold, which can therefore outlive the component.
 */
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
    // The context's list still holds both objects, so a mark is enough: they are released when the
    // outermost target is next popped.
    if (auto target = renderTarget.lock())
        target->markForRelease();
    renderTarget.reset();
    if (auto tex = texture.lock())
        tex->markForRelease();
    texture.reset();
    painter.store(nullptr);
    surface.reset();
    pixels.freeArray();
    savedPixels.freeArray();
    children.clear();
}

// The component's own palette wins over the look and feel. An id found in neither gives 0, which a
// caller cannot tell from a stored 0.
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
    // Without the lock, two threads adding different ids could both copy the same old palette, and
    // the later store would lose the other's entry.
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
    // Marked after the store: the render thread clears the mark before it loads the painter, so
    // with the order reversed it could use up the mark on the old painter and not show the new
    // one.
    scaffold->markPaintDirty();
}

void TKQSkiaComponent::visibilityChanged() { scaffold->markPaintDirty(); }
void TKQSkiaComponent::alphaChanged() { scaffold->markPaintDirty(); }

namespace
{
// The nearest editor at or above component; null when there is none.
const Component* nearestEditor(const Component& component)
{
    for (const Component* c = &component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<const AudioProcessorEditor*>(c) != nullptr)
            return c;
    return nullptr;
}

// The component's origin in the coordinates of editor (its nearest, or null for the top level): positions
// and transforms of each level up to it, as JUCE's getLocalPoint computes it.
Point<float> positionInEditor(Component& component, const Component* editor)
{
    Point<float> p;
    for (Component* c = &component; c != nullptr && c != editor; c = c->getParentComponent())
    {
        // Position first, then the transform, which works in the parent's space: a component at
        // (10, 5) scaled by 2 gives (20, 10), and an untransformed parent at (100, 50) makes that
        // (120, 60).
        p += c->getPosition().toFloat();
        if (c->isTransformed())
            p = p.transformedBy(c->getTransform());
    }
    return p;
}

// Gives 1 when the component itself has the focus, 2 when something inside it has, and 0
// otherwise, also when nothing is focused.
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
    // collectRenderNodes calls this constructor for the Skia components it finds, so making one
    // node makes its whole subtree, cut to this clip.
    collectRenderNodes(children, component, Rectangle<float>(clipOrigin.x, clipOrigin.y, clipSize.x, clipSize.y));
    editorPosition = positionInEditor(component, nearestEditor(component));
    focusState = focusStateOf(component);
    alpha = component.getAlpha();
    visible = component.isVisible();
    bounds = component.getBounds();
    clip = Rectangle<float>(clipOrigin.x, clipOrigin.y, clipSize.x, clipSize.y);
    scaffold = component.scaffold;
}

namespace
{
// The visible part of child, in its own coordinates, of the parent's clip: false when nothing shows.
bool visiblePartOf(Component& child, Component& parent, const Rectangle<float>& clip, Point<float>& origin,
                   Point<float>& size)
{
    const Rectangle<float> r = child.getLocalArea(&parent, clip);
    const float width = float(child.getWidth()), height = float(child.getHeight());
    // For a child 100 wide at x = -30 under a parent clip from 0 to 50, r runs from 30 to 80, so
    // the origin is 30 and the width 80 - 30 = 50.
    origin = { std::max(r.getX(), 0.0f), std::max(r.getY(), 0.0f) };
    size = { std::min(width, r.getRight()) - origin.x, std::min(height, r.getBottom()) - origin.y };
    if (size.x < 0 || size.y < 0)
        origin = size = {};
    // A hidden or fully clipped child is refused, and the callers then skip everything inside it
    // as well.
    return child.isVisible() && size.x > 0 && size.y > 0;
}

// An unset clip means the whole parent: one of 400 by 300 gives (0, 0, 400, 300).
Rectangle<float> wholeOf(Component& parent, QVNChecked<Rectangle<float>> clip)
{
    return clip.isValid() ? clip.value() : Rectangle<float>(0, 0, float(parent.getWidth()), float(parent.getHeight()));
}

template <typename T>
bool assignIfDifferent(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The walk's editor is looked for once, above its root, rather than at every level of every node (on every
// tick of an open editor); an editor inside the walked tree would not count.
bool refreshChildNodes(std::vector<TKQRenderNode>& nodes, Component& parent, const Rectangle<float>& clip,
                       const Component* editor);

// Has to cover the same fields as the TKQRenderNode constructor, or a reused node would keep a
// stale value.
bool refreshNode(TKQRenderNode& node, TKQSkiaComponent& component, Point<float> clipOrigin, Point<float> clipSize,
                 const Component* editor)
{
    const Rectangle<float> clip(clipOrigin.x, clipOrigin.y, clipSize.x, clipSize.y);
    bool changed = refreshChildNodes(node.children, component, clip, editor);
    // The call stands before "|| changed" so that it runs even when a change is already known; the
    // other way round, the first difference would leave the later fields old.
    changed = assignIfDifferent(node.editorPosition, positionInEditor(component, editor)) || changed;
    changed = assignIfDifferent(node.focusState, focusStateOf(component)) || changed;
    changed = assignIfDifferent(node.alpha, component.getAlpha()) || changed;
    changed = assignIfDifferent(node.visible, component.isVisible()) || changed;
    changed = assignIfDifferent(node.bounds, component.getBounds()) || changed;
    changed = assignIfDifferent(node.clip, clip) || changed;
    changed = assignIfDifferent(node.scaffold, component.scaffold) || changed;
    return changed;
}

// Walks the tree as collectRenderNodes does, bringing nodes[used...] up to date and counting them in used.
bool refreshNodesFrom(std::vector<TKQRenderNode>& nodes, size_t& used, Component& parent, const Rectangle<float>& clip,
                      const Component* editor)
{
    bool changed = false;
    for (Component* child : parent.getChildren())
    {
        Point<float> origin, size;
        if (!visiblePartOf(*child, parent, clip, origin, size))
            continue;
        if (auto* skia = dynamic_cast<TKQSkiaComponent*>(child))
        {
            // Nodes are reused by place, not by component. If A, B and C have nodes and A is
            // hidden, node 0 becomes B, node 1 becomes C, and used ends at 2, so refreshChildNodes
            // erases the third.
            if (used == nodes.size())
            {
                nodes.emplace_back(*skia, origin, size);
                changed = true;
            }
            else
            {
                changed = refreshNode(nodes[used], *skia, origin, size, editor) || changed;
            }
            ++used;
        }
        else
        {
            // The same list and count go down into a plain component, so its Skia children take
            // the next places and the order stays that of the walk, which is also the order of
            // compositing.
            changed = refreshNodesFrom(nodes, used, *child, Rectangle<float>(origin.x, origin.y, size.x, size.y), editor)
                      || changed;
        }
    }
    return changed;
}

bool refreshChildNodes(std::vector<TKQRenderNode>& nodes, Component& parent, const Rectangle<float>& clip,
                       const Component* editor)
{
    size_t used = 0;
    bool changed = refreshNodesFrom(nodes, used, parent, clip, editor);
    if (used < nodes.size())
    {
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(used), nodes.end());
        changed = true;
    }
    return changed;
}
}

// Appends to out without clearing it. The parent gets no node of its own, even if it is a
// TKQSkiaComponent; clip is in its coordinates.
void collectRenderNodes(std::vector<TKQRenderNode>& out, Component& parent, QVNChecked<Rectangle<float>> clip)
{
    const Rectangle<float> whole = wholeOf(parent, clip);
    for (Component* child : parent.getChildren())
    {
        Point<float> origin, size;
        if (!visiblePartOf(*child, parent, whole, origin, size))
            continue;
        if (auto* skia = dynamic_cast<TKQSkiaComponent*>(child))
            out.emplace_back(*skia, origin, size);
        else
            collectRenderNodes(out, *child, Rectangle<float>(origin.x, origin.y, size.x, size.y));
    }
}

// An empty list is filled from scratch and counts as changed if anything shows.
bool refreshRenderNodes(std::vector<TKQRenderNode>& nodes, Component& parent, QVNChecked<Rectangle<float>> clip)
{
    return refreshChildNodes(nodes, parent, wholeOf(parent, clip), nearestEditor(parent));
}
}
