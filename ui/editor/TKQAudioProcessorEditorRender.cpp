// The window's OpenGL frame on JUCE's render thread: the render-side notices and configuration, the product
// sketch, the meters, the background image of the two layouts, the sketch and the component layers; and
// the context's creation and closing. Nothing here allocates in a steady frame.

#include "ui/editor/TKQAudioProcessorEditor.h"

#include "ui/editor/frame/TKQGLVersion.h"
#include "ui/editor/frame/TKQRenderNodeChanges.h"
#include "ui/render/TKQRenderContext.h"
#include "ui/render/TKQRenderTarget.h"
#include "base/TKQRenderTiming.h"

#include <chrono>

using namespace juce::gl;

namespace
{
int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The configuration a sketch is built with when the host never prepared the processor.
const TKSketchAudioParams defaultSketchParams { 256, 256, 48000.0, 48000.0, 2, 2, 0, 1, 1 };

// How many frames in a row may find no sketch before the default configuration builds one.
constexpr int32_t framesBeforeDefaultSketch = 6;

// A render-load sample is the frame's time in percent of a 60 Hz frame.
constexpr double frameBudgetSeconds = 1.0 / 60.0;

bool isFrameBufferImage(const juce::Image& image)
{
    return image.isValid() && juce::OpenGLImageType::getFrameBufferFrom(image) != nullptr;
}

// The window's framebuffer in pixels, as JUCE set the viewport for this frame.
juce::Rectangle<int> currentViewport()
{
    GLint viewport[4] {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return { 0, 0, viewport[2], viewport[3] };
}

void clearWindow()
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
    glEnable(GL_MULTISAMPLE);
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
}

void TKQAudioProcessorEditor::renderOpenGL()
{
    beginFrameMeasurement();
    // Transport, position and reset notices for the sketch, before anything draws.
    processor.renderRing.drain(this);
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::sketch);
        takeRenderConfiguration();
    }
    dispatchMeters();
    if (!openGLUsable())
    {
        stopUsingOpenGL();
        return;
    }
    TKQRenderContext* context = renderContext != nullptr ? renderContext->get() : nullptr;
    if (context == nullptr)
    {
        frameGate.renderEnded(true);
        return;
    }

    const juce::Rectangle<int> viewport = currentViewport();
    const float scale = static_cast<float>(openGLContext.getRenderingScale());
    applyRenderScales(*context, scale);
    TKQRenderTarget windowTarget(0, false, 0.0f, 0.0f, static_cast<float>(viewport.getWidth()),
                                 static_cast<float>(viewport.getHeight()));
    context->pushRenderTarget(&windowTarget);
    clearWindow();
    if (!renderBackgroundImage(viewport.getWidth(), viewport.getHeight(), scale))
    {
        context->popRenderTarget();
        stopUsingOpenGL();
        return;
    }
    const bool drawSketch = sketchShown() && glState.load() == 2;
    const FrameDescription* frame = frameMover.acquire();
    if (frame == nullptr)
    {
        context->popRenderTarget();
        frameGate.renderEnded(true);
        return;
    }
    drawBackgroundAndSketch(viewport, drawSketch);
    drawLayers(*frame, *context);
    context->popRenderTarget();
    endFrame(*frame);
}

void TKQAudioProcessorEditor::beginFrameMeasurement()
{
    lastRenderStart.store(steadyNowNs());
    if (renderUsage != nullptr)
        renderUsage->beginMeasurement();
}

void TKQAudioProcessorEditor::dispatchMeters()
{
    auto hub = sketchHost.getMeterHub();
    if (hub == nullptr)
        return;
    TKQRenderTiming::Scope timing(TKQRenderTiming::meters);
    try
    {
        hub->dispatch();
    }
    catch (...)
    {
        // A listener that failed loses its blocks; the frame goes on.
    }
}

bool TKQAudioProcessorEditor::openGLUsable()
{
    // Tested until a frame completed: the context active and attached to this window, whose cached image is
    // the context's, at version 3.2 or later.
    if (glState.load() == 2)
        return true;
    return openGLContext.isActive() && openGLContext.isAttached()
           && juce::OpenGLContext::getContextAttachedTo(*this) == &openGLContext && getCachedComponentImage() != nullptr
           && glVersionSupportsEditor(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

void TKQAudioProcessorEditor::stopUsingOpenGL()
{
    glState.store(1);
    frameGate.renderEnded(false);
}

void TKQAudioProcessorEditor::applyRenderScales(TKQRenderContext& context, float scale)
{
    const float ui = uiScale.load();
    context.displayScale = scale;
    context.uiScale = ui;
    if (context.quad != nullptr)
        context.quad->scale = scale * ui;
}

bool TKQAudioProcessorEditor::sketchShown() const
{
    // Under a form the sketch is neither updated nor drawn.
    return modalViewer == nullptr || !modalViewer->shown.load();
}

void TKQAudioProcessorEditor::drawBackgroundAndSketch(juce::Rectangle<int> viewport, bool drawSketch)
{
    if (drawSketch)
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::sketch);
        sketchHost.applyPendingState(&openGLContext);
    }
    if (auto* buffer = juce::OpenGLImageType::getFrameBufferFrom(backgroundImage); buffer != nullptr && buffer->getTextureID() != 0)
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::driver);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, buffer->getTextureID());
        openGLContext.copyTexture(viewport, viewport, viewport.getWidth(), viewport.getHeight(), false);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (drawSketch)
    {
        TKQRenderTiming::Scope timing(TKQRenderTiming::sketch);
        sketchHost.renderSketch(&openGLContext);
    }
}

void TKQAudioProcessorEditor::drawLayers(const FrameDescription& frame, TKQRenderContext& context)
{
    TKQRenderTiming::Scope timing(TKQRenderTiming::layers);
    focusOverlay->syncPainter(frame.focusRing.get());
    juce::renderFrame(frame.nodes, context);
}

void TKQAudioProcessorEditor::endFrame(const FrameDescription& frame)
{
    glState.store(2);
    if (renderUsage != nullptr)
        renderUsage->endMeasurement(frameBudgetSeconds);
    frameGate.renderEnded(renderWantsAnotherFrame(frame));
}

void TKQAudioProcessorEditor::takeRenderConfiguration()
{
    const juce::TKQAudioParamsForUI* newest = processor.renderSnapshots.takeFresh();
    if (newest == nullptr && !renderSnapshotTaken)
        newest = processor.renderSnapshots.acquire();
    if (newest != nullptr)
    {
        renderSnapshotTaken = true;
        sketchHost.updateSketch(newest->meterHub, newest->configuration());
    }

    if (sketchHost.getSketch() != nullptr)
    {
        renderFramesWithoutSketch = 0;
        return;
    }
    if (renderFramesWithoutSketch++ >= framesBeforeDefaultSketch)
        sketchHost.updateSketch({}, defaultSketchParams);
}

bool TKQAudioProcessorEditor::renderBackgroundImage(int viewportWidth, int viewportHeight, float scale)
{
    if (!isFrameBufferImage(backgroundImage))
        layoutDirty.store(true);
    const bool dirty = layoutDirty.exchange(false);
    if (!dirty && viewportWidth == viewportSize[0] && viewportHeight == viewportSize[1] && scale == displayScale)
        return true;
    TKQRenderTiming::Scope timing(TKQRenderTiming::background);

    viewportSize = { viewportWidth, viewportHeight };
    displayScale = scale;
    if (backgroundImage.isValid() && backgroundImage.getWidth() == viewportWidth && backgroundImage.getHeight() == viewportHeight)
        backgroundImage.clear(backgroundImage.getBounds());
    else
        backgroundImage = juce::Image(juce::Image::ARGB, std::max(1, viewportWidth), std::max(1, viewportHeight), true,
                                      juce::OpenGLImageType());
    if (!isFrameBufferImage(backgroundImage))
        return false;
    const float pixelScale = uiScale.load() * scale;
    renderLayoutToImage(advancedBackgroundLayout, backgroundImage, pixelScale);
    renderLayoutToImage(backgroundLayout, backgroundImage, pixelScale);
    return true;
}

void TKQAudioProcessorEditor::renderLayoutToImage(juce::TKQLayoutComponent& layout, juce::Image& image, float scale)
{
    std::unique_ptr<juce::LowLevelGraphicsContext> context(image.createLowLevelContext());
    if (context == nullptr)
        return;
    juce::Graphics g(*context);
    g.saveState();
    g.addTransform(juce::AffineTransform::scale(scale));
    layout.paintEntireComponent(g, false);
    g.restoreState();
}

bool TKQAudioProcessorEditor::renderWantsAnotherFrame(const FrameDescription& frame) const
{
    const bool sketchWaiting = sketchHost.getSketch() == nullptr && renderFramesWithoutSketch <= framesBeforeDefaultSketch;
    // The wishes of a sketch under a form wait until the form closes.
    return (sketchShown() && (sketchWaiting || sketchHost.wantsAnotherFrame()))
           || anyLayerSettling(frame.nodes);
}

void TKQAudioProcessorEditor::newOpenGLContextCreated()
{
    releaseGLResources();
    {
        // The sketch makes its drawing context again in the new OpenGL context.
        std::lock_guard<std::recursive_mutex> lock(sketchHost.sketchMutex);
        if (auto* sketch = sketchHost.getSketch())
            sketch->gpuContext.reset();
    }
    auto fresh = std::make_unique<TKQRenderContext>();
    fresh->initialise();
    if (renderContext == nullptr)
        renderContext = std::make_unique<std::unique_ptr<TKQRenderContext>>();
    *renderContext = std::move(fresh);
    applyRenderScales(**renderContext, static_cast<float>(openGLContext.getRenderingScale()));
    layoutDirty.store(true);
}

void TKQAudioProcessorEditor::openGLContextClosing() { releaseGLResources(); }

void TKQAudioProcessorEditor::releaseGLResources()
{
    backgroundImage = {};
    sketchHost.releaseGPUResources();
    if (renderContext != nullptr && *renderContext != nullptr)
        (*renderContext)->releaseAll();
}
