#pragma once

// The painter of every parameter control: hover brackets, the opacity layer of dimming and the tap
// pulse, the lock hatch, the parameter's backdrop and name from the artwork (in the language and
// theme of its record), then the face of the control kind (paintControl). Its state crosses from the
// message thread only through its data mover and atomics.

#include "ui/controls/parameter/TKQControl.h"
#include "ui/controls/parameter/TKQTextRuns.h"
#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"
#include "base/QVNDataMover.h"
#include "ui/render/TKQSkiaComponent.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPath.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class TKQControl::Painter : public juce::TKQSkiaComponent::PainterBase
{
public:
    using TextData = TKQValueTextData;

    struct Data
    {
        int32_t language = 12; // 0..12; the drawings' language
        int32_t theme = TKTheme::notYetChosen;
        bool hoverMarkers = true;
        float value = 0.0f;    // normalised
        float dimLevel = 0.0f; // 0 normal .. 1 dimmed, smoothed by the control's tick
        bool locked = false;
        bool hovered = false;
        bool obscured = false;
        bool lockable = false;
        std::shared_ptr<TextData> text; // the value text, may be null

        bool operator==(const Data&) const = default;
    };

    // definition: the product table's record of the parameter (not owned).
    Painter(uint32_t animationCount, const TKParamSpec* definition, float initialValue);

    // Render thread, once per frame.
    void paint(SkCanvas* canvas) override;
    // Render thread, just before paint: when nothing but the value differs from the last paint, the part
    // the kind says the value's look covers (valueChangeArea); otherwise the whole layer.
    std::optional<SkRect> takeChangedArea() override;
    // The kind's identity of what its value area shows (valueContent).
    std::optional<uint64_t> changedAreaContent() const override { return valueContent(); }
    void paintKept() override;
    // Render thread: the kind's face, from what settleControl settled for this frame.
    virtual void paintControl(SkCanvas*, const Data&) {}

    // Message thread: the record the next publish hands over, and the hand-over.
    Data& pending() { return mover.data; }
    void publish() { mover.publish(); }

    // Raised whenever the control's look changes; the kinds take it to rebuild a cached face.
    std::atomic<bool> repaintFlag { false };

    // Render thread: the record of the frame being painted (the latest taken).
    const Data& current() const { return frame; }
    float getHoverLevel() const { return hoverLevel; }
    // Render thread: how often the artwork layers were built (for tests).
    uint32_t getDrawingLoadCount() const { return drawingLoads; }

protected:
    // Render thread, once per frame before anything is drawn: the kind settles what it will draw (eased
    // levels, flags taken), so that its drawing reads nothing the message thread may change meanwhile.
    virtual void settleControl(const Data&) {}
    // Render thread, after settleControl and only when nothing the base draws changed since the last
    // paint: the part of the layer (points) where this frame's face may differ from the last painted one,
    // empty when nowhere, or nothing when it may differ anywhere (the default: a whole repaint).
    virtual std::optional<SkRect> valueChangeArea() { return std::nullopt; }
    // Render thread, after valueChangeArea gave a part: an identity of what that part shows this frame
    // (the same identity, the same pixels, while nothing else changes), or nothing.
    virtual std::optional<uint64_t> valueContent() const { return std::nullopt; }
    // Render thread, after every paint or kept paint: the kind notes what the frame showed.
    virtual void controlShown() {}

    const TKParamSpec* const definition;

private:
    // Takes the newest record and eases the hover level and the tap pulse, then lets the kind settle.
    void settleFrame();
    void drawFrame(SkCanvas* canvas);
    // Notes what the frame showed and moves the animations on.
    void frameShown();
    void paintHoverMarkers(SkCanvas* canvas, uint32_t accent);
    void updateDrawings();

    bool settled = false;
    bool drawNothing = false;
    float hoverLevel = 0.0f;
    float pulse = 1.0f;
    // What the last paint showed, for the next takeChangedArea.
    bool painted = false;
    Data paintedFrame;
    float paintedHoverLevel = 0.0f;
    float paintedPulse = 1.0f;
    // The corner brackets around the marker area, built once; only their alpha follows the hover.
    const SkPath hoverBrackets;
    QVNDataMover<Data> mover;
    Data frame;
    bool hatchBuilt = false;
    SkPath hatch;

    std::shared_ptr<TKDrawingJSON> drawing;
    TKDrawingLayer labelLayer;
    TKDrawingLayer backgroundLayer;
    bool drawingsLoaded = false;
    int32_t loadedLanguage = 12;
    int32_t loadedTheme = TKTheme::notYetChosen;
    bool loadedHoverMarkers = true;
    uint32_t drawingLoads = 0;
};
