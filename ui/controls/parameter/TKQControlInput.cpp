// What a parameter control does with the mouse, the wheel, keys, typed values and taps.

#include "ui/controls/parameter/TKQControl.h"

#include "product/TKParamCodes.h"
#include "ui/controls/parameter/TKQControlPainter.h"
#include "ui/controls/input/keys.h"

#include <algorithm>

namespace
{
using juce::TKQAudioParameter;
constexpr int32_t pointer = TKQAudioParameter::pointerGesture;
constexpr int32_t keyboard = TKQAudioParameter::keyboardGesture;
constexpr int32_t tapByClick = 2;
constexpr int32_t tapByKey = 1;
} // namespace

void TKQControl::setParameterNotifying(float normalised) { parameter->setValueNotifyingHost(normalised); }

// When no enclosing editor can take the focus, whichever component holds it gives it away, so
// typing does not stay directed at a control.
void TKQControl::giveFocusToEditor()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

// Typed entry.

void TKQControl::setTypedText(const juce::String& text) { typedEntry.setText(text); }

// Returns whether the character was consumed. typedEntry decides what the character means, and
// this switch carries out the outcome on the painter, the parameter or the focus.
bool TKQControl::typeCharacter(juce::juce_wchar c)
{
    switch (typedEntry.typeCharacter(c, nowMs()))
    {
    case TKQTypedEntry::Outcome::notTaken:
        return false;
    case TKQTypedEntry::Outcome::swallowed:
        return true;
    case TKQTypedEntry::Outcome::focusPrevious:
        // The commit must come before the focus moves, because focusLost cancels typed text.
        commitTypedValue();
        moveKeyboardFocusToSibling(false);
        return true;
    case TKQTypedEntry::Outcome::tap:
        tap(tapByKey, static_cast<double>(nowMs()));
        return true;
    case TKQTypedEntry::Outcome::appended:
        painter->repaintFlag.store(true);
        valueTextDirty.store(true);
        return true;
    case TKQTypedEntry::Outcome::appendedCommitNow:
        painter->repaintFlag.store(true);
        valueTextDirty.store(true);
        commitTypedValue();
        return true;
    }
    return false;
}

// True means the entry was handled, not that the parameter changed: a handled commit without a
// valid plain value returns true and sets nothing.
bool TKQControl::commitTypedValue()
{
    const TKQTypedEntry::Commit commit = typedEntry.commit(
        grid, [this](float plain) { return parameter->isValidValue(plain); }, hostTempo);
    if (!commit.handled)
        return false;
    if (options.entryMode != TKQEntryMode::choiceNumbers)
        raiseRepaintFlags();
    if (commit.plainValue.isValid())
    {
        applyTypedValue(commit.plainValue.value());
        if (commit.typedChoice)
            painter->animations[typedChoiceAnimation].start();
    }
    return true;
}

void TKQControl::applyTypedValue(float plain)
{
    parameter->beginGesture(keyboard);
    // Plain values are snapped to the fine grid and divided by the grid's maximum to normalise
    // them: 50 on a grid with maximum 200 is sent as 0.25.
    setParameterNotifying(grid.snapParameterValueForMode(TKStepMode::fine, plain) / grid.maximum());
    raiseRepaintFlags();
    // A momentary parameter keeps its gesture until the arrow key is released or the focus goes.
    if (definition.valueMode != TKValueMode::momentary)
        parameter->endGesture(keyboard);
}

void TKQControl::cancelTypedValue()
{
    if (typedEntry.cancel())
        raiseRepaintFlags();
}

bool TKQControl::deleteTypedCharacter()
{
    if (!typedEntry.deleteCharacter())
        return false;
    raiseRepaintFlags();
    return true;
}

// Steps.

void TKQControl::stepUp(juce::ModifierKeys modifiers)
{
    cancelTypedValue();
    const TKStepMode mode = stepModeFor(modifiers, coarseGranularity.load());
    // Works in plain units: 0.25 with maximum 200 gives 50. Snapping to the fine grid first
    // removes float rounding left by the multiplication, so the step starts from a grid value.
    const float e = grid.snapParameterValueForMode(TKStepMode::fine, normalisedValue.load() * grid.maximum());
    float g = grid.stepHelperUp(mode, e);
    if (definition.hostKind == TKHostKind::discrete)
    {
        // A discrete parameter may have values that are not valid or not allowed from here, so the
        // candidate must pass both tests. If none is accepted, the parameter keeps its value.
        const QVNChecked<float> accepted = grid.constrainedStep(
            true, mode, e, [&](float to) { return parameter->isValidValue(to) && isStepAllowed(mode, e, to); });
        if (!accepted.isValid())
            return;
        g = accepted.value();
    }
    setParameterNotifying(grid.snapParameterValueForMode(TKStepMode::fine, g) / grid.maximum());
}

void TKQControl::stepDown(juce::ModifierKeys modifiers)
{
    // Mirrors stepUp with the direction reversed, so a change to one usually belongs in both.
    cancelTypedValue();
    const TKStepMode mode = stepModeFor(modifiers, coarseGranularity.load());
    const float e = grid.snapParameterValueForMode(TKStepMode::fine, normalisedValue.load() * grid.maximum());
    float g = grid.stepHelperDown(mode, e);
    if (definition.hostKind == TKHostKind::discrete)
    {
        const QVNChecked<float> accepted = grid.constrainedStep(
            false, mode, e, [&](float to) { return parameter->isValidValue(to) && isStepAllowed(mode, e, to); });
        if (!accepted.isValid())
            return;
        g = accepted.value();
    }
    setParameterNotifying(grid.snapParameterValueForMode(TKStepMode::fine, g) / grid.maximum());
}

// The default asks the record; a control kind can override this to restrict steps further, and
// stepUp and stepDown consult it for discrete parameters.
bool TKQControl::isStepAllowed(TKStepMode mode, float from, float to)
{
    return isStepAllowedByDefinition(definition, mode, from, to);
}

// Mouse.

bool TKQControl::isPointInControlArea(juce::Point<float> p)
{
    const TKRect& area = definition.valueArea;
    // The left and top edges belong to the area and the right and bottom ones do not, unlike the
    // exclusions in hitTest.
    return p.x >= area.x && p.y >= area.y && p.x < area.x + area.width && p.y < area.y + area.height;
}

// Moves start by the pointer's travel as a fraction of the value area, then snaps, sends and
// returns the result. Screen y grows downwards, so it is subtracted: start 0.5 with delta.y -20
// over height 100 gives 0.7. An inverted parameter is mirrored before and after, so the same drag
// gives 0.3.
float TKQControl::applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta)
{
    float x = definition.dragInverted ? 1.0f - start : start;
    if (definition.dragHorizontal)
        x += delta.x / definition.valueArea.width;
    else
        x -= delta.y / definition.valueArea.height;
    x = std::clamp(x, 0.0f, 1.0f);
    if (definition.dragInverted)
        x = 1.0f - x;
    const float v = grid.snapNormalisedValue(mode, x);
    setParameterNotifying(v);
    return v;
}

void TKQControl::mouseEnter(const juce::MouseEvent&)
{
    if (painter->pending().hoverMarkers)
    {
        painter->pending().hovered = true;
        publishPainterData();
        painter->animations[hoverAnimation].start();
        needsRepaint.store(true);
    }
    // Called whether or not hover markers are on, since the tooltip handling does not depend on
    // them.
    pointerEntered();
}

void TKQControl::mouseExit(const juce::MouseEvent&)
{
    if (painter->pending().hoverMarkers)
    {
        painter->pending().hovered = false;
        publishPainterData();
        painter->animations[hoverAnimation].start();
        needsRepaint.store(true);
    }
    pointerLeft();
}

void TKQControl::mouseMove(const juce::MouseEvent& event)
{
    pointerMoved(isPointInControlArea(event.position), tooltipsEnabled.load());
}

void TKQControl::mouseDown(const juce::MouseEvent& event) { handleMouseDown(event); }

// Returns true when the press is used up and no drag begins. The order matters: popup clicks go
// first, then double clicks, then MIDI learn, and what is left starts a drag and returns false.
bool TKQControl::handleMouseDown(const juce::MouseEvent& event)
{
    mouseDownTimeMs = event.eventTime.toMilliseconds();
    pointerLeft();
    const bool resettable = definition.hostKind == TKHostKind::continuous && !options.tapOnClick;

    if (TKQKeys::isPopupMenuClick(event.mods))
    {
        // The press is passed to the parent only when it landed on this control itself, not on
        // another component whose events arrive here.
        if (event.eventComponent == this)
            if (auto* parent = getParentComponent())
                parent->mouseDown(event);
        return true;
    }
    if (event.getNumberOfClicks() == 2)
    {
        // Key entry takes precedence over the reset, so with that preference a double click
        // focuses the control and leaves its value alone.
        if (keyEntryOnDoubleClick)
        {
            grabKeyboardFocus();
            return true;
        }
        if (resettable && !midiLearnActive)
        {
            parameter->beginGesture(pointer);
            // The default is stored in plain units: 50 with maximum 200 is sent as 0.25.
            setParameterNotifying(definition.defaultValue / definition.maxValue);
            parameter->endGesture(pointer);
            return true;
        }
    }
    if (midiLearnActive)
        return true;
    if (keyEntryOnDoubleClick && !hasKeyboardFocus(false))
        giveFocusToEditor();
    // Opened after the early returns, because mouseUp ends this gesture only if dragging was set.
    // Opening it earlier would leave it unbalanced on a press that starts no drag.
    if (options.gestureOnMouseDown)
        parameter->beginGesture(pointer);

    dragging = true;
    modifiersChanged = false;
    dragModifiers = TKQKeys::keyFlags(event.mods);
    wheelInput.clearAccumulator();
    return false;
}

bool TKQControl::handleModifierClick(juce::ModifierKeys modifiers)
{
    if (!TKQKeys::hasOption(modifiers))
        return false;
    // With gestureOnMouseDown the pointer gesture is already open from handleMouseDown and mouseUp
    // will close it, so opening another here would nest them.
    if (!options.gestureOnMouseDown)
        parameter->beginGesture(pointer);
    setParameterNotifying(definition.defaultValue / definition.maxValue);
    if (!options.gestureOnMouseDown)
        parameter->endGesture(pointer);
    return true;
}

bool TKQControl::pressTakenBeforeDrag(const juce::MouseEvent& event)
{
    // Read before handleMouseDown, which can move the focus or reset the parameter.
    const float remembered = getNormalisedValue();
    if (handleMouseDown(event))
        return true;
    anchorValue = remembered;
    return handleModifierClick(event.mods);
}

// True means there is no movement to apply for this event; false means the drag can be measured
// from the current anchor. Holding Option alone suspends movement, since that click resets the
// value.
bool TKQControl::reanchorDrag(juce::ModifierKeys modifiers, bool moved, juce::Point<float> offset)
{
    if (!dragging)
        return true;
    const int32_t keys = TKQKeys::keyFlags(modifiers);
    if (keys == TKQKeys::option || !moved)
        return true;
    // A change of modifier keys restarts the measurement from the present pointer offset and
    // value, so movement made under the old keys is not reinterpreted under the new ones. On a
    // vertical control, offset (4, -30) becomes anchor (0, -30), and later travel counts from
    // there.
    if (!dragModifiers.isValid() || keys != dragModifiers.value())
    {
        modifiersChanged = true;
        dragModifiers = keys;
        dragAnchor = definition.dragHorizontal ? juce::Point<int32_t>(static_cast<int32_t>(offset.x), 0)
                                               : juce::Point<int32_t>(0, static_cast<int32_t>(offset.y));
        anchorValue = normalisedValue.load();
        return true;
    }
    modifiersChanged = true;
    return false;
}

void TKQControl::mouseUp(const juce::MouseEvent& event)
{
    // A press that handleMouseDown used up never set dragging, so there is no gesture to end and
    // no tap to count.
    if (!dragging)
        return;
    // The tap carries the time of the press, not the release, so how long the button is held does
    // not affect the tempo. Option clicks are left out because they reset the value.
    if (options.tapOnClick && options.tapTempoKey && !event.mouseWasDraggedSinceMouseDown()
        && !TKQKeys::hasOption(event.mods))
        tap(tapByClick, static_cast<double>(mouseDownTimeMs));
    dragging = false;
    modifiersChanged = false;
    wheelInput.clearAccumulator();
    dragAnchor = {};
    anchorValue = {};
    dragModifiers = {};
    if (options.gestureOnMouseDown)
        parameter->endGesture(pointer);
}

void TKQControl::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!scrollEnabled.load() || midiLearnActive)
        return;
    // Focus is taken only where a click would take it too, so key entry on double click also keeps
    // the wheel from grabbing it.
    if (!hasKeyboardFocus(false) && getMouseClickGrabsKeyboardFocus())
        grabKeyboardFocus();

    // Adapter that lets wheelInput drive this control without knowing its type. It lives on the
    // stack for one call, so it must not be kept beyond handle. Its value comes straight from the
    // parameter, not from the control's mirrored copy.
    struct Target : TKQWheelInput::Target
    {
        explicit Target(TKQControl& c) : control(c) {}
        float currentNormalisedValue() override { return control.parameter->getValue(); }
        float applyDragDelta(TKStepMode mode, float start, juce::Point<float> delta) override
        {
            return control.applyDragDelta(mode, start, delta);
        }
        void stepUp(juce::ModifierKeys m) override { control.stepUp(m); }
        void stepDown(juce::ModifierKeys m) override { control.stepDown(m); }
        void beginGesture() override { control.parameter->beginGesture(pointer); }
        void endGesture() override { control.parameter->endGesture(pointer); }
        TKQControl& control;
    } target(*this);

    TKQWheelInput::Event wheelEvent;
    wheelEvent.timeMs = event.eventTime.toMilliseconds();
    wheelEvent.modifiers = event.mods;
    wheelEvent.wheel = wheel;
    const TKStepMode mode = stepModeFor(event.mods, coarseGranularity.load());
    wheelInput.handle(wheelEvent, mode, definition.controlKind, options.invertWheel, dragging, target);
}

// Keys.

bool TKQControl::isKeyTarget(juce::Component* component)
{
    // Comparing the cast handler with this means a child component does not count as this
    // control's key target.
    return !popupOpen && component != nullptr && dynamic_cast<TKQKeyHandler*>(component) == this;
}

bool TKQControl::keyDown(const KeyRecord& record)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Keys are taken only while the focus is on this control or inside it; returning false leaves
    // them to others.
    if (focused != this && !isParentOf(focused))
        return false;
    const TKQKeys::Key key = TKQKeys::keyFor(record.key);
    switch (key)
    {
    case TKQKeys::Key::tab:
        // Committed before the focus moves, since focusLost would discard the text. Shift alone
        // moves backwards, any other combination forwards.
        commitTypedValue();
        moveKeyboardFocusToSibling(!TKQKeys::isShiftAlone(record.key.getModifiers()));
        return true;
    case TKQKeys::Key::returnKey:
    {
        // With key entry on double click, Return is consumed and leaves the control even if
        // nothing was typed. Otherwise it is consumed only when there was an entry to commit.
        const bool committed = commitTypedValue();
        if (keyEntryOnDoubleClick)
        {
            giveFocusToEditor();
            return true;
        }
        return committed;
    }
    case TKQKeys::Key::escape:
        cancelTypedValue();
        giveFocusToEditor();
        return true;
    case TKQKeys::Key::backspace:
        return deleteTypedCharacter();
    default:
        break;
    }
    if (TKQKeys::isArrow(key))
    {
        // An arrow steps from the parameter's value, so half-typed text is abandoned first.
        cancelTypedValue();
        handleArrowKey(record);
        return true;
    }
    return typeCharacter(record.key.getTextCharacter());
}

void TKQControl::handleArrowKey(const KeyRecord& record)
{
    // Auto-repeats step inside the gesture the first press opened, so a held arrow is one change
    // gesture for the host; keyUp or focusLost ends it.
    if (!record.repeat)
        parameter->beginGesture(keyboard);
    if (TKQKeys::isArrowUpward(TKQKeys::keyFor(record.key)))
        stepUp(record.key.getModifiers());
    else
        stepDown(record.key.getModifiers());
}

bool TKQControl::keyUp(const KeyRecord& record)
{
    if (!TKQKeys::isArrow(TKQKeys::keyFor(record.key)))
        return false;
    // focusLost may already have ended the gesture, so the count is checked before ending it here.
    // The arrow release is consumed either way.
    if (parameter->getGestureCount(keyboard) > 0)
        parameter->endGesture(keyboard);
    return true;
}

// Shared by the "t" key and by clicks. Until tapTempo returns a valid value, a tap changes nothing
// and shows no pulse.
void TKQControl::tap(int32_t source, double timeMs)
{
    if (!tapTempo)
        return;
    const QVNChecked<double> value = tapTempo->tap(source, timeMs);
    if (!value.isValid())
        return;
    painter->animations[tapAnimation].start();
    // The keyboard gesture is used even for a click, because mouseUp calls this while a pointer
    // gesture may still be open.
    parameter->beginGesture(keyboard);
    setParameterNotifying(grid.snapParameterValueForMode(TKStepMode::fine, static_cast<float>(value.value())) / grid.maximum());
    parameter->endGesture(keyboard);
}
