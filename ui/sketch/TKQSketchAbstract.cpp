/*
 * Runs a sketch's frame in two steps. prepareFrame sets up the contexts, works out which elements
 * are visible, gives them backing canvases and updates them. renderFrame then redraws those that
 * need it into their own textures and composites the textures in draw order. The steps share
 * visibleElements, failedElements and refreshAll, so renderFrame relies on an earlier
 * prepareFrame. An element skipped for its cost keeps its flags and is tried again, while one that
 * throws in GPU mode is left out from then on.
 */
#include "ui/sketch/TKQSketchAbstract.h"

#include "product/ProductInterfaceTables.h"
#include "product/TKParamCodes.h"
#include "ui/render/TKQPixelArea.h"
#include "base/TKQRenderTiming.h"
#include "ui/sketch/SkiaCanvasWithBackingTexture.h"
#include "vector/vQVN_dazftzSentry.h"

#include <algorithm>
#include <cmath>

TKQSketchAbstract::TKQSketchAbstract(CanvasDescription canvas)
    : canvasWidth(canvas.width), canvasHeight(canvas.height), useGPU(canvas.useGPU)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        // The views point into this object's arrays, so readers see new values without the lists
        // being rebuilt.
        targetViews.push_back({ &targetPlain[i], &targetChanged[i], &targetIncreased[i], &targetDecreased[i] });
        smoothedViews.push_back({ &smoothedPlain[i], &smoothedChanged[i], &smoothedIncreased[i], &smoothedDecreased[i] });
    }
    fade.setDuration(100.0f);
    parametersInGesture.reserve(10);
}

TKQSketchAbstract::~TKQSketchAbstract()
{
    // The render context touches GL state: the sketch is destroyed on the render thread, context current.
    gpuContext.reset();
    renderContext.reset();
}

void TKQSketchAbstract::addElement(std::shared_ptr<QVNSketch> element)
{
    elements.push_back(std::move(element));
    // Set drawOrder before this call: it is read here, and a later change does not move the
    // element by itself.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& a, const auto& b) { return a->drawOrder < b->drawOrder; });
    // The per-frame visibility pass then never grows the list.
    visibleElements.reserve(elements.size());
}

void TKQSketchAbstract::setControls(const std::vector<std::shared_ptr<TKQSketchControl>>&) {}
void TKQSketchAbstract::update(float) {}
void TKQSketchAbstract::postUpdate(float) {}
void TKQSketchAbstract::setHostPosition(double, double tempo) { tempoChanged(tempo); }
void TKQSketchAbstract::tempoChanged(double) {}
bool TKQSketchAbstract::hasFocusedElement() const { return focusedElement.load() != -1; }
bool TKQSketchAbstract::isInterestedInFileDrag(const juce::StringArray&) { return false; }
void TKQSketchAbstract::filesDropped(const juce::StringArray&, int, int, std::vector<TKQSketchEdit>&) {}
void TKQSketchAbstract::colourVariantChanged() {}
void TKQSketchAbstract::panelStateChanged() {}

void TKQSketchAbstract::resetElements()
{
    for (auto& element : elements)
        element->reset();
    // Forces a redraw and restarts the one-second interval, so that the periodic refresh does not
    // follow right behind.
    refreshAll = true;
    refreshStamp = clock();
}

void TKQSketchAbstract::setElementsDisabledByParameters(const std::map<int, std::map<int, bool>>& disabled)
{
    // One true reason is enough: { 7: { 0: false, 3: true } } disables element 7. An empty reason
    // map enables the element, and ids not listed keep their state.
    for (const auto& [id, reasons] : disabled)
    {
        bool any = false;
        for (const auto& entry : reasons)
            any = any || entry.second;
        for (auto& element : elements)
            if (element->elementId == id)
                element->setDisabledByParameters(any);
    }
}

bool TKQSketchAbstract::isHiddenByPanel(const TKUIElementSpec& rec) const
{
    if (!rec.paneOnly)
        return false;
    if (!panelOpen.load())
        return true;
    if (rec.placement != TKElementPlacement::advancedPane)
        return false;
    // off is how far the panel has slid from its laid out position. With panel x 300, width 150
    // and offset 450, off is 150, so an element at x 10 starts at 160, past the right edge, and
    // counts as hidden.
    const TKRect& panel = layoutRects.at(1);
    const float off = panelOffset.load() - panel.x;
    return rec.bounds.x + rec.bounds.width + off <= 0 || rec.bounds.x + off >= panel.width;
}

void TKQSketchAbstract::prepareFrame(juce::OpenGLContext* context, bool resetResources, float uiScale)
{
    if (context == nullptr || !context->isActive())
        return;
    prepareFrameOnCurrentContext(pixelScaleOf(*context, uiScale), resetResources);
}

void TKQSketchAbstract::prepareFrameOnCurrentContext(float newPixelScale, bool resetResources)
{
    if (resetResources)
    {
        // Textures are sized in pixels, so a new scale releases the surfaces of all elements,
        // hidden ones included. Without resetResources the old scale stays in use.
        if (newPixelScale != pixelScale)
        {
            for (auto& element : elements)
                element->releaseSurfaces();
            pixelScale = newPixelScale;
        }
        if (renderContext == nullptr)
        {
            // Stored only once initialise has returned: if it throws, renderContext stays null and
            // the next call starts over.
            auto fresh = std::make_unique<TKQRenderContext>();
            fresh->initialise();
            renderContext = std::move(fresh);
        }
        renderContext->displayScale = pixelScale;
        // The sketch's own render context keeps a UI scale of 1.
        if (renderContext->quad != nullptr)
            renderContext->quad->scale = pixelScale * renderContext->uiScale;
        if (useGPU && gpuContext == nullptr)
        {
            gpuContext = GrDirectContext::MakeGL();
            // Lowers the cache limit to 64 MiB (1 << 26 bytes) but never raises a smaller one.
            if (gpuContext != nullptr)
                gpuContext->setResourceCacheLimit(std::min<size_t>(size_t { 1 } << 26, gpuContext->getResourceCacheLimit()));
        }
    }

    vQVN_dazftzSentry denormalsOff;

    const auto now = clock();
    if (now - refreshStamp >= std::chrono::seconds(1))
    {
        refreshAll = true;
        refreshStamp = now;
    }

    // The step is a fixed 60th of a second, whatever time has really passed. This runs before the
    // visibility pass, which therefore sees what it changed.
    update(1.0f / 60.0f);

    visibleElements.clear();
    for (auto& element : elements)
    {
        // A failed element is handled like a hidden one, so it loses its surfaces and gets no
        // further updates.
        const bool hidden = isHiddenByPanel(*element->record) || failedElements.count(element->elementId) != 0;
        if (hidden)
        {
            if (resetResources)
                element->releaseSurfaces();
            if (element->visible)
            {
                // The flag is set before the callback and read again after it, because
                // visibilityChanged may set it back.
                element->visible = false;
                element->visibilityChanged();
                if (element->visible)
                    element->fullRedraw = true;
            }
            continue;
        }
        visibleElements.push_back(element);
        if (!element->visible)
        {
            element->visible = true;
            element->visibilityChanged();
            if (element->visible)
                element->fullRedraw = true;
        }
    }

    for (auto& element : visibleElements)
    {
        // A new canvas is blank, hence the full redraw. A canvas that cannot be completed, such as
        // one of zero size, stays invalid and is tried again next frame.
        if (element->backingCanvas == nullptr || !element->backingCanvas->isValid())
        {
            createBackingCanvas(*element);
            element->fullRedraw = true;
        }
        element->update(1.0f / 60.0f);
    }

    postUpdate(1.0f / 60.0f);
}

void TKQSketchAbstract::createBackingCanvas(QVNSketch& element)
{
    if (element.backingCanvas == nullptr)
        element.backingCanvas = std::make_shared<SkiaCanvasWithBackingTexture>(useGPU);
    if (renderContext == nullptr)
        return;
    auto& canvas = *element.backingCanvas;
    // reset also drops the GPU context reference, so it has to be assigned again afterwards.
    canvas.reset();
    if (useGPU)
        canvas.gpuContext = gpuContext;

    const float s = renderContext->displayScale * renderContext->uiScale;
    const TKRect& r = element.record->bounds;
    const float px = r.x * s, py = r.y * s;
    // The canvas starts on a whole pixel and the fraction moves into its extent. With x 10.5,
    // width 20 and s 1.5, px is 15.75: position 15, fraction 0.75, extent 30.75, texture width 31.
    canvas.pixelPosition[0] = std::floor(px);
    canvas.pixelPosition[1] = std::floor(py);
    const float fracX = px - std::floor(px), fracY = py - std::floor(py);
    canvas.pixelExtent[0] = r.width * s + fracX;
    canvas.pixelExtent[1] = r.height * s + fracY;

    if (std::ceil(canvas.pixelExtent[0]) <= 0 || std::ceil(canvas.pixelExtent[1]) <= 0)
        return;
    canvas.texture = std::make_shared<TKQTexture>(static_cast<int>(std::ceil(canvas.pixelExtent[0])),
                                                  static_cast<int>(std::ceil(canvas.pixelExtent[1])));
    // Never larger than the context allows: a bigger sketch shows its top left part.
    const int width = canvas.texture->width;
    const int height = canvas.texture->height;
    // Where the texture is composited on the target (its texels start at 0).
    canvas.texture->offset[0] = canvas.pixelPosition[0];
    canvas.texture->offset[1] = canvas.pixelPosition[1];

    if (useGPU)
    {
        if (canvas.gpuContext == nullptr)
            return;
        // The surface borrows the texture and does not free it, so canvas.texture has to outlive
        // canvas.surface.
        const GrBackendTexture backend(width, height, GrMipmapped::kNo, GrGLTextureInfo { 0x0DE1, canvas.texture->id, 0x8058 });
        canvas.surface = SkSurface::MakeFromBackendTexture(canvas.gpuContext.get(), backend, kTopLeft_GrSurfaceOrigin, 1,
                                                           kRGBA_8888_SkColorType, nullptr, nullptr);
    }
    else
    {
        // The surface below draws straight into this memory, so the vector must not be resized
        // while the surface exists.
        canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        // B,G,R,A memory: the byte order TKQTexture::upload expects.
        const auto info = SkImageInfo::Make(width, height, kN32_SkColorType, kPremul_SkAlphaType);
        canvas.surface = SkSurface::MakeRasterDirect(info, canvas.pixels.data(), static_cast<size_t>(width) * 4, nullptr);
    }
    if (canvas.surface != nullptr && canvas.surface->getCanvas() != nullptr)
    {
        // Translating before scaling keeps the fraction in pixels. In the example above element x
        // 2 lands on 2 * 1.5 + 0.75 = 3.75, which is 18.75 on the target, the same as 12.5 * 1.5.
        canvas.surface->getCanvas()->translate(fracX, fracY);
        canvas.surface->getCanvas()->scale(s, s);
    }
}

bool TKQSketchAbstract::needsDrawing(QVNSketch& element) const
{
    if (element.fullRedraw || element.restyle)
        return true;
    for (const auto& layer : element.layers)
    {
        // The whole "refreshAll || !newLayersOnly" is the condition of the ?:. In a newLayersOnly
        // element a layer in state 1 therefore waits for a refresh or for another reason to
        // redraw.
        if (refreshAll || !element.flags.newLayersOnly ? layer.dirtyState != 0 : layer.dirtyState == 2)
            return true;
    }
    return false;
}

bool TKQSketchAbstract::wantsAnotherFrame() const
{
    if (fade.isRunning() || refreshAll)
        return true;
    for (const auto& element : visibleElements)
    {
        // Failed elements are never drawn, so their dirty layers would otherwise ask for frames
        // without end.
        if (failedElements.count(element->elementId) != 0 || element->backingCanvas == nullptr)
            continue;
        if (needsDrawing(*element))
            return true;
        for (const auto& layer : element->layers)
            if (layer.animationPredicate && layer.animationPredicate())
                return true;
    }
    return false;
}

void TKQSketchAbstract::renderFrame(std::optional<RenderTargetDescription> description, int lowest, int highest)
{
    using namespace juce::gl;
    if (renderContext == nullptr)
        return;
    // Without a description the elements go to the framebuffer and viewport that are bound on
    // entry. The framebuffer is bound again at the end in either case.
    GLint savedFramebuffer = 0;
    GLint viewport[4] {};
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    TKQRenderTarget target(description ? description->framebuffer : static_cast<GLuint>(savedFramebuffer), false,
                           description ? 0.0f : static_cast<float>(viewport[0]),
                           description ? 0.0f : static_cast<float>(viewport[1]),
                           description ? description->width : static_cast<float>(viewport[2]),
                           description ? description->height : static_cast<float>(viewport[3]));
    renderContext->pushRenderTarget(&target);

    for (auto& element : visibleElements)
    {
        if (failedElements.count(element->elementId) != 0)
            continue;
        if (element->drawOrder < lowest || element->drawOrder > highest)
            continue;
        // Advanced pane elements are drawn only into a described target and the others only
        // without one, so showing both takes two calls.
        const bool panelKind = element->record->placement == TKElementPlacement::advancedPane;
        if (description.has_value() != panelKind)
            continue;
        if (element->backingCanvas == nullptr)
            continue;
        // State 2 passes needsDrawing even for newLayersOnly elements, so an animating layer is
        // redrawn each frame.
        for (auto& layer : element->layers)
            if (layer.animationPredicate && layer.animationPredicate())
                layer.dirtyState = 2;

        if (needsDrawing(*element))
        {
            if (useGPU)
                renderElementGuarded(*element);
            else
                renderElement(*element);
        }
        // Checked again because the guarded drawing may just have failed this element.
        if (failedElements.count(element->elementId) != 0)
            continue;
        // The textures hold premultiplied alpha, so the source factor is one. It is set for each
        // element because renderElementGuarded restores the blend equation but not the blend
        // function.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        auto& canvas = *element->backingCanvas;
        // An element that was clean or over budget is composited from the texture of its last
        // drawing.
        if (canvas.isValid() && canvas.texture != nullptr && renderContext->quad != nullptr)
            renderContext->quad->drawTexture(*canvas.texture);
    }

    // The context was given a pointer to the local target, so it is popped before that goes out of
    // scope.
    renderContext->popRenderTarget();
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
}

void TKQSketchAbstract::renderElementGuarded(QVNSketch& element)
{
    using namespace juce::gl;
    // Skia changes GL bindings as it draws, while the compositing in renderFrame goes on using
    // them. They are saved here and put back after the drawing.
    GLint framebuffer = 0, texture = 0, vertexArray = 0, viewport[4] {};
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    try
    {
        renderElement(element);
    }
    catch (...)
    {
        // An element that throws while drawing is never drawn or composited again.
        failedElements.insert(element.elementId);
    }
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    // Reached after a failure too. The blend state is set to fixed values instead of saved ones.
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendColor(0, 0, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
}

void TKQSketchAbstract::renderElement(QVNSketch& element)
{
    auto& canvas = *element.backingCanvas;
    if (!canvas.isValid())
        return;
    // A quarter of a 60 Hz frame.
    constexpr float budgetMs = 4.1666665f;
    // The average decays with each skip until the element fits again: 8 ms becomes 5.89, 4.33 and
    // then 3.18, so three frames are skipped and the fourth draws.
    if (element.averageRenderTime >= budgetMs)
    {
        // Skipped this frame; the flags stay set so that a later frame tries again.
        element.averageRenderTime *= element.renderTimeCoefficient;
        return;
    }
    SkCanvas* skCanvas = canvas.surface->getCanvas();
    // Only the pixels that can change are cleared, drawn and uploaded, when the element knows them.
    const std::optional<SkIRect> area = changedPixels(element, *skCanvas);
    const int saveCount = skCanvas->save();
    if (area)
        clipToPixels(skCanvas, *area);
    // kSrc replaces the old pixels, whereas blending a transparent colour over them would leave
    // them as they were. The clip limits this to the changed area.
    skCanvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    const auto start = clock();
    // Other GL code has run since Skia last drew, so Skia must forget the GL state it remembers.
    if (useGPU)
        canvas.gpuContext->resetContext(kAll_GrBackendState);
    // Both hints hold for this one draw call only and are taken back right after it.
    element.redrawClip = area;
    element.targetClear = true;
    element.draw(skCanvas, refreshAll);
    element.targetClear = false;
    element.redrawClip.reset();
    if (area)
        canvas.surface->flushPixels(*area);
    else
        canvas.surface->flush();
    if (!useGPU)
        canvas.texture->upload(canvas.pixels.data(), canvas.pixelPosition[0], canvas.pixelPosition[1]);
    // The measured time includes the flush and, in raster mode, the upload. It is time spent on
    // this thread, not the GPU's own.
    const auto elapsed = clock() - start;
    const float t = static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) * 1e-6f;
    // Moving average that keeps about 74% of the old value: an average of 2 ms and a draw of 6 ms
    // give (2 - 6) * 0.7356 + 6, about 3.06 ms.
    element.averageRenderTime = (element.averageRenderTime - t) * element.renderTimeCoefficient + t;
    // Cleared only after a completed draw, so the early returns above leave the request standing.
    element.fullRedraw = false;
    element.restyle = false;
    skCanvas->restoreToCount(saveCount);
}

std::optional<SkIRect> TKQSketchAbstract::changedPixels(QVNSketch& element, SkCanvas& canvas) const
{
    // A forced, restyled or dimmed redraw covers the whole element.
    if (element.fullRedraw || element.restyle || refreshAll || element.dimmed)
        return std::nullopt;
    // Full redraws return before this call, so an element cannot count on being asked before each
    // drawing.
    const std::optional<SkRect> area = element.takeChangedArea();
    if (!area)
        return std::nullopt;
    // A pixel more on each side for edge anti-aliasing.
    return pixelsUnder(canvas, *area, 1, canvas.getBaseLayerSize());
}

void TKQSketchAbstract::releaseGPUResources()
{
    // Surfaces go before the contexts they were made with. Afterwards renderFrame does nothing
    // until a prepareFrame call with resetResources builds a new render context.
    for (auto& element : elements)
        element->releaseSurfaces();
    if (renderContext != nullptr)
        renderContext->releaseAll();
    renderContext.reset();
    gpuContext.reset();
}
