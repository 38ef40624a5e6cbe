/*
 * Supplies the common base of the sketch elements: a stack of cached layers, their redraw and
 * composition, and neutral defaults for the input, focus and notification hooks. Drawing runs in
 * two passes: layers that are due or have no surface are first repainted into their own surfaces,
 * then the visible ones are composited onto the target in order. An element with a single layer
 * can skip the surface when the target is known to be clear. Dirty states, the full-redraw flag
 * and the optional clip decide how much is repainted, while hiding and dimming act on the
 * composition.
 */
#include "ui/sketch/QVNSketch.h"

#include "product/ProductInterfaceTables.h"
#include "ui/controls/kinds/TKQSketchControl.h"
#include "ui/render/TKQPixelArea.h"
#include "ui/sk/SkImageInfo.h"
#include "ui/sk/SkM44.h"
#include "ui/sketch/SkiaCanvasWithBackingTexture.h"

#include <algorithm>

namespace
{
// The canvas strip on the right that holds the sidebar.
constexpr float stripX = 391.0f, stripWidth = 62.0f, stripHeight = 312.0f;

bool liesInRightStrip(const TKRect& r)
{
    // The whole rectangle must fit, edges included: x from 391 to 453 and y from 0 to 312.
    return r.x >= stripX && r.x + r.width <= stripX + stripWidth && r.y >= 0 && r.y + r.height <= stripHeight;
}

// The alpha byte of (0, 0, 0, 0.4).
constexpr U8CPU dimmedAlpha = 102;
}

QVNSketch::SkiaDrawLayer::SkiaDrawLayer()
{
    // Both defaults capture the layer itself, so a layer never moves once it is in the deque.
    surfaceDrawFunction = CanvasDrawFunction([this](SkCanvas* canvas, SkPaint* drawPaint, SkSamplingOptions options) {
        if (surface == nullptr)
            return;
        canvas->save();
        // The surface already holds device pixels, as it was drawn with the target's matrix, so
        // applying that matrix again would transform the image twice.
        canvas->resetMatrix();
        surface->draw(canvas, 0, 0, options, drawPaint);
        canvas->restore();
    });
    compositeFunction = [this](SkCanvas* canvas, CanvasDrawFunction& drawSurface) {
        drawSurface(canvas, usePaint ? &paint : nullptr, sampling);
    };
}

void QVNSketch::SkiaDrawLayer::ensureSurface(SkCanvas* target)
{
    if (surface != nullptr)
        return;
    // The surface is as large as the target's base layer, not the element, so it can be composited
    // at 0, 0 without an offset.
    const SkISize size = target->getBaseLayerSize();
    GrRecordingContext* context = target->recordingContext();
    // Kind 2 asks for a surface in main memory, which is also used when the target has no GPU
    // context.
    if (surfaceKind != 2 && context != nullptr)
    {
        const auto info = SkImageInfo::Make(size.width(), size.height(), kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        // Tries 4 samples per pixel first and falls back to a surface without multisampling if
        // that cannot be created.
        surface = SkSurface::MakeRenderTarget(context, SkBudgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin, nullptr, false);
        if (surface == nullptr)
            surface = SkSurface::MakeRenderTarget(context, SkBudgeted::kNo, info, 0, kBottomLeft_GrSurfaceOrigin, nullptr, false);
    }
    else
    {
        // B,G,R,A memory: the byte order the textures are uploaded in.
        const auto info = SkImageInfo::Make(size.width(), size.height(), kN32_SkColorType, kPremul_SkAlphaType);
        pixels.assign(static_cast<size_t>(std::max(size.width(), 0)) * static_cast<size_t>(std::max(size.height(), 0)) * 4, 0);
        // The surface draws straight into this buffer without owning it, so pixels must not be
        // resized or freed while the surface exists.
        surface = SkSurface::MakeRasterDirect(info, pixels.data(), static_cast<size_t>(size.width()) * 4, nullptr);
    }
    if (surface == nullptr || surface->getCanvas() == nullptr)
        return;
    SkCanvas* canvas = surface->getCanvas();
    // Taking over the target's matrix lets a draw function use the same coordinates on its surface
    // as on the target.
    canvas->setMatrix(target->getLocalToDevice().asM33());
    canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
}

// record keeps the address of the table entry, so that entry has to outlive the sketch.
QVNSketch::QVNSketch(int elementId_, Flags flags_)
    : elementId(elementId_), flags(flags_), record(&uiElementSpec(elementId_)), inRightStrip(liesInRightStrip(record->bounds))
{
}

QVNSketch::~QVNSketch() = default;

void QVNSketch::update(float) {}

void QVNSketch::releaseSurfaces()
{
    if (backingCanvas != nullptr)
        backingCanvas->reset();
    // No dirty state is needed here: the next draw finds a layer with a draw function but no
    // surface and repaints it.
    for (auto& layer : layers)
        layer.surface.reset();
}

juce::TKQFocusRing::Data QVNSketch::getFocusRing()
{
    juce::TKQFocusRing::Data none;
    none.index = 0;
    none.dashOn = none.dashOff = none.outset = none.strokeWidth = 0;
    return none;
}

bool QVNSketch::handleMouseEvent(TKQSketchMouse, const juce::MouseEvent&, std::vector<TKQSketchEdit>&) { return false; }

void QVNSketch::collectArrowKeyTargets(const TKQKeyHandler::KeyRecord&, std::vector<int>&) {}

// A negative tab target is returned with false, so callers must check the flag before using the
// number.
std::pair<int, bool> QVNSketch::getTabTarget() { return { record->tabTarget, record->tabTarget >= 0 }; }

bool QVNSketch::controlKeyPressed(const juce::KeyPress&, juce::Component*) { return false; }

bool QVNSketch::controlKeyStateChanged(bool, juce::Component*) { return false; }

std::optional<juce::MouseCursor> QVNSketch::getMouseCursor() { return std::nullopt; }

void QVNSketch::draw(SkCanvas* target, bool force)
{
    if (drawsOntoClearTarget && targetClear && layers.size() == 1)
    {
        drawOntoClearTarget(target);
        return;
    }
    for (auto& layer : layers)
    {
        // With newLayersOnly and no force, a layer is due just in state 2, which setLayer assigns;
        // state 1 is left pending. Otherwise any state but 0 is due.
        const bool due = !force && flags.newLayersOnly ? layer.dirtyState == 2 : layer.dirtyState != 0;
        const bool skippedMeter = layer.meter && !showMeters;
        // A layer without a surface (never drawn, or last drawn straight onto the target) has no pixels to reuse.
        const bool stale = layer.surface == nullptr && layer.drawFunction;
        // A full redraw overrides the other tests. Without one, a meter layer that is switched off
        // is skipped and keeps its dirty state, so it is repainted once meters show again. Hidden
        // layers are still repainted.
        const bool redraw = fullRedraw || ((due || stale) && layer.drawFunction && !skippedMeter);
        if (!redraw)
            continue;
        layer.ensureSurface(target);
        if (layer.surface != nullptr && layer.surface->getCanvas() != nullptr)
        {
            SkCanvas* canvas = layer.surface->getCanvas();
            const int saveCount = canvas->getSaveCount();
            if (redrawClip)
            {
                // The clip limits the clear as well as the drawing, so pixels outside the changed
                // area keep their cached content.
                canvas->save();
                clipToPixels(canvas, *redrawClip);
            }
            // The source mode overwrites; blending a transparent colour normally would leave the
            // old pixels in place.
            canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
            // A full redraw needs every layer's function: an empty one throws std::bad_function_call.
            layer.drawFunction(canvas);
            if (redrawClip)
                canvas->restoreToCount(saveCount);
        }
        // Cleared even if no surface could be created: the layer then counts as stale and is tried
        // again in the next draw.
        layer.dirtyState = 0;
    }

    const int saveCount = target->getSaveCount();
    if (dimmed)
    {
        target->save();
        // The layers are dimmed together as one group. Giving each its own alpha would let lower
        // layers show through the upper ones.
        target->saveLayerAlpha(nullptr, dimmedAlpha);
    }
    for (auto& layer : layers)
    {
        if (layer.surface == nullptr || layer.surface->getCanvas() == nullptr || layer.hidden.load()
            || (layer.meter && !showMeters))
            continue;
        layer.compositeFunction(target, layer.surfaceDrawFunction);
    }
    target->restoreToCount(saveCount);
}

void QVNSketch::drawOntoClearTarget(SkCanvas* target)
{
    // Over transparent pixels, drawing the layer gives exactly what compositing its redrawn surface would,
    // without the surface's clear, clip and blend.
    SkiaDrawLayer& layer = layers.front();
    layer.dirtyState = 0;
    // Without its surface the layer counts as stale, so a later draw through the surface path
    // repaints it instead of showing old pixels.
    layer.surface.reset();
    if (!layer.drawFunction || layer.hidden.load() || (layer.meter && !showMeters))
        return;
    const int saveCount = target->getSaveCount();
    if (dimmed)
    {
        target->save();
        target->saveLayerAlpha(nullptr, dimmedAlpha);
    }
    layer.drawFunction(target);
    target->restoreToCount(saveCount);
}

// The base class knows no bounds for a change, so it reports none and the whole element is
// redrawn.
std::optional<SkRect> QVNSketch::takeChangedArea() { return std::nullopt; }

void QVNSketch::reset() {}

void QVNSketch::visibilityChanged() {}

void QVNSketch::colourVariantChanged() {}

void QVNSketch::setHostSetting(int value) { hostSettingC = value; }

void QVNSketch::meteringChanged() {}

void QVNSketch::setDisabled(bool disabled)
{
    if (disabled == ownDisabled)
        return;
    ownDisabled = disabled;
    updateDimmed();
}

void QVNSketch::setDisabledByParameters(bool disabled)
{
    if (disabled == disabledByParameters)
        return;
    disabledByParameters = disabled;
    updateDimmed();
}

void QVNSketch::updateDimmed()
{
    // The two reasons are kept apart, so lifting one does not undim an element that the other
    // still disables. The restyle flag is set just when the combined result changes.
    const bool nowDimmed = ownDisabled || disabledByParameters;
    if (nowDimmed == dimmed)
        return;
    dimmed = nowDimmed;
    restyle = true;
}

bool QVNSketch::hitTest(float x, float y)
{
    const float w = record->bounds.width, h = record->bounds.height;
    // Coordinates are relative to the element's own corner. All four edges count as hits, but an
    // element without width or height is never hit.
    return w > 0 && h > 0 && x >= 0 && x <= w && y >= 0 && y <= h;
}

void QVNSketch::collectControls(const std::vector<std::shared_ptr<juce::TKQComponent>>& components)
{
    // Keeps the components that are sketch controls and whose parameter the element's record
    // lists. Matches are appended, so an earlier collection stays in the list.
    const std::vector<int>& listed = record->parameters;
    for (const auto& component : components)
        if (auto control = std::dynamic_pointer_cast<TKQSketchControl>(component))
            if (std::find(listed.begin(), listed.end(), static_cast<int>(control->getParameterIndex())) != listed.end())
                collectedControls.push_back(std::move(control));
}

void QVNSketch::setLayersHidden(bool hidden)
{
    bool changed = false;
    // The exchange stands first in the expression so that it runs for each layer; behind changed
    // it would be skipped after the first difference.
    for (auto& layer : layers)
        changed = layer.hidden.exchange(hidden) != hidden || changed;
    // Layers are kept drawn while hidden, so the same state again leaves every pixel as it is; the owner
    // may call this on every value change.
    if (changed)
        fullRedraw = true;
}

bool QVNSketch::allLayersHidden() const
{
    // Without this test an element with no layers would count as hidden, since the loop finds
    // nothing visible.
    if (layers.empty())
        return false;
    for (const auto& layer : layers)
        if (!layer.hidden.load())
            return false;
    return true;
}

void QVNSketch::setLayer(unsigned index, const std::function<void(SkCanvas*)>& drawFunction)
{
    // Gaps are filled with layers that have no draw function: index 2 on an empty stack also
    // creates 0 and 1. Growing at the end of a deque leaves existing layers where they are, which
    // their self-capturing functions need.
    while (layers.size() <= index)
        layers.emplace_back();
    auto& layer = layers[index];
    // State 2 marks the layer as new, so it is drawn even in an element that otherwise ignores
    // dirty layers.
    layer.dirtyState = 2;
    layer.meter = record->hasMeter;
    layer.drawFunction = drawFunction;
}
