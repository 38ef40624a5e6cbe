#pragma once

// The overlay that draws the marching dashed ring around the focused component. The editor's timer
// hands it the focused component's ring description (null when it has none) and places it over that
// component grown by 8 points on every side; the render pass copies a changed description into the
// painter. While a ring is shown the overlay repaints every frame, which makes the dashes march; the
// path, its dash lengths and the dash effect are made once per description, so a frame allocates nothing.

#include "ui/render/TKQComponent.h"
#include "ui/render/TKQFocusRing.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPath.h"
#include "ui/sk/SkPathEffect.h"

#include <atomic>
#include <memory>

class TKQFocusRingParent : public juce::TKQComponent
{
public:
    // The overlay reaches this far beyond the focused component on every side.
    static constexpr float margin = 8.0f;

    class Painter : public juce::TKQSkiaComponent::PainterBase
    {
    public:
        // Render thread.
        void paint(SkCanvas* canvas) override;
        // Render thread: takes a new description and builds its path once.
        void setData(const juce::TKQFocusRing::Data& newData);

        const juce::TKQFocusRing::Data& getData() const { return data; }
        float getDashPhase() const { return phase; }

    private:
        // The dash effect at the current phase: moved in place while only this painter holds it.
        void marchDash();

        juce::TKQFocusRing::Data data;
        SkPath path;
        float dashOn = 0.0f;
        float dashOff = 0.0f;
        bool dashed = false;
        sk_sp<SkPathEffect> dash;
        float phase = 0.0f;
    };

    TKQFocusRingParent();

    // Message thread (the editor's timer).
    void setRingData(std::shared_ptr<juce::TKQFocusRing::Data> ringData);
    // Render thread (the editor's render pass), with the ring the frame was described with: the painter
    // takes the overlay's description while it is that frame's, the no-focus description (index -1, not
    // visible) otherwise; a change marks the layer for repaint.
    void syncPainter(const juce::TKQFocusRing::Data* frameRing);

    bool updateAnimations(bool force) override;

    const std::shared_ptr<Painter>& getPainter() const { return painter; }

private:
    std::atomic<bool> changed { false };
    std::atomic<std::shared_ptr<juce::TKQFocusRing::Data>> ring;
    juce::TKQFocusRing::Data cached;
    std::shared_ptr<Painter> painter;
};
