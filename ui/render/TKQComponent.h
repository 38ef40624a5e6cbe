#pragma once

#include "ui/render/TKQSkiaComponent.h"
#include "base/TKQSignals.h"

#include <memory>
#include <vector>

namespace juce
{
// A Skia component with an enablement signal, mouse-down forwarding and a per-frame animation tick.
// Message thread.
class TKQComponent : public TKQSkiaComponent
{
public:
    // Right clicks on widgets reach the editor: the event goes on to the parent unchanged.
    void mouseDown(const MouseEvent& event) override;
    // Clicks are intercepted only while this component and every parent are enabled.
    void enablementChanged() override;

    // Drops hover and press state (after a popup menu closes).
    virtual void resetMouseState() {}
    // The per-frame tick of the editor timer; true when the component needs a repaint.
    virtual bool updateAnimations(bool force) { return false; }

    TKQSignals::Signal<void()> enablementChangedSignal;
};

// Whether the component and every parent are visible and the top one is on the desktop. Unlike
// Component::isShowing it does not ask the window system whether the window is minimised (a round trip to
// the X server on Linux), so the per-tick animation checks stay cheap; a minimised window keeps ticking.
bool isShownOnDesktop(const Component& component);

// A container that owns the child components it creates.
class TKQMetaComponent : public TKQComponent
{
public:
    void resized() override;
    // Nothing while not showing unless forced; otherwise ticks every owned child (each with false).
    bool updateAnimations(bool force) override;
    // Marks this component's layer and those of every owned child for repaint, nested containers included.
    void markSubtreeDirty();

    std::vector<std::shared_ptr<Component>> ownedChildren;
};

class TKQMetaComponentWithBackground : public TKQMetaComponent
{
};
}
