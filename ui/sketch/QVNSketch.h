#pragma once

#include "product/TKUIElementSpec.h"
#include "ui/controls/input/TKQKeyHandler.h"
#include "ui/render/TKQComponent.h"
#include "ui/render/TKQFocusRing.h"
#include "ui/sk/SkCanvas.h"
#include "ui/sk/SkPaint.h"
#include "ui/sk/SkSamplingOptions.h"
#include "ui/sk/SkSurface.h"
#include "ui/sketch/TKQSketchMouse.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SkiaCanvasWithBackingTexture;
class TKQSketchControl;

// A parameter edit made by an element's mouse handler, applied by the sketch host.
struct TKQSketchEdit
{
    int32_t parameterIndex = 0;
    float normalisedValue = 0;
    int32_t modifierFlags = 0;
    bool modifiersValid = false;
};

// Draws a layer's surface onto a canvas with a paint (or none) and sampling options.
class CanvasDrawFunction
{
public:
    CanvasDrawFunction() = default;
    explicit CanvasDrawFunction(std::function<void(SkCanvas*, SkPaint*, SkSamplingOptions)> f) : function(std::move(f)) {}
    void operator()(SkCanvas* canvas, SkPaint* paint, SkSamplingOptions sampling) const { function(canvas, paint, sampling); }
    explicit operator bool() const { return static_cast<bool>(function); }

private:
    std::function<void(SkCanvas*, SkPaint*, SkSamplingOptions)> function;
};

// One live graphics element of the sketch: an ordered stack of cached draw layers, each redrawn only when
// dirty and composited onto the element's backing canvas.
// Threads: created, updated and drawn on the render thread; hitTest, handleMouseEvent and getMouseCursor
// run on the message thread (hitTest reads only the immutable element record and the atomic hidden flags).
class QVNSketch
{
public:
    struct Flags
    {
        bool first = false;
        // Unforced redraws only touch layers in dirty state 2.
        bool newLayersOnly = false;
    };

    struct SkiaDrawLayer
    {
        SkiaDrawLayer();
        SkiaDrawLayer(const SkiaDrawLayer&) = delete;
        SkiaDrawLayer& operator=(const SkiaDrawLayer&) = delete;

        // Creates the surface on first use: a GPU render target when the target canvas has a context
        // (and surfaceKind is not 2), else raster pixels; both carry the target's transform.
        void ensureSurface(SkCanvas* target);

        int32_t surfaceKind = 0;
        sk_sp<SkSurface> surface;
        std::vector<uint8_t> pixels;
        std::function<void(SkCanvas*)> drawFunction;
        // 0 clean, 1 content changed, 2 newly installed or animating.
        int32_t dirtyState = 0;
        std::function<bool()> animationPredicate;
        SkSamplingOptions sampling;
        SkPaint paint;
        bool usePaint = false;
        bool meter = false;
        // Written on the render thread, read by the message thread's hit test.
        std::atomic<bool> hidden { false };
        std::function<void(SkCanvas*, CanvasDrawFunction&)> compositeFunction;
        CanvasDrawFunction surfaceDrawFunction;
    };

    // Throws std::out_of_range when the id is not in the product's element map.
    QVNSketch(int elementId, Flags flags);
    virtual ~QVNSketch();

    QVNSketch(const QVNSketch&) = delete;
    QVNSketch& operator=(const QVNSketch&) = delete;

    virtual void update(float frameSeconds);
    virtual void releaseSurfaces();
    virtual juce::TKQFocusRing::Data getFocusRing();
    // The position is in element coordinates.
    virtual bool handleMouseEvent(TKQSketchMouse kind, const juce::MouseEvent& event, std::vector<TKQSketchEdit>& edits);
    virtual void collectArrowKeyTargets(const TKQKeyHandler::KeyRecord& key, std::vector<int>& controlIndices);
    // {control index, valid}
    virtual std::pair<int, bool> getTabTarget();
    virtual bool controlKeyPressed(const juce::KeyPress& key, juce::Component* origin);
    virtual bool controlKeyStateChanged(bool keyDown, juce::Component* origin);
    virtual std::optional<juce::MouseCursor> getMouseCursor();
    virtual void draw(SkCanvas* target, bool force);
    // Render thread, before an unforced redraw: the part of the element (element coordinates) whose pixels
    // can differ from its last drawing, when the element knows it; nullopt for the whole element.
    virtual std::optional<SkRect> takeChangedArea();
    virtual void reset();
    virtual void visibilityChanged();
    virtual void colourVariantChanged();
    virtual void setHostSetting(int value);
    virtual void meteringChanged();
    virtual void setDisabled(bool disabled);
    virtual bool hitTest(float x, float y);
    // Keeps the sketch controls among the components whose control index the element's record lists.
    virtual void collectControls(const std::vector<std::shared_ptr<juce::TKQComponent>>& components);
    // Sets full redraw only when a layer's hidden state changes.
    virtual void setLayersHidden(bool hidden);

    // The parameter-driven disabled state; sets restyle when the dimmed state changes.
    void setDisabledByParameters(bool disabled);
    bool allLayersHidden() const;

    const int32_t elementId;
    const Flags flags;
    const TKUIElementSpec* const record;
    const bool inRightStrip;
    std::vector<std::shared_ptr<TKQSketchControl>> collectedControls;
    const float renderTimeCoefficient = 0.7356422f;
    bool fullRedraw = false;
    bool restyle = false;
    int32_t drawOrder = 0;
    int32_t hostLanguage = 12;
    bool colourVariant = false;
    bool showMeters = true;
    bool doubleClickKeyEntry = false;
    int32_t hostSettingC = -1;
    bool visible = false;
    bool ownDisabled = false;
    bool disabledByParameters = false;
    bool dimmed = false;
    std::shared_ptr<SkiaCanvasWithBackingTexture> backingCanvas;
    // While set, draw() redraws layers only within these pixels of their surfaces (the target canvas is
    // clipped by the caller).
    std::optional<SkIRect> redrawClip;
    // Set by the host while the target's pixels within its clip are transparent.
    bool targetClear = false;
    std::deque<SkiaDrawLayer> layers;
    float averageRenderTime = 0;

protected:
    // A single-layer element whose layer depends only on its state sets this: onto a clear target its layer
    // is drawn every time the element is, with no cached surface (a plain layer, no paint or own composite).
    bool drawsOntoClearTarget = false;

    void setLayer(unsigned index, const std::function<void(SkCanvas*)>& drawFunction);

private:
    void updateDimmed();
    void drawOntoClearTarget(SkCanvas* target);
};
