#pragma once

#include "base/TKQSignals.h"
#include "ui/controls/input/TKQKeyHandler.h"
#include "ui/render/TKQAnimatedValue.h"
#include "ui/render/TKQRenderContext.h"
#include "ui/sk/GrDirectContext.h"
#include "ui/sketch/QVNSketch.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class TKQControl;
class TKQSketchControl;

// The base of the product sketch: owns the elements, gives each a backing canvas, draws those that need it
// into their textures and composites the textures; smooths the five parameter values for the elements.
// Threads: setParameterValues, prepareFrame and renderFrame run on the OpenGL render thread without a lock;
// mouse and key routing run on the message thread under the sketch host's mutex.
class TKQSketchAbstract : public TKQSignals::Trackable, public TKQKeyHandler
{
public:
    static constexpr int numParameters = 5;

    struct CanvasDescription
    {
        int32_t width = 453;
        int32_t height = 312;
        bool useGPU = false;
    };

    struct RenderTargetDescription
    {
        GLuint framebuffer = 0;
        float width = 0;
        float height = 0;
    };

    struct ParameterView
    {
        const float* value;
        const bool* changed;
        const bool* increased;
        const bool* decreased;
    };

    struct GestureRecord
    {
        int32_t parameterIndex = 0;
        bool begins = false; // the gesture begins; false: it ends
    };

    // The time the sketch measures each element's draw by (against the render-time budget) and redraws
    // everything by (once a second): the steady clock, unless a test gives one that stands still.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TKQSketchAbstract(CanvasDescription canvas);
    ~TKQSketchAbstract() override;

    // Before the first frame.
    void setClock(Clock newClock) { clock = std::move(newClock); }

    virtual void setControls(const std::vector<std::shared_ptr<TKQSketchControl>>& controls);
    virtual void update(float frameSeconds);
    virtual void postUpdate(float frameSeconds);
    virtual void setHostPosition(double quarterNotes, double tempo);
    virtual void tempoChanged(double tempo);
    virtual bool hasFocusedElement() const;
    bool isKeyTarget(juce::Component*) override { return hasFocusedElement(); }
    virtual bool isInterestedInFileDrag(const juce::StringArray& files);
    virtual void filesDropped(const juce::StringArray& files, int x, int y, std::vector<TKQSketchEdit>& edits);
    virtual void resetElements();
    virtual void colourVariantChanged();
    virtual void panelStateChanged();

    // Each slot holds two floats: low half the latest value, high half an earlier value of the same frame.
    void setParameterValues(bool newValues, std::atomic<uint64_t>* slots);
    // The host steps the smoothing fade once per frame, after rendering.
    void advanceFade() { fade.advance(); }

    // Does nothing unless the context is active on this thread; the pixel scale is the context's rendering
    // scale times the editor's UI scale.
    void prepareFrame(juce::OpenGLContext* context, bool resetResources, float uiScale = 1.0f);
    // Whether prepareFrame with this context and UI scale would give a pixel scale other than the one in use.
    bool pixelScaleDiffers(const juce::OpenGLContext& context, float uiScale) const
    {
        return pixelScaleOf(context, uiScale) != pixelScale;
    }
    // The same with an OpenGL context current on this thread and the pixel scale already known.
    void prepareFrameOnCurrentContext(float pixelScale, bool resetResources);
    void renderFrame(std::optional<RenderTargetDescription> target = std::nullopt, int lowestDrawOrder = INT_MIN,
                     int highestDrawOrder = INT_MAX);
    void setElementsDisabledByParameters(const std::map<int, std::map<int, bool>>& disabled);
    void releaseGPUResources();
    // Render thread, after renderFrame: whether a later frame would draw something this one did not (the
    // smoothing fade runs, an element animates or is still to be drawn).
    bool wantsAnotherFrame() const;

    // Message thread. True when an element used the event.
    bool dispatchMouseEvent(TKQSketchMouse kind, const juce::MouseEvent& event, std::vector<TKQSketchEdit>& edits,
                            std::vector<GestureRecord>& gestures);
    // With an element focused: Tab and shift-Tab move the focus to the parameter controls, Escape to the
    // editor, the grave accent backwards; arrow keys go to the controls the element names.
    bool keyDown(const KeyRecord& key) override;
    // Key-up for exactly the controls an arrow key reached.
    bool keyUp(const KeyRecord& key) override;

    // Appends the element and keeps the list in draw order (stable: equal orders keep their order).
    void addElement(std::shared_ptr<QVNSketch> element);

    // Parameter store readers (render thread).
    const std::vector<ParameterView>& targetView() const { return targetViews; }
    const std::vector<ParameterView>& smoothedView() const { return smoothedViews; }
    float smoothedValue(int i) const { return smoothed[static_cast<size_t>(i)]; }
    float targetValue(int i) const { return target[static_cast<size_t>(i)]; }

    const int32_t canvasWidth;
    const int32_t canvasHeight;
    const bool useGPU;
    std::vector<std::shared_ptr<QVNSketch>> elements;
    std::vector<std::shared_ptr<QVNSketch>> visibleElements;
    std::set<int> failedElements;
    std::unique_ptr<TKQRenderContext> renderContext;
    sk_sp<GrDirectContext> gpuContext;
    std::atomic<bool> panelOpen { false };
    std::atomic<float> panelOffset { 0 };
    int32_t hoveredElement = 0;
    bool hoverValid = false;
    int32_t hostSettingC = -1;
    std::atomic<int32_t> focusedElement { -1 };
    std::atomic<bool> doubleClickFocus { false };
    std::map<int, std::vector<int>> heldArrowKeys;
    std::function<TKQControl*(unsigned)> controlLookup;
    std::vector<int> parametersInGesture;
    TKQAnimatedValue fade;
    float pixelScale = 0;
    std::chrono::steady_clock::time_point refreshStamp {};
    bool refreshAll = true;

private:
    static float pixelScaleOf(const juce::OpenGLContext& context, float uiScale)
    {
        return static_cast<float>(context.getRenderingScale()) * uiScale;
    }
    bool sendMouseEventToElement(TKQSketchMouse kind, size_t index, const juce::MouseEvent& event, std::vector<TKQSketchEdit>& edits);
    float hitShift(const TKUIElementSpec& rec) const;
    // Tab from the focused element: the control after its tab target, or (backwards) the target itself.
    bool focusAdjacentControl(size_t element, bool forward);
    bool routeArrowKey(const KeyRecord& key);
    void forgetKeyTargets(int keyCode);
    void applyParameterValue(size_t i, float v);
    bool isHiddenByPanel(const TKUIElementSpec& rec) const;
    void createBackingCanvas(QVNSketch& element);
    bool needsDrawing(QVNSketch& element) const;
    void renderElement(QVNSketch& element);
    // The pixels of the element's canvas an unforced redraw may be limited to; nullopt for all of them.
    std::optional<SkIRect> changedPixels(QVNSketch& element, SkCanvas& canvas) const;
    void renderElementGuarded(QVNSketch& element);

    bool firstValuesPending = true;
    std::array<float, numParameters> target {};
    std::array<float, numParameters> smoothed {};
    std::array<float, numParameters> targetPlain {};
    std::array<float, numParameters> smoothedPlain {};
    std::array<bool, numParameters> targetChanged {};
    std::array<bool, numParameters> smoothedChanged {};
    std::array<bool, numParameters> targetIncreased {};
    std::array<bool, numParameters> targetDecreased {};
    std::array<bool, numParameters> smoothedIncreased {};
    std::array<bool, numParameters> smoothedDecreased {};
    std::vector<ParameterView> targetViews;
    std::vector<ParameterView> smoothedViews;
    Clock clock = [] { return std::chrono::steady_clock::now(); };
};
