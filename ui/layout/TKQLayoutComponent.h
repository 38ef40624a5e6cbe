#pragma once

#include "base/QVNDataMover.h"
#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"
#include "ui/layout/TKQSkiaJuceComponent.h"

#include <cstdint>
#include <memory>
#include <set>

namespace juce
{
// The editor's background artwork: "bg" and "clump-labels" (or the "-adv" lists of the advanced
// pane) for a language, a theme and a set of visible parameters. The editor publishes new data on
// the message thread; the paint (render thread) rebuilds a layer only when its inputs changed.
class TKQLayoutComponent : public TKQTempJuceSkiaComponent
{
public:
    struct Data
    {
        int32_t language = 0; // 0 English
        int32_t theme = 0;    // a TKTheme value, light until one is handed on
        std::set<int> parameters;
    };

    TKQLayoutComponent(int language, int theme, bool advanced);

    void paintSkia(SkCanvas* canvas) override;
    // Message thread: the parameters the drawings treat as shown, published and repainted.
    void setVisibleParameters(std::set<int> parameters);

    const bool advanced;
    QVNDataMover<Data> dataMover { true };
    Data lastDrawn;
    TKDrawingLayer backgroundLayer;
    TKDrawingLayer labelLayer;
    std::shared_ptr<TKDrawingData> drawingData;
};
} // namespace juce
