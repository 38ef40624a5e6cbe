#pragma once

// The painter of every parameter control: hover brackets, the opacity layer of dimming and the tap
// pulse, the lock hatch, the parameter's backdrop and name from the artwork (in the language and
// theme of its record), then the face of the control kind (paintControl). Its state crosses from the
// message thread only through its data mover and atomics.

#include "ui/controls/TKQControl.h"
#include "ui/controls/TKQTextRuns.h"
#include "ui/render/drawing/TKDrawingJSON.h"
#include "ui/render/drawing/TKDrawingLayer.h"
#include "ui/render/QVNDataMover.h"
#include "ui/render/TKQSkiaComponent.h"
#include "ui/render/sk/SkCanvas.h"
#include "ui/render/sk/SkPath.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TKQControl::Painter : public juce::TKQSkiaComponent::PainterBase
{
public:
    using TextData = TKQValueTextData;

    struct Data
    {
        int32_t language = 12; // 0..12; the drawings' language
        int32_t theme = 2;     // 1 dark, otherwise light
        bool hoverMarkers = true;
        float value = 0.0f;    // normalised
        float dimLevel = 0.0f; // 0 normal .. 1 dimmed, smoothed by the control's tick
        bool locked = false;
        bool hovered = false;
        bool obscured = false;
        bool lockable = false;
        std::shared_ptr<TextData> text; // the value text, may be null
    };

    // definition: the product table's record of the parameter (not owned).
    Painter(uint32_t animationCount, const TKParamSpec* definition, float initialValue);

    // Render thread, once per frame.
    void paint(SkCanvas* canvas) override;
    // Render thread: the kind's face.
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
    const TKParamSpec* const definition;

private:
    void paintHoverMarkers(SkCanvas* canvas, uint32_t accent);
    void updateDrawings();

    float hoverLevel = 0.0f;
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
    int32_t loadedTheme = 2;
    bool loadedHoverMarkers = true;
    uint32_t drawingLoads = 0;
};
