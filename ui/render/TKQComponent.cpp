/*
 * Passes layout, animation ticks and repaint marks from a container down to the children it owns,
 * and mouse presses up to the parent.
 */
#include "ui/render/TKQComponent.h"

namespace juce
{
void TKQComponent::mouseDown(const MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown(event);
}

void TKQComponent::enablementChanged()
{
    const bool enabled = isEnabled();
    // The second argument covers the children, so clicks on them are blocked as well while this
    // component is disabled.
    setInterceptsMouseClicks(enabled, enabled);
    enablementChangedSignal.emit();
}

void TKQMetaComponent::resized()
{
    for (auto* child : getChildren())
        child->resized();
}

bool isShownOnDesktop(const Component& component)
{
    for (const Component* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        if (c->getParentComponent() == nullptr)
            return c->isOnDesktop();
    }
    return false;
}

bool TKQMetaComponent::updateAnimations(bool force)
{
    if (!isShownOnDesktop(*this) && !force)
        return false;
    bool needsRepaint = false;
    for (const auto& child : ownedChildren)
        if (auto* component = dynamic_cast<TKQComponent*>(child.get()))
            needsRepaint = component->updateAnimations(false) || needsRepaint;
    return needsRepaint;
}

void TKQMetaComponent::markSubtreeDirty()
{
    scaffold->markPaintDirty();
    for (const auto& child : ownedChildren)
    {
        // The container test comes first because a container is a Skia component too and would
        // otherwise have just its own layer marked.
        if (auto* meta = dynamic_cast<TKQMetaComponent*>(child.get()))
            meta->markSubtreeDirty();
        else if (auto* skia = dynamic_cast<TKQSkiaComponent*>(child.get()))
            skia->scaffold->markPaintDirty();
    }
}
}
