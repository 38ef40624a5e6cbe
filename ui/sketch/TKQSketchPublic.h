#pragma once

#include "dsp/MeterMessaging.h"
#include "base/QVNDataMover.h"
#include "product/ParameterIndex.h"
#include "product/ParameterSnapping.h"
#include "ui/render/TKQFocusRing.h"
#include "ui/sketch/QVN0093TKQSketch.h"
#include "ui/sketch/TKQSketchMouse.h"
#include "ui/sketch/TKSketchAudioParams.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace juce
{
class TKQAudioParameter;
}
class TKQControl;
class TKQSketchControl;

// Carries the product sketch inside the editor. Message thread: an ordinary component that hands mouse,
// key, focus and file-drop events to the sketch under sketchMutex and turns the edits it returns into host
// parameter changes inside gestures; the editor writes the settings the sketch needs as values with change
// flags. Render thread: rebuilds the sketch for each configuration and meter hub, applies the pending
// settings and parameter values, prepares and renders the sketch, and hands the focus ring back.
class TKQSketchPublic : public juce::Component, public juce::TKQFocusRing
{
public:
    // A setting the editor writes on the message thread and the render thread applies once per change.
    template <typename T>
    struct PendingSetting
    {
        void set(T v)
        {
            value.store(v);
            changed.exchange(true);
        }
        std::atomic<T> value {};
        std::atomic<bool> changed { false };
    };

    struct HostPosition
    {
        double quarterNotes = 0;
        double tempo = 120;
    };

    // Forwards the keys that reach a sketch control to the element that collected the control.
    class SketchControlKeyForwarder : public juce::KeyListener
    {
    public:
        explicit SketchControlKeyForwarder(TKQSketchPublic& owner) : host(owner) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

    private:
        TKQSketchPublic& host;
    };

    using ElementDisabling = std::map<int, std::map<int, bool>>;

    TKQSketchPublic(juce::AudioProcessor& processor, int useGPU);
    ~TKQSketchPublic() override;

    // Message thread.
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    // False when no element used the event.
    bool handleMouseEvent(TKQSketchMouse kind, const juce::MouseEvent& event);
    void setElementVisibility(int elementId, int parameterIndex, bool disables);
    void filesDropped(const juce::StringArray& files, int x, int y);
    // The step mode of a drag edit's modifier flags, as the controls choose it; fine without flags.
    static TKStepMode stepModeFor(int32_t modifierFlags, bool modifiersValid, bool coarseGranularity);

    // Render thread, in this order within a frame.
    void updateSketch(std::weak_ptr<MeterMessaging> hubLink, TKSketchAudioParams params);
    void applyPendingState(juce::OpenGLContext* context);
    void renderSketch(juce::OpenGLContext* context);
    void releaseGPUResources();
    void initializeSketch();
    void setHostPosition(double quarterNotes, double tempo);
    // Render thread, after renderSketch: whether the next frame has something new to show.
    bool wantsAnotherFrame() const;

    // Message thread: settings or parameter values written that the render thread has not taken yet.
    bool hasPendingState() const;

    QVN0093TKQSketch* getSketch() const { return sketch.get(); }
    const std::shared_ptr<MeterMessaging>& getMeterHub() const { return meterHub; }
    const TKSketchAudioParams& getAudioParams() const { return audioParams; }

    const bool useGPU;
    std::atomic<bool> midiLearnActive { false };
    juce::MouseCursor savedCursor;
    bool cursorOverridden = false;
    std::atomic<bool> hasFocus { false };
    bool sketchRebuilt = false;
    std::array<juce::TKQAudioParameter*, QVNParameter::count> parameters {};
    HostPosition hostPosition;
    HostPosition previousHostPosition;
    bool hostPositionChanged = true;
    std::recursive_mutex sketchMutex;
    std::atomic<uint64_t> parameterValues[QVNParameter::count] {};
    std::atomic<bool> parameterValuesChanged { false };
    std::vector<std::shared_ptr<TKQSketchControl>> controls;
    std::unordered_map<unsigned, std::shared_ptr<TKQControl>> controlsByIndex;
    SketchControlKeyForwarder keyForwarder { *this };

    PendingSetting<bool> panelOpen;
    PendingSetting<int32_t> language;
    PendingSetting<int32_t> colourScheme;
    PendingSetting<bool> metering;
    PendingSetting<bool> doubleClickKeyEntry;
    PendingSetting<int32_t> focusedControlIndex;
    std::atomic<bool> coarseGranularity { false };
    // The editor's UI scale, stored beside its OpenGL context.
    std::atomic<float> uiScale { 1.0f };

    ElementDisabling elementDisabling;
    QVNDataMover<ElementDisabling> elementDisablingMover;
    std::atomic<bool> elementDisablingChanged { false };
    std::vector<TKQSketchEdit> pendingEdits;
    std::vector<TKQSketchAbstract::GestureRecord> pendingGestures;

private:
    void releaseSketchGPU();
    void applyPanelOpen(bool open);
    void applyLanguage(int32_t value);
    void applyColourScheme(int32_t value);
    void applyMetering(bool on);
    void applyDoubleClickKeyEntry(bool onDoubleClick);
    void applyFocusedControlIndex(int32_t value);
    void updateCursor();
    void moveKeyboardFocusAfterDown(const juce::MouseEvent& event);
    void applyEdits();

    TKSketchAudioParams audioParams;
    std::unique_ptr<QVN0093TKQSketch> sketch;
    std::shared_ptr<MeterMessaging> meterHub;
    // What the last update asked for: a new GL context rebuilds the sketch from it.
    std::weak_ptr<MeterMessaging> lastHubLink;
    TKSketchAudioParams lastParams;
    bool rebuildAfterRelease = false;
};
