#pragma once

// The base of every control bound to one host parameter (index 0..4). It keeps its own copy of the
// parameter's record, mirrors the parameter's value into its painter, turns the user's gestures into
// parameter changes inside change gestures (source 0 mouse and wheel, 1 keys, typed values and taps),
// and shows the states the editor derives for it: dimmed, locked, obscured, active, hovered, tapped.
//
// Threads: everything here runs on the message thread. The painter draws on the render thread from the
// records published through its data mover; the fields marked atomic are read by it or written by the
// editor's timer.

#include "plugin/TKQAudioParameter.h"
#include "base/TKQSignals.h"
#include "product/ParameterIndex.h"
#include "product/TKParamSpec.h"
#include "ui/controls/parameter/TKQDimRule.h"
#include "ui/controls/input/TKQKeyHandler.h"
#include "ui/controls/input/TKQStepGrid.h"
#include "ui/controls/input/TKQTapTempo.h"
#include "ui/controls/parameter/TKQTextRuns.h"
#include "ui/controls/overlays/TKQTooltipClient.h"
#include "ui/controls/input/TKQTypedEntry.h"
#include "ui/controls/input/TKQWheelInput.h"
#include "ui/render/TKQComponent.h"
#include "ui/render/TKQControlLookAndFeelMethods.h"
#include "ui/render/TKQFocusRing.h"
#include "vector/QVNChecked.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TKQControl : public juce::TKQComponent,
                   public juce::TKQFocusRing,
                   public TKQTooltipClient,
                   public TKQKeyHandler
{
public:
    class Painter;

    struct ControlOptions
    {
        TKQEntryMode entryMode = TKQEntryMode::none;
        bool wrap = false;               // stepping past either end wraps to the other
        bool gestureOnMouseDown = false; // one pointer gesture from mouse-down to mouse-up
        bool invertWheel = false;
        bool ignoreKeyAutoRepeat = false;
        bool tapTempoKey = false; // "t" taps the tempo
        bool tapOnClick = false;  // with tapTempoKey, a plain click taps (and double-click does not reset)
    };

    // The look and feel's part for controls: the per-parameter control colour.
    using LookAndFeelMethods = TKQControlLookAndFeelMethods;

    enum class ABAction : int32_t
    {
        first = 0,
        second = 1
    };

    // Animated values of a control's painter.
    enum Animation : uint32_t
    {
        valueAnimation = 0,
        dimAnimation = 1,
        typedChoiceAnimation = 2,
        obscureAnimation = 3,
        kindAnimation = 4,
        hoverAnimation = 5,
        tapAnimation = 6,
        animationCount = 7
    };

    // parameterIndex above 4 throws std::out_of_range.
    TKQControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, ControlOptions options);
    // With a record of the parameter other than the product's (a layout built from another definition):
    // the step grid and value formats stay the parameter's. The painter reads the control's own copy.
    TKQControl(juce::TKQAudioParameter* parameter, uint32_t parameterIndex, ControlOptions options,
               const TKParamSpec& definition);
    ~TKQControl() override;

    // The editor's operations.
    bool setNormalisedValue(float value); // true when it differed from the stored value
    void updateParameterActivity();
    void updateDimmedState();
    void setLocked(bool locked);
    // Neither the power control nor a control whose record forbids it takes a lock.
    bool isLockable() const;
    // The lock the control shows: never set on a control that cannot be locked.
    bool isLocked() const;
    // The editor's linked-parameter rule: sets parameter k's entry when the control is linked to k; true
    // when the entry changed.
    bool setLinkedParameterEntry(uint32_t k, bool value);
    void setObscured(bool obscured);
    // True while a modal view covers the controls.
    bool isObscured() const;
    // The visibility last asked for with setVisible (a hidden parameter keeps the control invisible).
    bool isVisibilityRequested() const { return requestedVisibility; }
    // Follows the host's tempo (its value is shown against it).
    bool followsHostTempo() const { return tempoSynced; }
    // Language index in the low 32 bits, theme (a TKTheme value) in the high 32 bits.
    virtual void setLanguageAndTheme(uint64_t languageAndTheme, int32_t hoverMarkers);
    // The "DoubleClickKeyEntry" preference: key entry on a double click (a click then does not take the
    // keyboard focus) or on a single click.
    void setKeyEntryOnDoubleClick(bool onDoubleClick);

    virtual void updateMouseCursor() {}
    virtual void stepUp(juce::ModifierKeys modifiers);
    virtual void stepDown(juce::ModifierKeys modifiers);
    virtual bool isStepAllowed(TKStepMode mode, float from, float to);
    virtual void onAnimationFrame() {}
    virtual void valueChanged() {}
    virtual void handleArrowKey(const KeyRecord& record);
    virtual void typedTextChanged(const juce::String&) {}
    virtual bool isPointInControlArea(juce::Point<float> point);
    virtual float applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta);

    // Typed entry.
    bool typeCharacter(juce::juce_wchar c);
    bool commitTypedValue();
    void cancelTypedValue();
    bool deleteTypedCharacter();
    void setTypedText(const juce::String& text);
    const juce::String& getTypedText() const { return typedEntry.getText(); }

    // Value text.
    struct ValueTextRequest
    {
        int32_t line = 0;  // 0 single line, 1 first of two, 2 second of two
        int32_t typed = 0; // 1: the typed text is shown
        QVNChecked<juce::String> text;
        QVNChecked<int32_t> value; // plain
    };
    // Publishes new value text to the painter; the first line's bounds (x, y, w, h).
    juce::Rectangle<float> rebuildValueText();
    // Throws "QVNChecked: value not valid" when the request lacks its text or value.
    void layoutValueText(TKQTextRunList& list, const ValueTextRequest& request);
    // The record keeps the value text's alignment as a code: 1 left, 2 right, anything else centred.
    static TKQTextAlign valueTextAlignOf(int32_t auxCode);
    // Takes the flag the kinds rebuild their value text on.
    bool takeValueTextDirty() { return valueTextDirty.exchange(false); }

    // Input.
    bool handleMouseDown(const juce::MouseEvent& event);
    bool handleModifierClick(juce::ModifierKeys modifiers);
    // The start of a press on a kind that drags: the base's handling, then the value a drag starts
    // from (the one before the press), then a modifier click. True when either took the press.
    bool pressTakenBeforeDrag(const juce::MouseEvent& event);
    bool reanchorDrag(juce::ModifierKeys modifiers, bool moved, juce::Point<float> offset);
    void tap(int32_t source, double timeMs);

    bool isKeyTarget(juce::Component* component) override;
    bool keyDown(const KeyRecord& record) override;
    bool keyUp(const KeyRecord& record) override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void setVisible(bool shouldBeVisible) override;
    bool hitTest(int x, int y) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    bool updateAnimations(bool force) override;

    uint32_t getParameterIndex() const { return parameterIndex; }
    const TKParamSpec& getDefinition() const { return definition; }
    const ControlOptions& getOptions() const { return options; }
    float getNormalisedValue() const { return normalisedValue.load(); }
    bool isDimmed() const { return dimmed.load(); }
    bool isParameterActive() const { return parameterActive.load(); }
    bool isDragging() const { return dragging; }
    const std::shared_ptr<Painter>& getPainter() const { return painter; }

    TKQSignals::Signal<void(bool)> popupSignal;
    TKQSignals::Signal<void(ABAction)> abSignal;

    // Written by the editor.
    bool midiLearnActive = false;
    std::array<std::atomic<bool>, QVNParameter::count> disabledBy {};
    std::atomic<bool> scrollEnabled { false };
    std::atomic<bool> tooltipsEnabled { false };
    std::atomic<bool> coarseGranularity { false };
    QVNChecked<double> hostTempo;

protected:
    // Publishes a changed painter record and marks the layer.
    void publishPainterData();
    void raiseRepaintFlags();
    // Moves the keyboard focus to the editor (the nearest AudioProcessorEditor), or drops it.
    void giveFocusToEditor();
    void setParameterNotifying(float normalised);
    void applyTypedValue(float plain);

    juce::TKQAudioParameter* parameter;
    const uint32_t parameterIndex;
    const ControlOptions options;
    const TKParamSpec definition;
    const bool sketchKind;
    const bool tempoSynced;
    std::shared_ptr<Painter> painter;

    bool dragging = false;
    bool modifiersChanged = false;
    QVNChecked<juce::Point<int32_t>> dragAnchor;
    QVNChecked<float> anchorValue;
    QVNChecked<int32_t> dragModifiers;
    int64_t focusTimeMs = 0;
    int64_t mouseDownTimeMs = 0;
    bool requestedVisibility = false;
    std::atomic<bool> dimmed { false };
    std::atomic<bool> needsRepaint { false };
    bool keyEntryOnDoubleClick = false;
    std::atomic<float> normalisedValue;
    std::atomic<bool> parameterActive { false };
    std::atomic<bool> valueTextDirty { false };
    TKQLinkedParameters linkedParameters;
    bool popupOpen = false;

    TKQStepGrid grid;
    TKQTypedEntry typedEntry;
    TKQWheelInput wheelInput;
    std::unique_ptr<TKQTapTempo> tapTempo;
};

// A control with nothing of its own: the record's drawings, hover markers, lock hatch and keys.
class TKQBlankControl : public TKQControl
{
public:
    using TKQControl::TKQControl;
};
