#pragma once

#include "base/TKQSignals.h"
#include "ui/sk/SkSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SkCanvas;

namespace juce
{
// A component whose JUCE paint renders Skia into an image it keeps and draws that image. The image
// is made again only when the size or the pixel scale changes; Skia draws straight into its pixels.
// Painted on whichever thread paints the component (the render thread for the editor's background).
class TKQSkiaJuceComponent : public Component
{
public:
    void paint(Graphics& g) override;
    // Draws the content, in points; the canvas is already cleared and scaled to the pixel scale.
    virtual void paintSkia(SkCanvas* canvas) {}

    sk_sp<SkSurface> surface;
    float scale = 1.0f;
    Image image;
    std::array<int, 2> cachedSize { 0, 0 };
};

// The same with the event behaviour of TKQComponent: clicks go on to the parent, enablement
// decides whether clicks are intercepted and is announced.
class TKQTempJuceSkiaComponent : public TKQSkiaJuceComponent
{
public:
    void mouseDown(const MouseEvent& event) override;
    void enablementChanged() override;

    virtual void resetMouseState() {}
    virtual bool updateAnimations(bool force) { return false; }

    TKQSignals::Signal<void()> enablementChangedSignal;
};
} // namespace juce
